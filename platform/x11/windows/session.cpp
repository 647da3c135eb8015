/*
 * Builds the objects that the windows share, starting with the connection the others depend on.
 */
#include "platform/x11/windows/session.h"

#include <X11/cursorfont.h>

namespace platform::x11 {

namespace {

GC CopyGc(const Connection &connection) {
  XGCValues values{};
  // Left on, each XCopyArea would bring back a NoExpose event.
  values.graphics_exposures = False; // the sources are pixmaps, always whole
  return XCreateGC(connection.Dpy(), connection.Root(), GCGraphicsExposures, &values);
}

} // namespace

// Members are initialised in their declaration order, so each may use only those declared above
// it.
Session::Session(const char *displayName)
    : connection(displayName), loop(connection.Dpy()), pacer(loop.Timers()),
      screenSize(connection, loop), fonts(connection.Dpy(), connection.ScreenNumber()),
      inputMethod(connection.Dpy()), copyGc(connection.Dpy(), CopyGc(connection)),
      handCursor(connection.Dpy(), XCreateFontCursor(connection.Dpy(), XC_hand2)),
      clipboard(connection, loop) {}

} // namespace platform::x11
