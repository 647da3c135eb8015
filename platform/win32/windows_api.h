#pragma once
// The Win32 headers as the back end uses them, and the few conversions every part needs.
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0601 // GetPhysicalCursorPos is Vista and later
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/screen.h"
#include "platform/text.h"

namespace platform::win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Win32 wide strings are UTF-16");

inline const wchar_t *Wide(const Text &text) {
  return reinterpret_cast<const wchar_t *>(text.c_str());
}

// A shared system cursor by its IDC_ id. The IDC_ names are integer ids cast to the ANSI or
// wide string type, whichever the build's UNICODE setting picked; either way they are ids.
template <class Id> HCURSOR SystemCursor(Id id) {
  return LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(id));
}

// A colour as GDI takes it: system colours (high byte 0xFF) read from the current scheme.
COLORREF Resolve(Colour colour);

// Throws EOSError for GetLastError().
[[noreturn]] void ThrowLastError();

} // namespace platform::win32
