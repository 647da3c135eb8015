// The Win32 back end: forms and controls as real windows, the desktop DC, the clipboard and
// message boxes, driven by the thread's message loop.
#include "platform/win32/windows_api.h"

#include "platform/gui.h"
#include "platform/os.h"
#include "platform/title.h"
#include "platform/win32/application_window.h"
#include "platform/win32/callback_guard.h"
#include "platform/win32/clipboard_win32.h"
#include "platform/win32/form_win32.h"
#include "platform/win32/screen_win32.h"

namespace platform {

namespace {

// The window a dialog or the clipboard belongs to: the active one of this thread, else the
// main form, else the hidden application window.
HWND OwnerWindow() {
  if (const HWND active = GetActiveWindow())
    return active;
  if (const HWND form = win32::MainFormWindow())
    return form;
  return win32::ApplicationWindow();
}

int Clamped(long value, int low, int high) {
  return static_cast<int>(value < low ? low : value > high ? high : value);
}

class Win32Backend final : public Backend {
public:
  std::unique_ptr<FormPeer> CreateForm(const FormDef &def, FormEvents events) override {
    return std::make_unique<win32::FormWindow>(def, std::move(events));
  }

  std::unique_ptr<FormPeer> CreateOwnedForm(const FormDef &def, FormEvents events,
                                            FormPeer &owner) override {
    return std::make_unique<win32::FormWindow>(def, std::move(events),
                                               dynamic_cast<win32::FormWindow &>(owner));
  }

  void Run() override {
    MSG msg;
    // GetMessage answers -1 on a bad call, which cannot be retried into success.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    win32::RethrowParkedException();
  }

  void Terminate() override { PostQuitMessage(0); }

  std::unique_ptr<ScreenContext> GetDesktopDC() override {
    return std::make_unique<win32::DesktopContext>();
  }

  bool GetPhysicalCursorPos(Point &position) override {
    POINT p{};
    if (!::GetPhysicalCursorPos(&p))
      return false;
    position.x = p.x;
    position.y = p.y;
    return true;
  }

  bool MovePointerBy(int dx, int dy) override {
    POINT p{};
    if (!::GetPhysicalCursorPos(&p))
      return false;
    // The virtual screen holds every monitor, those left of or above the primary included.
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int right = left + GetSystemMetrics(SM_CXVIRTUALSCREEN) - 1;
    const int bottom = top + GetSystemMetrics(SM_CYVIRTUALSCREEN) - 1;
    // Wine moves the pointer only to a place other than the one it last set, which it keeps
    // even after the pointer has been moved by hand: tell it where the pointer is first. On
    // Windows that first call moves nothing.
    SetPhysicalCursorPos(p.x, p.y);
    return SetPhysicalCursorPos(Clamped(p.x + dx, left, right), Clamped(p.y + dy, top, bottom));
  }

  void ClipboardClear() override { win32::ClearClipboard(OwnerWindow()); }

  void ClipboardSetText(const Text &text) override { win32::SetClipboardText(OwnerWindow(), text); }

  void ShowMessage(const Text &title, const Text &text) override {
    // Its own loop dispatches the thread's messages, so the form's timers keep running.
    MessageBoxW(OwnerWindow(), win32::Wide(text), win32::Wide(title), MB_OK);
  }

  Text DefaultTitle() override { return TitleFromModulePath(ModuleFileName()); }
};

} // namespace

Backend &DefaultBackend() {
  static Win32Backend backend;
  return backend;
}

void ReportFatalError(const std::string &message) noexcept {
  try {
    MessageBoxW(nullptr, win32::Wide(FromUtf8(message)),
                win32::Wide(TitleFromModulePath(ModuleFileName())), MB_OK | MB_ICONERROR);
  } catch (...) {
    // Out of memory for the texts: the bare message still says why the program ends.
    MessageBoxA(nullptr, message.c_str(), nullptr, MB_OK | MB_ICONERROR);
  }
}

} // namespace platform
