#include "platform/win32/clipboard_win32.h"

#include <cstring>

#include "platform/errors.h"
#include "platform/win32/application_window.h"
#include "platform/win32/system_handles.h"

namespace platform::win32 {

namespace {

// Clipboard viewers and managers open it briefly after every change; 10 tries 10 ms apart
// ride that out without holding the UI for more than about one timer tick.
constexpr int kOpenAttempts = 10;
constexpr DWORD kRetryPauseMs = 10;

} // namespace

ClipboardSession::ClipboardSession(HWND owner) {
  for (int attempt = 1; attempt <= kOpenAttempts; ++attempt) {
    if (OpenClipboard(owner)) {
      open_ = true;
      return;
    }
    if (attempt < kOpenAttempts)
      Sleep(kRetryPauseMs);
  }
  const DWORD code = GetLastError();
  throw EOSError(code, "Cannot open clipboard: " + ErrorMessage(code));
}

void ClearClipboard(HWND owner) {
  ClipboardSession clipboard(owner);
  if (!EmptyClipboard())
    ThrowLastError();
}

void SetClipboardText(HWND owner, const Text &text) {
  // Filled before the clipboard is opened, so it is held as briefly as possible.
  const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
  GlobalMemory memory(GMEM_MOVEABLE, bytes);
  if (!memory)
    ThrowLastError();
  {
    GlobalLockView view(memory.Get());
    if (!view.Data())
      ThrowLastError();
    std::memcpy(view.Data(), text.c_str(), bytes); // c_str() carries the terminating NUL
  }

  ClipboardSession clipboard(owner);
  if (!EmptyClipboard())
    ThrowLastError();
  if (!SetClipboardData(CF_UNICODETEXT, memory.Get()))
    ThrowLastError();
  memory.Release(); // the system owns it now
}

} // namespace platform::win32
