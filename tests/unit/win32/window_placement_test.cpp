// Where the second window goes, for anchors anywhere on a monitor.
#include <gtest/gtest.h>

#include "platform/win32/window_placement.h"

namespace {

using platform::win32::PlaceBeside;

TEST(PlaceBeside, RightThenLeftThenBelowThenAbove) {
  const RECT work{0, 0, 1024, 738}; // a 1024 x 768 monitor above a 30-pixel taskbar
  // The last left edge that fits is 1024 - 300 = 724 and the last top edge 738 - 400 = 338, the
  // limits seen in the rows below.
  const SIZE size{300, 400};
  const struct {
    const char *what;
    RECT anchor;
    POINT want;
  } cases[] = {
      {"room on the right", {100, 50, 300, 210}, {300, 50}},
      {"exactly room on the right", {524, 50, 724, 210}, {724, 50}},
      {"no room right: left", {800, 50, 1000, 210}, {500, 50}},
      {"room on neither side: below", {200, 50, 900, 210}, {200, 210}},
      {"room on no side: the side that covers least, held inside",
       {100, 200, 1000, 400},
       {100, 338}},
      {"low on the screen: raised to fit", {100, 600, 300, 760}, {300, 338}},
      {"above the work area: lowered", {100, -40, 300, 120}, {300, 0}},
  };
  for (const auto &c : cases) {
    const POINT at = PlaceBeside(c.anchor, size, work);
    EXPECT_EQ(at.x, c.want.x) << c.what;
    EXPECT_EQ(at.y, c.want.y) << c.what;
  }
}

// Coordinates are negative here, so the limits must come from the work area and not from 0. The
// first window ends at -800 + 300 = -500, inside; the second would end at 300, past the edge at 0,
// and goes to -200 - 300 = -500.
TEST(PlaceBeside, OnASecondMonitorLeftOfThePrimary) {
  const RECT work{-1024, 0, 0, 768};
  const POINT right = PlaceBeside({-1000, 100, -800, 260}, {300, 400}, work);
  EXPECT_EQ(right.x, -800);
  const POINT left = PlaceBeside({-200, 100, 0, 260}, {300, 400}, work);
  EXPECT_EQ(left.x, -500);
}

} // namespace
