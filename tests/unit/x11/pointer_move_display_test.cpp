// The keyboard nudge of the pointer on a real X server: relative, and held on the screen.
#include "display_fixture.h"

namespace {

using PointerMoveTest = DisplayTest;

TEST_F(PointerMoveTest, MovesByPixelsFromWhereItIsAndStopsAtTheEdges) {
  const int width = DisplayWidth(observer, DefaultScreen(observer));
  const int height = DisplayHeight(observer, DefaultScreen(observer));
  const struct {
    int startX, startY, dx, dy, endX, endY;
  } cases[] = {
      {100, 100, 1, 0, 101, 100},
      {100, 100, 0, 10, 100, 110},
      {100, 100, -10, -1, 90, 99},
      {0, 50, -1, 0, 0, 50},
      {5, 0, 0, -10, 5, 0},
      {width - 1, 50, 10, 0, width - 1, 50},
      {50, height - 1, 0, 1, 50, height - 1},
  };
  for (const auto &c : cases) {
    MovePointer(c.startX, c.startY);
    ASSERT_TRUE(backend->MovePointerBy(c.dx, c.dy));
    platform::Point at;
    // The back end's own reading, as the next tick makes it.
    ASSERT_TRUE(backend->GetPhysicalCursorPos(at));
    EXPECT_EQ(at.x, c.endX) << "from " << c.startX << "," << c.startY;
    EXPECT_EQ(at.y, c.endY) << "from " << c.startX << "," << c.startY;
  }
}

} // namespace
