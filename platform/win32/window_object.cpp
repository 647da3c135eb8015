/*
 * Binds each window to its C++ object through the window's user data. Create leaves the object in
 * a thread-local slot, the first message moves it into the user data, and later messages find it
 * there. Destruction from either side clears both links.
 */
#include "platform/win32/window_object.h"

#include <utility>

#include "platform/win32/callback_guard.h"

namespace platform::win32 {

namespace {

// The object whose CreateWindowEx call is in progress. WM_GETMINMAXINFO reaches a new
// top-level window before WM_NCCREATE, so the lParam of WM_NCCREATE comes too late.
thread_local WindowObject *creating = nullptr;

} // namespace

void WindowObject::RegisterWindowClass(const wchar_t *className, UINT style) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = style;
  wc.lpfnWndProc = &WindowObject::Procedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = SystemCursor(IDC_ARROW);
  wc.lpszClassName = className;
  // An existing class counts as success, which lets several objects register the same name.
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    ThrowLastError();
}

void WindowObject::Create(DWORD exStyle, const wchar_t *className, const wchar_t *text, DWORD style,
                          int x, int y, int width, int height, HWND parent, HMENU menuOrId) {
  creating = this;
  const HWND hwnd = CreateWindowExW(exStyle, className, text, style, x, y, width, height, parent,
                                    menuOrId, GetModuleHandleW(nullptr), nullptr);
  creating = nullptr;
  if (!hwnd)
    ThrowLastError();
}

void WindowObject::Destroy() noexcept {
  if (!hwnd_)
    return;
  const HWND hwnd = std::exchange(hwnd_, nullptr);
  // Cleared before DestroyWindow, whose messages then go to DefWindowProcW instead of a
  // half-destroyed object.
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  DestroyWindow(hwnd);
}

LRESULT CALLBACK WindowObject::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto *self = reinterpret_cast<WindowObject *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self && creating) {
    // Emptying the slot at once keeps a window created inside this one's handlers from being bound
    // to the same object.
    self = std::exchange(creating, nullptr);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  if (!self)
    return DefWindowProcW(hwnd, message, wParam, lParam);
  // The last message a window gets: OnMessage never sees it, and the null handle makes a later
  // Destroy do nothing.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  try {
    return self->OnMessage(message, wParam, lParam);
  } catch (...) {
    // An exception must not unwind through the system's calling code, so it is parked and the
    // message gets default handling.
    ParkCurrentException();
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

} // namespace platform::win32
