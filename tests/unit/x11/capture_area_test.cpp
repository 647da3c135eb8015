/*
 * Checks the clipping of a square capture against a fixed 1024 x 768 screen. CaptureOnScreen gives
 * either no area, when the square and the screen share no pixel, or the screen rectangle to read
 * together with where it lands inside the capture. A table states exact results for chosen
 * squares, and a sweep then compares many more positions with a pixel-by-pixel count.
 */
#include <gtest/gtest.h>

#include "platform/x11/sampling/capture_area.h"

#include <climits>

namespace {

using platform::x11::CaptureOnScreen;

constexpr int kWidth = 1024, kHeight = 768;

struct Case {
  const char *what;
  int left, top, side;
  bool meets;
  // Source is in screen coordinates, target in the capture's own. With left -5 and side 20,
  // columns -5 to -1 are off screen, so 15 columns are read from x 0 and land at x 5.
  int sourceX, sourceY, width, height, targetX, targetY;
};

// The rows near the ends of int matter because left + side may not fit: INT_MAX - 5 + 20
// overflows, and a wrapped sum could pass for a square that ends left of the screen or on it.
const Case kCases[] = {
    {"wholly on screen", 100, 200, 20, true, 100, 200, 20, 20, 0, 0},
    {"at the origin", 0, 0, 5, true, 0, 0, 5, 5, 0, 0},
    {"off the left edge", -5, 100, 20, true, 0, 100, 15, 20, 5, 0},
    {"off the top edge", 100, -3, 5, true, 100, 0, 5, 2, 0, 3},
    {"off the right edge", 1020, 100, 20, true, 1020, 100, 4, 20, 0, 0},
    {"off the bottom edge", 100, 760, 20, true, 100, 760, 20, 8, 0, 0},
    {"top-left corner", -2, -2, 5, true, 0, 0, 3, 3, 2, 2},
    {"top-right corner", 1022, -2, 5, true, 1022, 0, 2, 3, 0, 2},
    {"bottom-left corner", -2, 766, 5, true, 0, 766, 3, 2, 2, 0},
    {"bottom-right corner", 1022, 766, 5, true, 1022, 766, 2, 2, 0, 0},
    {"last pixel only", 1023, 767, 1, true, 1023, 767, 1, 1, 0, 0},
    {"larger than the screen", -5, -7, 2000, true, 0, 0, kWidth, kHeight, 5, 7},
    {"left of the screen, touching", -20, 0, 20, false, 0, 0, 0, 0, 0, 0},
    {"right of the screen", 1024, 0, 5, false, 0, 0, 0, 0, 0, 0},
    {"below the screen", 0, 768, 1, false, 0, 0, 0, 0, 0, 0},
    {"far above", 10, -100000, 20, false, 0, 0, 0, 0, 0, 0},
    {"near INT_MAX", INT_MAX - 5, INT_MAX - 5, 20, false, 0, 0, 0, 0, 0, 0},
    {"at INT_MIN", INT_MIN, INT_MIN, 20, false, 0, 0, 0, 0, 0, 0},
    {"INT_MIN with a huge side", INT_MIN, 0, INT_MAX, false, 0, 0, 0, 0, 0, 0}, // ends at -1
    {"huge side from just off screen", -5, -5, INT_MAX, true, 0, 0, kWidth, kHeight, 5, 5},
    {"no side", 10, 10, 0, false, 0, 0, 0, 0, 0, 0},
    {"negative side", 10, 10, -3, false, 0, 0, 0, 0, 0, 0},
};

TEST(CaptureArea, IntersectsTheSquareWithTheScreen) {
  for (const Case &c : kCases) {
    const auto area = CaptureOnScreen(c.left, c.top, c.side, kWidth, kHeight);
    ASSERT_EQ(area.has_value(), c.meets) << c.what;
    // Rows that miss the screen have no area to compare; their zeros are only fillers.
    if (!area)
      continue;
    EXPECT_EQ(area->sourceX, c.sourceX) << c.what;
    EXPECT_EQ(area->sourceY, c.sourceY) << c.what;
    EXPECT_EQ(area->width, c.width) << c.what;
    EXPECT_EQ(area->height, c.height) << c.what;
    EXPECT_EQ(area->targetX, c.targetX) << c.what;
    EXPECT_EQ(area->targetY, c.targetY) << c.what;
  }
}

TEST(CaptureArea, EveryReadPixelLandsInsideTheCapture) {
  // Sweep squares across each edge: the area read is on screen, it lands inside the capture,
  // and it covers exactly the square's on-screen pixels.
  for (int side : {1, 5, 20})
    for (int left = -side - 1; left <= kWidth + 1;
         left += (left > 3 && left < kWidth - 25) ? 97 : 1)
      for (int top :
           {-side - 1, -side, -side + 1, -1, 0, 1, 300, kHeight - side, kHeight - 1, kHeight}) {
        const auto area = CaptureOnScreen(left, top, side, kWidth, kHeight);
        int expectedCount = 0;
        // Counts the on-screen pixels one at a time, without any clipping arithmetic that could
        // repeat a mistake of the tested code.
        for (int y = top; y < top + side; ++y)
          for (int x = left; x < left + side; ++x)
            expectedCount += x >= 0 && y >= 0 && x < kWidth && y < kHeight;
        if (!area) {
          EXPECT_EQ(expectedCount, 0) << left << "," << top << " side " << side;
          continue;
        }
        // A matching count alone would accept a rectangle of the right size in the wrong place, so
        // the checks after it pin down its position.
        EXPECT_EQ(area->width * area->height, expectedCount) << left << "," << top;
        EXPECT_GE(area->sourceX, 0);
        EXPECT_GE(area->sourceY, 0);
        EXPECT_LE(area->sourceX + area->width, kWidth);
        EXPECT_LE(area->sourceY + area->height, kHeight);
        EXPECT_LE(area->targetX + area->width, side);
        EXPECT_LE(area->targetY + area->height, side);
        // A pixel must keep its place in the square: capture column targetX shows screen column
        // left + targetX. For left -5 that is 0 - 5.
        EXPECT_EQ(area->sourceX - area->targetX, left);
        EXPECT_EQ(area->sourceY - area->targetY, top);
      }
}

} // namespace
