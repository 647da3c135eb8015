// Prints what the X server holds for a process: "msw_xres PID" -> "15 WINDOW, 13 PIXMAP, ...".
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

#include "x_resources.h"

int main(int argc, char **argv) {
  if (argc != 2)
    return 2;
  Display *dpy = XOpenDisplay(nullptr);
  if (!dpy)
    return 1;
  const auto counts = XResourcesOfProcess(dpy, static_cast<pid_t>(std::atol(argv[1])));
  if (!counts) {
    std::printf("n/a\n");
  } else {
    const char *separator = "";
    for (const auto &[type, count] : *counts) {
      std::printf("%s%u %s", separator, count, type.c_str());
      separator = ", ";
    }
    std::printf("\n");
  }
  XCloseDisplay(dpy);
  return 0;
}
