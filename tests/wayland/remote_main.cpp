// msw_wl_remote: the test's input and screen reads, by hand, inside a session started with
// msw_wl_session (it uses DBUS_SESSION_BUS_ADDRESS and XDG_RUNTIME_DIR):
//
//   msw_wl_remote move X Y | click X Y | key KEYSYM... | grab FILE.ppm
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "remote_desktop.h"
#include "screen_grabber.h"
#include "tests/support/x_session.h"
#include "wayland_session.h"

int main(int argc, char **argv) {
  const char *bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (argc < 2 || !bus) {
    std::fprintf(stderr, "usage (in a session): msw_wl_remote move X Y | click X Y | key KEYSYM... "
                         "| grab FILE.ppm\n");
    return 2;
  }
  try {
    RemoteDesktop remote(bus, WaylandSession::kMonitor);
    const std::string what = argv[1];
    if ((what == "move" || what == "click") && argc == 4) {
      const double x = std::atof(argv[2]), y = std::atof(argv[3]);
      what == "move" ? remote.MovePointer(x, y) : remote.Click(x, y);
      SleepMs(500); // mutter drops the input of a session that stops at once
    } else if (what == "key") {
      for (int i = 2; i < argc; ++i)
        remote.Type(argv[i]);
    } else if (what == "grab" && argc == 3) {
      ScreenGrabber grabber(remote.NodeId());
      const Frame f = grabber.Fresh(0.2);
      if (f.pixels.empty())
        throw std::runtime_error("no frame came");
      if (!SaveFrame(f, argv[2]))
        throw std::runtime_error(std::string("cannot write ") + argv[2]);
    } else {
      std::fprintf(stderr, "msw_wl_remote: unknown command\n");
      return 2;
    }
  } catch (const std::exception &e) {
    std::fprintf(stderr, "msw_wl_remote: %s\n", e.what());
    return 1;
  }
  return 0;
}
