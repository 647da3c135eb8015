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
// Through the accessibility interface (MSAA), as a screen reader reads:
//   inspect accessible -> "frame<TAB>window|client<TAB>ROLE<TAB>NAME[<TAB>CHILDREN]" for the
//                       system's objects of the window, then per control
//                       "ID<TAB>ROLE<TAB>NAME<TAB>ACTION<TAB>LEFT TOP WIDTH HEIGHT" (on the
//                       desktop)
//   inspect act ID   -> the control's default action; exit 1 when it failed
//   inspect dialog   -> "dialog<TAB>window|client<TAB>ROLE<TAB>NAME..." of the open message box,
//                       then per child
//                       "child<TAB>ROLE<TAB>NAME"; exit 1 when none
// The details window (the visible top-level window the main one owns):
//   inspect details  -> "client X Y W H", "outer X Y W H" (on the desktop), "caption TEXT",
//                       "owner X Y W H" (the main window's outer box), "grown W H" (its outer
//                       size when asked for 1000 x 700), then per control
//                       "ID<TAB>CLASS<TAB>LEFT TOP WIDTH HEIGHT<TAB>TEXT"; exit 1 when none
//   inspect details-accessible -> per control "ID<TAB>ROLE<TAB>NAME<TAB>ACTION<TAB>DESCRIPTION"
//   inspect details-act ID -> the control's default action; exit 1 when it failed
//   inspect details-close  -> asks the details window to close, as its close box would
//   inspect minimize | restore -> minimises or restores the main window
//   inspect listen   -> "ready", then "alert<TAB>NAME" and "name<TAB>ID<TAB>NAME" as the program
//                       raises alerts and name changes, until it is ended
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <windows.h>

#include <oleacc.h>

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

// Releases a COM interface at the end of its scope.
template <class T> struct Held {
  T *p = nullptr;
  ~Held() {
    if (p)
      p->Release();
  }
  T *operator->() const { return p; }
};

VARIANT Self() {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = CHILDID_SELF;
  return v;
}

std::string Bstr(BSTR b) {
  std::string s = b ? Utf8(std::wstring(b, SysStringLen(b))) : "";
  SysFreeString(b);
  return s;
}

std::string NameOf(IAccessible *a, VARIANT child) {
  BSTR name = nullptr;
  return SUCCEEDED(a->get_accName(child, &name)) ? Bstr(name) : "(error)";
}

long RoleOf(IAccessible *a, VARIANT child) {
  VARIANT role;
  VariantInit(&role);
  if (FAILED(a->get_accRole(child, &role)) || role.vt != VT_I4)
    return -1;
  return role.lVal;
}

bool FromWindow(HWND w, LONG object, Held<IAccessible> &out) {
  const HRESULT hr = AccessibleObjectFromWindow(
      w, static_cast<DWORD>(object), __uuidof(IAccessible), reinterpret_cast<void **>(&out.p));
  return SUCCEEDED(hr);
}

// The system's own objects for a window: "WHAT window ROLE NAME" (Wine 8 answers neither for
// the window object) and "WHAT client ROLE NAME CHILDREN".
void PrintWindowObjects(const char *what, HWND w) {
  Held<IAccessible> window, client;
  if (FromWindow(w, OBJID_WINDOW, window))
    std::printf("%s\twindow\t%ld\t%s\n", what, RoleOf(window.p, Self()),
                NameOf(window.p, Self()).c_str());
  if (FromWindow(w, OBJID_CLIENT, client)) {
    long children = -1;
    client->get_accChildCount(&children);
    std::printf("%s\tclient\t%ld\t%s\t%ld\n", what, RoleOf(client.p, Self()),
                NameOf(client.p, Self()).c_str(), children);
  }
}

