#pragma once
// Client messages as window managers and pagers send them: format 32, up to five items.
#include <X11/Xlib.h>

#include <initializer_list>

namespace test_support {

// A message about `window` of type `type` (an atom's name), sent to `window` itself, or to the
// root with the substructure masks when `toRoot` (requests to the window manager); sent once the
// call returns.
void SendClientMessage(Display *display, Window window, const char *type,
                       std::initializer_list<long> data, bool toRoot = false);

// What a window manager sends for a window's close box.
void SendDeleteWindow(Display *display, Window window);

} // namespace test_support
