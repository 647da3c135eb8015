#pragma once
#include <string>
#include <windows.h>

namespace platform::win32 {

// The application's hidden top-level window, created on first use and kept for the life of the
// process: it owns the process's identity towards the window system, like a class library's
// application object does.
HWND ApplicationWindow();

// The text of an OS error code, without the trailing line break.
std::string ErrorMessage(DWORD code);

} // namespace platform::win32
