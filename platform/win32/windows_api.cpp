/*
 * Turns portable colours into GDI ones and the last Win32 error into an exception.
 */
#include "platform/win32/windows_api.h"

#include "platform/errors.h"
#include "platform/gui.h"
#include "platform/win32/application_window.h"

namespace platform::win32 {

COLORREF Resolve(Colour colour) {
  if (IsSystemColour(colour))
    return GetSysColor(static_cast<int>(colour & 0xFF));
  return colour & 0x00FFFFFF;
}

void ThrowLastError() {
  const DWORD code = GetLastError();
  throw EOSError(code, ErrorMessage(code));
}

} // namespace platform::win32
