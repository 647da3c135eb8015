#pragma once
// Where the X11 back end reads the screen: the X root, or on a Wayland session the desktop
// portal's screen cast.
#include <functional>

#include "platform/x11/core/connection.h"

namespace platform::x11 {

// Whether the X server is Xwayland: it has the XWAYLAND extension (Xwayland 23.1 and later),
// or names its RandR outputs XWAYLAND0, XWAYLAND1, ... (every Xwayland).
bool XwaylandServer(const Connection &connection);

// Whether to sample the screen cast instead of the X root. In a Wayland session the root shows
// at best Xwayland's own windows, or black: the cast, when the server is Xwayland, or is not
// recognisably so but its root cannot be read. `rootReadable` is asked only in that last case.
bool UseScreencast(bool waylandSession, bool xwaylandServer,
                   const std::function<bool()> &rootReadable);

} // namespace platform::x11
