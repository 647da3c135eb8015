#include "platform/win32/magnifier_win32.h"

#include "platform/win32/gdi_handles.h"
#include "platform/win32/magnifier_image.h"
#include "platform/win32/paint_buffer.h"

namespace platform::win32 {

MagnifierWindow::MagnifierWindow(HWND form, int id, const ControlDef &def, Colour background,
                                 std::function<AccessibleInfo()> describe)
    : background_(background), describe_(std::move(describe)) {
  RegisterWindowClass(L"TMagnifier", 0);
  Create(0, L"TMagnifier", L"", WS_CHILD | WS_VISIBLE, def.left, def.top, def.width, def.height,
         form, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)));
}

MagnifierWindow::~MagnifierWindow() {
  Destroy();
  if (accessible_) {
    accessible_->Disconnect();
    accessible_->Release();
  }
}

void MagnifierWindow::SetCells(const std::vector<Colour> &cells) {
  cells_ = cells;
  if (Handle())
    InvalidateRect(Handle(), nullptr, FALSE);
}

void MagnifierWindow::Paint() {
  BufferedPaint paint(Handle());
  const HDC dc = paint.Dc();
  if (!dc)
    return;
  const RECT client = paint.Client();
  const Brush brush(CreateSolidBrush(Resolve(background_)));
  if (brush)
    FillRect(dc, &client, brush.Get());
  const int zoom = ZoomFor(client.right, client.bottom);
  if (zoom > 0 && cells_.size() == kMagnifiedCells * kMagnifiedCells) {
    const MagnifiedImage image = Magnify(cells_, zoom);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = image.side;
    info.bmiHeader.biHeight = -image.side; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // One to one, no stretching: the zoom is in the image already.
    SetDIBitsToDevice(dc, (client.right - image.side) / 2, (client.bottom - image.side) / 2,
                      static_cast<DWORD>(image.side), static_cast<DWORD>(image.side), 0, 0, 0,
                      static_cast<UINT>(image.side), image.pixels.data(), &info, DIB_RGB_COLORS);
  }
  paint.Present();
}

LRESULT MagnifierWindow::AnswerAccessibility(WPARAM wParam) {
  if (!accessible_)
    accessible_ = new AccessibleObject(Handle(), [this] {
      const AccessibleInfo info = describe_();
      return AccessibleAnswer{MsaaRole(info.role), info.name, info.action, {}};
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