BOOL CALLBACK PrintAccessibleChild(HWND child, LPARAM) {
  Held<IAccessible> a;
  if (!FromWindow(child, OBJID_CLIENT, a)) {
    std::printf("%ld\t(none)\n", static_cast<long>(GetDlgCtrlID(child)));
    return TRUE;
  }
  BSTR action = nullptr;
  const std::string actionText =
      a->get_accDefaultAction(Self(), &action) == S_OK ? Bstr(action) : "";
  long left = 0, top = 0, width = 0, height = 0;
  a->accLocation(&left, &top, &width, &height, Self());
  std::printf("%ld\t%ld\t%s\t%s\t%ld %ld %ld %ld\n", static_cast<long>(GetDlgCtrlID(child)),
              RoleOf(a.p, Self()), NameOf(a.p, Self()).c_str(), actionText.c_str(), left, top,
              width, height);
  return TRUE;
}

BOOL CALLBACK PrintDialogChild(HWND child, LPARAM) {
  Held<IAccessible> a;
  if (FromWindow(child, OBJID_CLIENT, a))
    std::printf("child\t%ld\t%s\n", RoleOf(a.p, Self()), NameOf(a.p, Self()).c_str());
  return TRUE;
}

void CALLBACK OnEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD,
                      DWORD) {
  Held<IAccessible> a;
  VARIANT which;
  VariantInit(&which);
  if (FAILED(AccessibleObjectFromEvent(hwnd, static_cast<DWORD>(object), static_cast<DWORD>(child),
                                       &a.p, &which)))
    return;
  if (event == EVENT_SYSTEM_ALERT)
    std::printf("alert\t%s\n", NameOf(a.p, which).c_str());
  else
    std::printf("name\t%ld\t%s\n", static_cast<long>(GetDlgCtrlID(hwnd)),
                NameOf(a.p, which).c_str());
  std::fflush(stdout);
}

int Listen() {
  const HWND main = FindWindowW(nullptr, kMainCaption);
  if (!main)
    return 1;
  DWORD pid = 0;
  GetWindowThreadProcessId(main, &pid);
  const HWINEVENTHOOK alerts = SetWinEventHook(EVENT_SYSTEM_ALERT, EVENT_SYSTEM_ALERT, nullptr,
                                               OnEvent, pid, 0, WINEVENT_OUTOFCONTEXT);
  const HWINEVENTHOOK names = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE,
                                              nullptr, OnEvent, pid, 0, WINEVENT_OUTOFCONTEXT);
  if (!alerts || !names)
    return 1;
  std::printf("ready\n");
  std::fflush(stdout);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0)
    DispatchMessageW(&msg);
  return 0;
}

} // namespace

BOOL CALLBACK FindOwned(HWND w, LPARAM data) {
  auto *found = reinterpret_cast<std::pair<HWND, HWND> *>(data);
  if (GetWindow(w, GW_OWNER) == found->first && IsWindowVisible(w)) {
    found->second = w;
    return FALSE;
  }
  return TRUE;
}

HWND DetailsWindow() {
  std::pair<HWND, HWND> found{FindWindowW(nullptr, kMainCaption), nullptr};
  if (found.first)
    EnumWindows(FindOwned, reinterpret_cast<LPARAM>(&found));
  return found.second;
}

BOOL CALLBACK PrintDetailsChild(HWND child, LPARAM) {
  RECT r{};
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT *>(&r), 2);
  wchar_t cls[64] = {};
  GetClassNameW(child, cls, 64);
  std::printf("%ld\t%s\t%ld %ld %ld %ld\t%s\n", static_cast<long>(GetDlgCtrlID(child)),
              Utf8(cls).c_str(), r.left, r.top, r.right - r.left, r.bottom - r.top,
              Utf8(TextOf(child)).c_str());
  return TRUE;
}

