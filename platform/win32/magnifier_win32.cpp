#include "platform/win32/magnifier_win32.h"

#include "platform/win32/gdi_handles.h"
#include "platform/win32/paint_buffer.h"

namespace platform::win32 {

namespace {

std::uint32_t DibPixel(Colour c) {
  return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

} // namespace

MagnifierWindow::MagnifierWindow(HWND form, int id, const ControlDef &def,
                                 std::function<AccessibleInfo()> describe)
    : fill_(def.colour), describe_(std::move(describe)) {
  RegisterWindowClass(L"TMagnifier", 0);
  // The caption is not drawn; it is what other programs read as the window's text.
  Create(0, L"TMagnifier", Wide(def.caption), WS_CHILD | WS_VISIBLE, def.left, def.top, def.width,
         def.height, form, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)));
}

MagnifierWindow::~MagnifierWindow() {
  Destroy();
  if (accessible_) {
    accessible_->Disconnect();
    accessible_->Release();
  }
}

void MagnifierWindow::SetText(const Text &text) {
  SetWindowTextW(Handle(), Wide(text));
}

void MagnifierWindow::SetColour(Colour colour) {
  fill_ = colour;
  if (Handle())
    InvalidateRect(Handle(), nullptr, FALSE);
}

void MagnifierWindow::SetMagnified(const MagnifiedView &view) {
  picture_ = MagnifiedPicture(view);
  bits_.resize(picture_.pixels.size());
  for (std::size_t i = 0; i < bits_.size(); ++i)
    bits_[i] = DibPixel(picture_.pixels[i]);
  // No name-change event with it: the place in its words moves every tick, and a screen
  // reader that wants them asks.
  if (Handle())
    InvalidateRect(Handle(), nullptr, FALSE);
}

void MagnifierWindow::Paint() {
  BufferedPaint paint(Handle());
  const HDC dc = paint.Dc();
  if (!dc)
    return;
  const RECT client = paint.Client();
  const Brush brush(CreateSolidBrush(Resolve(fill_)));
  if (brush)
    FillRect(dc, &client, brush.Get());
  if (picture_.width > 0 && picture_.height > 0) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture_.width;
    info.bmiHeader.biHeight = -picture_.height; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // One to one: no stretching, so no driver can smooth or shift a cell.
    SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(picture_.width),
                      static_cast<DWORD>(picture_.height), 0, 0, 0,
                      static_cast<UINT>(picture_.height), bits_.data(), &info, DIB_RGB_COLORS);
  }
  paint.Present();
}

LRESULT MagnifierWindow::AnswerAccessibility(WPARAM wParam) {
  if (!accessible_)
    accessible_ = new AccessibleObject(Handle(), [this] {
      // A picture: MSAA's graphic, its words both as name and as description, which is where
      // screen readers look for what a graphic shows.
      const AccessibleInfo info = describe_();
      return AccessibleAnswer{ROLE_SYSTEM_GRAPHIC, info.name, {}, info.name};
    });
  NoteAccessibilityInUse();
  return LresultFromObject(__uuidof(IAccessible), wParam, accessible_);
}

LRESULT MagnifierWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_PAINT:
    Paint();
    return 0;
  case WM_ERASEBKGND:
    return 1; // WM_PAINT covers every pixel
  case WM_GETOBJECT:
    if (describe_ && static_cast<LONG>(static_cast<DWORD>(lParam)) == OBJID_CLIENT)
      return AnswerAccessibility(wParam);
    break;
  }
  return Default(message, wParam, lParam);
}

} // namespace platform::win32
