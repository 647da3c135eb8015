// Where the details window goes beside the main one: right of its frame, else left, below,
// above, on screen.
#include <gtest/gtest.h>

#include "platform/x11/windows/placement.h"

namespace {

using platform::x11::Box;
using platform::x11::FrameExtents;
using platform::x11::PlaceBeside;

TEST(Placement, BesideTheOwnersFrame) {
  const Box screen{0, 0, 1024, 768};
  // The third extent is the top one: the framed owner at y 124 has its frame's top at 124 - 24 =
  // 100, and its frame's right edge at 104 + 184 + 4 = 292.
  const FrameExtents none{}, framed{4, 4, 24, 4};
  struct Case {
    const char *what;
    Box owner;
    FrameExtents extents;
    int x, y; // the frame's corner asked for
  };
  // Where no side has room, the left wins by area: 300 of the 480 px are free there, so 180 x 282
  // = 50760 px of the owner are covered, against 480 x 114 = 54720 below.
  const Case cases[] = {
      {"no window manager: right of the client, top level", {0, 0, 184, 122}, none, 184, 0},
      {"framed: right of the owner's frame, top edges level",
       {104, 124, 184, 122},
       framed,
       292,
       100},
      {"no room on the right: left of the frame", {700, 100, 184, 122}, framed, 700 - 4 - 488, 76},
      {"no room on either side: below, left edges level", {200, 100, 700, 122}, none, 200, 222},
      {"no side has room: the side that covers least of it, left",
       {300, 150, 500, 450},
       none,
       0,
       150},
      {"low on the screen: lifted so its bottom shows", {0, 700, 184, 122}, none, 184, 768 - 282},
  };
  for (const Case &c : cases) {
    // 480 by 282 leaves out the new window's own frame, which is why the framed case on the left
    // steps back 488.
    const Box place = PlaceBeside(c.owner, c.extents, 480, 282, screen);
    EXPECT_EQ(place.x, c.x) << c.what;
    EXPECT_EQ(place.y, c.y) << c.what;
  }
}

} // namespace