BOOL CALLBACK PrintDetailsAccessible(HWND child, LPARAM) {
  Held<IAccessible> a;
  if (!FromWindow(child, OBJID_CLIENT, a))
    return TRUE;
  BSTR action = nullptr, description = nullptr;
  const std::string actionText =
      a->get_accDefaultAction(Self(), &action) == S_OK ? Bstr(action) : "";
  const std::string descriptionText =
      a->get_accDescription(Self(), &description) == S_OK ? Bstr(description) : "";
  std::printf("%ld\t%ld\t%s\t%s\t%s\n", static_cast<long>(GetDlgCtrlID(child)), RoleOf(a.p, Self()),
              NameOf(a.p, Self()).c_str(), actionText.c_str(), descriptionText.c_str());
  return TRUE;
}

int Details(const std::string &what, int id) {
  const HWND details = DetailsWindow();
  if (!details)
    return 1;
  if (what == "details") {
    RECT client{}, outer{};
    GetClientRect(details, &client);
    GetWindowRect(details, &outer);
    POINT origin{0, 0};
    ClientToScreen(details, &origin);
    std::printf("client %ld %ld %ld %ld\n", origin.x, origin.y, client.right, client.bottom);
    std::printf("outer %ld %ld %ld %ld\n", outer.left, outer.top, outer.right - outer.left,
                outer.bottom - outer.top);
    std::printf("caption %s\n", Utf8(TextOf(details)).c_str());
    RECT owner{};
    GetWindowRect(GetWindow(details, GW_OWNER), &owner);
    std::printf("owner %ld %ld %ld %ld\n", owner.left, owner.top, owner.right - owner.left,
                owner.bottom - owner.top);
    // Asked to grow, a fixed window keeps its size.
    const SIZE before = OuterSize(details), grown = AskSize(details, 1000, 700);
    AskSize(details, before.cx, before.cy);
    std::printf("grown %ld %ld\n", grown.cx, grown.cy);
    EnumChildWindows(details, PrintDetailsChild, 0);
    return 0;
  }
  if (what == "details-accessible") {
    EnumChildWindows(details, PrintDetailsAccessible, 0);
    return 0;
  }
  const HWND control = GetDlgItem(details, id);
  Held<IAccessible> a;
  if (!control || !FromWindow(control, OBJID_CLIENT, a))
    return 1;
  return a->accDoDefaultAction(Self()) == S_OK ? 0 : 1;
}

int Accessibility(const std::string &what, int id) {
  const HWND main = FindWindowW(nullptr, kMainCaption);
  if (!main)
    return 1;
  if (what == "accessible") {
    PrintWindowObjects("frame", main);
    EnumChildWindows(main, PrintAccessibleChild, 0);
    return 0;
  }
  // act
  const HWND control = GetDlgItem(main, id);
  Held<IAccessible> a;
  if (!control || !FromWindow(control, OBJID_CLIENT, a))
    return 1;
  return a->accDoDefaultAction(Self()) == S_OK ? 0 : 1;
}

int main(int argc, char **argv) {
  const std::string what = argc > 1 ? argv[1] : "window";
  if (what == "details")
    return Details(what, 0);
  if (what == "details-close") {
    const HWND details = DetailsWindow();
    return details && PostMessageW(details, WM_CLOSE, 0, 0) ? 0 : 1;
  }
  if (what == "minimize" || what == "restore") {
    const HWND main = FindWindowW(nullptr, kMainCaption);
    if (!main)
      return 1;
    ShowWindow(main, what == "minimize" ? SW_MINIMIZE : SW_RESTORE);
    return 0;
  }
  if (what == "accessible" || what == "act" || what == "dialog" || what == "listen" ||
      what == "details-accessible" || what == "details-act") {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (what.rfind("details-", 0) == 0)
      return Details(what, argc > 2 ? std::atoi(argv[2]) : 0);
    if (what == "listen")
      return Listen();
    if (what == "dialog") {
      const HWND box = MessageBoxWindow();
      if (!box)
        return 1;
      PrintWindowObjects("dialog", box);
      EnumChildWindows(box, PrintDialogChild, 0);
      return 0;
    }
    return Accessibility(what, argc > 2 ? std::atoi(argv[2]) : 0);
  }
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
