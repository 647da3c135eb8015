// The cheapest X client that asks the server one question per tick: it sleeps 100 ms, asks
// where the pointer is, and does nothing else. scripts/measure runs it beside the program as the
// floor of any design that makes at least one round trip a tick on this machine.
#include <X11/Xlib.h>
#include <poll.h>

#include <cstdio>

int main() {
  Display *display = XOpenDisplay(nullptr);
  if (!display) {
    std::fputs("msw_x_floor: cannot open the display\n", stderr);
    return 1;
  }
  const Window root = DefaultRootWindow(display);
  for (;;) {
    poll(nullptr, 0, 100);
    Window rootReturn, child;
    int rootX, rootY, x, y;
    unsigned mask;
    XQueryPointer(display, root, &rootReturn, &child, &rootX, &rootY, &x, &y, &mask);
  }
}
