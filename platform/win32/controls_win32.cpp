#include "platform/win32/controls_win32.h"

#include <windowsx.h>

#include <utility>

#include "platform/win32/fonts_win32.h"
#include "platform/win32/paint_buffer.h"

namespace platform::win32 {

namespace {

// Both redraw whole on resize: a centred caption moves when the width changes.
constexpr UINT kClassStyle = CS_HREDRAW | CS_VREDRAW;

UINT AlignmentFlag(Alignment alignment) {
  return alignment == Alignment::Center ? DT_CENTER : DT_LEFT;
}

void Fill(HDC dc, const RECT &rect, Colour colour) {
  const Brush brush(CreateSolidBrush(Resolve(colour)));
  if (brush)
    FillRect(dc, &rect, brush.Get());
}

} // namespace

ControlWindow::ControlWindow(HWND form, int id, const ControlDef &def, Colour formColour,
                             ControlEvents events, std::function<AccessibleInfo()> describe)
    : kind_(def.kind), alignment_(def.alignment), autoSize_(def.autoSize),
      handCursor_(def.cursor == Cursor::HandPoint), text_(def.caption), colour_(def.colour),
      fontColour_(def.font.colour), background_(formColour), font_(CreateFontFor(def.font)),
      onClick_(std::move(events.onClick)), onContextClick_(std::move(events.onContextClick)),
      describe_(std::move(describe)) {
  const wchar_t *className = kind_ == ControlKind::Panel ? L"TPanel" : L"TLabel";
  RegisterWindowClass(className, kClassStyle);
  Create(0, className, Wide(text_), WS_CHILD | WS_VISIBLE, def.left, def.top, def.width, def.height,
         form, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)));
  FitToText();
}

ControlWindow::~ControlWindow() {
  Destroy();
  if (accessible_) {
    accessible_->Disconnect();
    accessible_->Release();
  }
}

AccessibleAnswer ControlWindow::Answer() const {
  const AccessibleInfo info = describe_();
  return {MsaaRole(info.role), info.name, info.action, {}};
}

LRESULT ControlWindow::AnswerAccessibility(WPARAM wParam) {
  if (!accessible_)
    accessible_ = new AccessibleObject(Handle(), [this] { return Answer(); });
  NoteAccessibilityInUse();
  spokenName_ = describe_().name;
  return LresultFromObject(__uuidof(IAccessible), wParam, accessible_);
}

void ControlWindow::CompareName() {
  if (!accessible_)
    return; // no one has asked about this control: nothing to keep up to date
  Text name = describe_().name;
  if (name == spokenName_)
    return;
  spokenName_ = std::move(name);
  NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, Handle(), OBJID_CLIENT, CHILDID_SELF);
}

void ControlWindow::SetText(const Text &text) {
  text_ = text;
  // Through WM_SETTEXT to DefWindowProc: the system then holds the text, and GetWindowText
  // from another process reads it without a round trip to this one.
  SetWindowTextW(Handle(), Wide(text_));
  FitToText();
  Repaint();
}

void ControlWindow::SetColour(Colour colour) {
  colour_ = colour;
  Repaint();
}

void ControlWindow::SetFontColour(Colour colour) {
  fontColour_ = colour;
  Repaint();
}

void ControlWindow::Repaint() {
  if (Handle())
    InvalidateRect(Handle(), nullptr, FALSE);
}

void ControlWindow::FitToText() {
  if (kind_ != ControlKind::Label || !autoSize_ || !Handle())
    return;
  const Text measured = MeasuredCaption(text_);
  const WindowDC dc = WindowDC::Client(Handle());
  if (!dc)
    return;
  ObjectSelection font;
  if (font_)
    font = ObjectSelection(dc.Get(), font_.Get());
  RECT rect{};
  GetClientRect(Handle(), &rect);
  DrawTextW(dc.Get(), Wide(measured), -1, &rect,
            DT_CALCRECT | DT_EXPANDTABS | AlignmentFlag(alignment_));
  RECT current{};
  GetClientRect(Handle(), &current);
  if (rect.right - rect.left != current.right || rect.bottom - rect.top != current.bottom)
    ResizeQuietly(rect.right - rect.left, rect.bottom - rect.top);
}

