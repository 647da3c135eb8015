#pragma once
// The base of every window the back end creates: ties the HWND to its C++ object, routes
// messages to OnMessage and keeps exceptions on this side of the system's code.
#include "platform/win32/windows_api.h"

namespace platform::win32 {

class WindowObject {
public:
  WindowObject(const WindowObject &) = delete;
  WindowObject &operator=(const WindowObject &) = delete;

  // Null once the window is gone, whoever destroyed it.
  HWND Handle() const noexcept { return hwnd_; }

protected:
  WindowObject() = default;
  ~WindowObject() { Destroy(); }

  // Registers a class of this name that routes to OnMessage; a second call is harmless.
  static void RegisterWindowClass(const wchar_t *className, UINT style);

  // Call last in the most derived constructor: messages arrive during creation.
  void Create(DWORD exStyle, const wchar_t *className, const wchar_t *text, DWORD style, int x,
              int y, int width, int height, HWND parent, HMENU menuOrId);

  // Detaches first, so the destroyed window no longer calls into this object. Derived classes
  // call it at the start of their destructor, before the resources the window paints with go.
  void Destroy() noexcept;

  virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd_, message, wParam, lParam);
  }

private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  HWND hwnd_ = nullptr;
};

} // namespace platform::win32
