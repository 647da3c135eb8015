/*
 * Subscribes to RandR notices on a private X connection, whose descriptor a poll loop waits on
 * before draining the queue into one yes or no.
 */
#include "platform/screencast/randr_watch.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace platform::screencast {

RandrWatch::RandrWatch() {
  display_ = XOpenDisplay(nullptr);
  if (!display_)
    return;
  int errorBase = 0;
  if (!XRRQueryExtension(display_, &eventBase_, &errorBase)) {
    XCloseDisplay(display_);
    display_ = nullptr;
    return;
  }
  XRRSelectInput(display_, DefaultRootWindow(display_),
                 RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
  // The selection is only buffered until flushed; a caller that just polls Fd() would otherwise
  // wait for notices never requested.
  XFlush(display_);
}

RandrWatch::~RandrWatch() {
  if (display_)
    XCloseDisplay(display_);
}

int RandrWatch::Fd() const {
  return display_ ? ConnectionNumber(display_) : -1;
}

bool RandrWatch::Changed() {
  if (!display_)
    return false;
  bool changed = false;
  // Empties the queue even after a match: events Xlib has already read no longer make the
  // descriptor readable.
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    // RRNotify covers both the CRTC and output changes.
    changed |=
        event.type == eventBase_ + RRScreenChangeNotify || event.type == eventBase_ + RRNotify;
  }
  return changed;
}

} // namespace platform::screencast
