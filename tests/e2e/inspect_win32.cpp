// Reads the running program's window from another process, as accessibility tools do:
//   inspect window   -> "client X Y W H", "outer W H", "caption TEXT", then per control
//                       "ID<TAB>LEFT TOP WIDTH HEIGHT<TAB>TEXT", its bounds in client pixels
//   inspect limits   -> "limits MINW MINH MAXW MAXH": the outer size the window keeps when asked
//                       to become tiny, and the larger of what it takes when asked to become
//                       huge and when maximised; the window is restored afterwards
//   inspect message  -> "title TEXT", "text TEXT" of the open message box; exit 1 when none
//   inspect ok       -> presses the message box's OK button
//   inspect close    -> asks the main window to close, as its close box would
//   inspect move X Y -> moves the main window's top-left corner to (X, Y) on the desktop
//   inspect monitors -> "monitor LEFT TOP WIDTH HEIGHT" per monitor on the desktop, primary first
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <windows.h>

namespace {

const wchar_t kMainCaption[] = L"mSwatchet v1.04";

std::string Utf8(const std::wstring &w) {
  if (w.empty())
    return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                      nullptr);
  return s;
}

std::wstring TextOf(HWND w) {
  wchar_t buffer[512] = {};
  GetWindowTextW(w, buffer, 512);
  return buffer;
}

BOOL CALLBACK PrintChild(HWND child, LPARAM) {
  RECT r{};
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT *>(&r), 2);
  std::printf("%ld\t%ld %ld %ld %ld\t%s\n", static_cast<long>(GetDlgCtrlID(child)), r.left, r.top,
              r.right - r.left, r.bottom - r.top, Utf8(TextOf(child)).c_str());
  return TRUE;
}

SIZE OuterSize(HWND w) {
  RECT r{};
  GetWindowRect(w, &r);
  return {r.right - r.left, r.bottom - r.top};
}

// The size the window takes when asked for `width` x `height`.
SIZE AskSize(HWND w, int width, int height) {
  SetWindowPos(w, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return OuterSize(w);
}

BOOL CALLBACK FindStatic(HWND child, LPARAM out) {
  wchar_t cls[64] = {};
  GetClassNameW(child, cls, 64);
  if (lstrcmpiW(cls, L"Static") == 0 && GetWindowTextLengthW(child) > 0) {
    *reinterpret_cast<HWND *>(out) = child;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK PrintMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM primaryPass) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info) &&
      ((info.dwFlags & MONITORINFOF_PRIMARY) != 0) == (primaryPass != 0)) {
    const RECT &r = info.rcMonitor;
    std::printf("monitor %ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
  }
  return TRUE;
}

HWND MessageBoxWindow() {
  return FindWindowW(L"#32770", nullptr);
}

} // namespace

int main(int argc, char **argv) {
  const std::string what = argc > 1 ? argv[1] : "window";
  if (what == "window") {
    const HWND main = FindWindowW(nullptr, kMainCaption);
    if (!main)
      return 1;
    RECT client{}, outer{};
    GetClientRect(main, &client);
    GetWindowRect(main, &outer);
    POINT origin{0, 0};
    ClientToScreen(main, &origin);
    std::printf("client %ld %ld %ld %ld\n", origin.x, origin.y, client.right, client.bottom);
    std::printf("outer %ld %ld\n", outer.right - outer.left, outer.bottom - outer.top);
    std::printf("caption %s\n", Utf8(TextOf(main)).c_str());
    EnumChildWindows(main, PrintChild, 0);
    return 0;
  }
  if (what == "limits") {
    const HWND main = FindWindowW(nullptr, kMainCaption);
    if (!main)
      return 1;
    const SIZE before = OuterSize(main);
    const SIZE tiny = AskSize(main, 20, 20), huge = AskSize(main, 1000, 700);
    ShowWindow(main, SW_MAXIMIZE);
    const SIZE maximized = OuterSize(main);
    ShowWindow(main, SW_RESTORE);
    std::printf("limits %ld %ld %ld %ld\n", tiny.cx, tiny.cy, std::max(huge.cx, maximized.cx),
                std::max(huge.cy, maximized.cy));
    AskSize(main, before.cx, before.cy);
    return 0;
  }
  if (what == "move" && argc == 4) {
    const HWND main = FindWindowW(nullptr, kMainCaption);
    return main && SetWindowPos(main, nullptr, std::atoi(argv[2]), std::atoi(argv[3]), 0, 0,
                                SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE)
               ? 0
               : 1;
  }
  if (what == "monitors") {
    EnumDisplayMonitors(nullptr, nullptr, PrintMonitor, 1);
    EnumDisplayMonitors(nullptr, nullptr, PrintMonitor, 0);
    return 0;
  }
  if (what == "close") {
    const HWND main = FindWindowW(nullptr, kMainCaption);
    return main && PostMessageW(main, WM_CLOSE, 0, 0) ? 0 : 1;
  }
  const HWND box = MessageBoxWindow();
  if (!box)
    return 1;
  if (what == "message") {
    HWND text = nullptr;
    EnumChildWindows(box, FindStatic, reinterpret_cast<LPARAM>(&text));
    std::printf("title %s\n", Utf8(TextOf(box)).c_str());
    std::printf("text %s\n", text ? Utf8(TextOf(text)).c_str() : "");
    return 0;
  }
  if (what == "ok") {
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return 0;
  }
  return 2;
}
