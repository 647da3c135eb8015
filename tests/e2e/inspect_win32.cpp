// Reads the running program's window from another process, as accessibility tools do:
//   inspect window   -> "client X Y W H", "outer W H", "caption TEXT", then "ID<TAB>TEXT" per
//   control inspect message  -> "title TEXT", "text TEXT" of the open message box; exit 1 when none
//   inspect ok       -> presses the message box's OK button
//   inspect close    -> asks the main window to close, as its close box would
#include <cstdio>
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
  std::printf("%ld\t%s\n", static_cast<long>(GetDlgCtrlID(child)), Utf8(TextOf(child)).c_str());
  return TRUE;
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
