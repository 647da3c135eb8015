// msw_wl_session: runs a command inside a private headless Wayland session and ends the
// session afterwards. For trying things by hand and for scripts:
//
//   msw_wl_session [--home DIR] [--scale N] [--] COMMAND ARGS...
//
// Without --home, a temporary home is used and removed. With --scale, the monitor has N times
// the pixels and the desktop lays it out at scale N. The command gets the session's
// DBUS_SESSION_BUS_ADDRESS, WAYLAND_DISPLAY, DISPLAY, XAUTHORITY and XDG folders.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/x_session.h"
#include "wayland_session.h"

int main(int argc, char **argv) {
  std::string home;
  int i = 1;
  int scale = 1;
  if (i + 1 < argc && !std::strcmp(argv[i], "--home"))
    home = argv[i + 1], i += 2;
  if (i + 1 < argc && !std::strcmp(argv[i], "--scale"))
    scale = std::atoi(argv[i + 1]), i += 2;
  if (i < argc && !std::strcmp(argv[i], "--"))
    ++i;
  if (i >= argc || scale < 1) {
    std::fprintf(stderr, "usage: msw_wl_session [--home DIR] [--scale N] [--] COMMAND ARGS...\n");
    return 2;
  }
  std::unique_ptr<TempDir> ownHome;
  if (home.empty()) {
    ownHome = std::make_unique<TempDir>("msw-wl-home");
    home = ownHome->Path();
  }
  try {
    WaylandSession session(home, true, WaylandSession::kWidth * scale,
                           WaylandSession::kHeight * scale, scale);
    std::fprintf(stderr, "msw_wl_session: bus %s, Wayland %s, X %s, logs in %s\n",
                 session.BusAddress().c_str(), session.Environment().at("WAYLAND_DISPLAY").c_str(),
                 session.XDisplay().c_str(), session.LogDir().c_str());
    const std::vector<std::string> command(argv + i, argv + argc);
    ChildProcess child(command);
    while (child.Running())
      SleepMs(100);
    return child.Stop();
  } catch (const std::exception &e) {
    std::fprintf(stderr, "msw_wl_session: %s\n", e.what());
    return 1;
  }
}
