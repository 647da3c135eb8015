/*
 * Answers small questions about the system: ticks, process id, module path, letter case and local
 * time. The process id is read from a hidden window, created on first use and then kept. Windows
 * times pass through one field-by-field conversion, and a failed time zone conversion becomes an
 * exception carrying the system's message text.
 */
#include <string>
#include <windows.h>

#include "identity.h"
#include "platform/errors.h"
#include "platform/os.h"
#include "platform/win32/application_window.h"

namespace platform {

namespace win32 {

HWND ApplicationWindow() {
  // The static runs the lambda once, so every later call returns the same handle, even a null one.
  static const HWND window = [] {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = instance;
    wc.lpszClassName = L"" MSW_PRODUCT_NAME "Application";
    RegisterClassW(&wc);
    const HWND hidden = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                        nullptr, instance, nullptr);
    // Without a display there is no top-level window to be had; a message-only window still
    // gives the process its identity towards the window system.
    return hidden ? hidden
                  : CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    instance, nullptr);
  }();
  return window;
}

std::string ErrorMessage(DWORD code) {
  char *text = nullptr;
  // The system allocates the text, hence the LocalFree below. Inserts are ignored because no
  // arguments are passed for placeholders such as %1.
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<char *>(&text), 0, nullptr);
  std::string message = n ? std::string(text, n) : std::string();
  LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
    message.pop_back();
  return message;
}

} // namespace win32

// Wraps to zero after about 49.7 days, so compare two values by their unsigned difference.
std::uint32_t TickCount32() {
  return GetTickCount();
}

std::uint32_t ApplicationProcessId() {
  DWORD pid = 0;
  GetWindowThreadProcessId(win32::ApplicationWindow(), &pid);
  return pid;
}

Text ModuleFileName() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0)
      return Text();
    // A cut-off path returns the full buffer size, so only a smaller count is complete. Otherwise
    // the buffer doubles, 260 to 520 and so on.
    if (n < path.size())
      return Text(reinterpret_cast<const char16_t *>(path.data()), n);
    path.resize(path.size() * 2);
  }
}

bool IsPathSeparator(char16_t c) {
  return c == u'\\' || c == u'/';
}

Text LowerCase(Text text) {
  if (!text.empty())
    CharLowerBuffW(reinterpret_cast<wchar_t *>(text.data()), static_cast<DWORD>(text.size()));
  return text;
}

namespace {

SystemTime FromWin(const SYSTEMTIME &st) {
  // The initialiser is positional: the day of the week comes before the day.
  return {st.wYear, st.wMonth,  st.wDayOfWeek, st.wDay,
          st.wHour, st.wMinute, st.wSecond,    st.wMilliseconds};
}

} // namespace

SystemTime LocalNow() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  return FromWin(st);
}

SystemTime UtcToLocal(const SystemTime &utc) {
  const SYSTEMTIME in{utc.year, utc.month,  utc.dayOfWeek, utc.day,
                      utc.hour, utc.minute, utc.second,    utc.milliseconds};
  SYSTEMTIME out;
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &in, &out)) {
    const DWORD code = GetLastError();
    throw EOSError(code, win32::ErrorMessage(code));
  }
  return FromWin(out);
}

} // namespace platform