// Wine re-sends its stored pointer position as a fresh move whenever a visible window changes
// size, and over other programs' windows that position is old: the next tick would show it,
// its text has another width, the label resizes again, and old and real positions alternate.
// With redraw off the label counts as hidden while it resizes, so nothing is re-sent; it also
// keeps the resize from drawing anything before the new text is painted once, whole.
void ControlWindow::ResizeQuietly(int width, int height) {
  const HWND form = GetParent(Handle());
  RECT before{};
  GetWindowRect(Handle(), &before);
  SendMessageW(Handle(), WM_SETREDRAW, FALSE, 0);
  SetWindowPos(Handle(), nullptr, 0, 0, width, height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  SendMessageW(Handle(), WM_SETREDRAW, TRUE, 0);
  RECT after{};
  GetWindowRect(Handle(), &after);
  // The system drew nothing: the form fills what the label left, the label paints itself whole.
  RECT both{};
  UnionRect(&both, &before, &after);
  MapWindowPoints(HWND_DESKTOP, form, reinterpret_cast<POINT *>(&both), 2);
  RedrawWindow(form, &both, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void ControlWindow::PaintLabel(HDC dc, RECT rect) const {
  Fill(dc, rect, background_);
  // No DT_NOPREFIX: "&?" shows an underlined "?". No DT_WORDBREAK: one line per line break.
  DrawTextW(dc, Wide(text_), -1, &rect, DT_TOP | DT_EXPANDTABS | AlignmentFlag(alignment_));
}

void ControlWindow::PaintPanel(HDC dc, RECT rect) const {
  Fill(dc, rect, colour_);
  DrawEdge(dc, &rect, BDR_RAISEDOUTER, BF_RECT);
  InflateRect(&rect, -1, -1); // inside the bevel
  DrawTextW(dc, Wide(text_), -1, &rect,
            DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS | AlignmentFlag(alignment_));
}

void ControlWindow::Paint() {
  BufferedPaint paint(Handle());
  const HDC dc = paint.Dc();
  if (!dc)
    return;
  ObjectSelection font;
  if (font_)
    font = ObjectSelection(dc, font_.Get());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, Resolve(fontColour_));
  if (kind_ == ControlKind::Panel)
    PaintPanel(dc, paint.Client());
  else
    PaintLabel(dc, paint.Client());
  paint.Present();
}

void ControlWindow::ReleasedOn(LPARAM lParam, const std::function<void()> &handler) {
  ReleaseCapture();
  RECT client{};
  GetClientRect(Handle(), &client);
  const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  if (PtInRect(&client, at)) {
    const std::function<void()> click = handler; // the handler may replace the control
    click();
  }
}

LRESULT ControlWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_PAINT:
    Paint();
    return 0;
  case WM_ERASEBKGND:
    return 1; // WM_PAINT covers every pixel
  case WM_GETFONT:
    return reinterpret_cast<LRESULT>(font_.Get());
  case WM_SETCURSOR:
    if (LOWORD(lParam) == HTCLIENT) {
      SetCursor(SystemCursor(handCursor_ ? IDC_HAND : IDC_ARROW));
      return TRUE;
    }
    break;
  // A click is a press and a release inside the control, as with buttons: pressing, then
  // sliding off before letting go, cancels it.
  case WM_LBUTTONDOWN:
    if (onClick_) {
      pressed_ = true;
      SetCapture(Handle());
    }
    return 0;
  case WM_LBUTTONUP:
    if (std::exchange(pressed_, false))
      ReleasedOn(lParam, onClick_);
    return 0;
  // The secondary button likewise; WM_CONTEXTMENU (Shift+F10, the menu key) is left to the
  // form, since a panel offers no menu.
  case WM_RBUTTONDOWN:
    if (onContextClick_) {
      contextPressed_ = true;
      SetCapture(Handle());
      return 0;
    }
    break;
  case WM_RBUTTONUP:
    if (std::exchange(contextPressed_, false)) {
      ReleasedOn(lParam, onContextClick_);
      return 0;
    }
    break;
  case WM_CAPTURECHANGED:
    pressed_ = false;
    contextPressed_ = false;
    return 0;
  case WM_GETOBJECT:
    // The object id is a 32-bit value, sign-extended or not in a 64-bit lParam.
    if (describe_ && static_cast<LONG>(static_cast<DWORD>(lParam)) == OBJID_CLIENT)
      return AnswerAccessibility(wParam);
    break;
  case kAccessibleActionMessage:
    // As with the mouse and the keys: nothing while a modal box has disabled the form.
    if (onClick_ && IsWindowEnabled(GetAncestor(Handle(), GA_ROOT))) {
      const std::function<void()> click = onClick_;
      click();
    }
    return 0;
  case kCompareNameMessage:
    CompareName();
    return 0;
  }
  return Default(message, wParam, lParam);
}

} // namespace platform::win32
