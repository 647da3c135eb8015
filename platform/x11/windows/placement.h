#pragma once
// Where an owned window goes: beside its owner's frame, by the rule both builds follow
// (platform/placement.h). Pure, in root coordinates.
#include "platform/x11/windows/painter.h"

namespace platform::x11 {

struct FrameExtents {
  int left = 0, right = 0, top = 0, bottom = 0;
};

// The top-left corner to ask for the owned frame (a window manager puts the frame's corner
// there, as for north-west gravity; without one there is no frame and the window goes there).
// `owner`: the owner's client area; `extents`: the frame's borders, taken to be the same for
// both windows; `screen`: the area to stay within.
Box PlaceBeside(const Box &owner, const FrameExtents &extents, int width, int height,
                const Box &screen);

} // namespace platform::x11
