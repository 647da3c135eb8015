#pragma once
#include "platform/win32/windows_api.h"

namespace platform::win32 {

// Both open the clipboard for owner and throw EOSError when it stays busy or refuses.
void ClearClipboard(HWND owner);
void SetClipboardText(HWND owner, const Text &text);

} // namespace platform::win32
