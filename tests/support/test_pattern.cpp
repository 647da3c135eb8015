/*
 * Paints the reference screens for the tests into a row-by-row pixel buffer, for one monitor or
 * two. Each monitor gets the same set of 21 x 21 squares, offset by its corner, and the
 * two-monitor form adds a patch across the shared edge.
 */
#include "tests/support/test_pattern.h"

#include <cstddef>
#include <stdexcept>
#include <utility>

namespace {

const Rgb kGrey = MakeRgb(60, 60, 60);

class Canvas {
public:
  Canvas(int width, int height)
      : width_(width), pixels_(static_cast<std::size_t>(width) * height, kGrey) {}
  // Nothing checks the range, so each square's centre must lie at least 10 pixels inside the
  // canvas.
  void Set(int x, int y, Rgb c) { pixels_[static_cast<std::size_t>(y) * width_ + x] = c; }
  void Square(Point c, Rgb colour) {
    for (int y = c.y - 10; y <= c.y + 10; ++y)
      for (int x = c.x - 10; x <= c.x + 10; ++x)
        Set(x, y, colour);
  }
  // The test squares, placed as on a monitor whose top-left corner is `origin`.
  void Squares(Point origin) {
    const auto at = [&](Point p) { return Point{origin.x + p.x, origin.y + p.y}; };
    // 220 red pixels (ten full rows and ten more), then black; the centre pixel is its own.
    const Point traced = at(kTraced);
    Square(traced, MakeRgb(0, 0, 0));
    // The last step, i = 219, lands in column 9 of row 10, just left of the centre, so setting the
    // centre pixel takes nothing from the 220 reds.
    for (int i = 0; i < 220; ++i)
      Set(traced.x - 10 + i % 21, traced.y - 10 + i / 21, MakeRgb(255, 0, 0));
    Set(traced.x, traced.y, MakeRgb(200, 100, 50));

    const Point oneRed = at(kOneRed);
    Square(oneRed, MakeRgb(0, 0, 0));
    Set(oneRed.x + 2, oneRed.y + 2, MakeRgb(255, 0, 0));
    Square(at(kDisagree), MakeRgb(101, 100, 0));
    Square(at(kFrozen), MakeRgb(10, 20, 30));
  }
  std::vector<Rgb> Take() { return std::move(pixels_); }

private:
  int width_;
  std::vector<Rgb> pixels_;
};

} // namespace

std::vector<Rgb> Pattern(int width, int height) {
  Canvas canvas(width, height);
  canvas.Squares({0, 0});
  return canvas.Take();
}

Boundary BoundaryOf(const Monitor &secondary, const Monitor &primary) {
  // A secondary at x 0 with width 1920 beside a primary at x 1920 gives last x 1919 and first x
  // 1920.
  if (secondary.x + secondary.width == primary.x)
    return {{primary.x - 1, primary.y + 300}, {primary.x, primary.y + 300}};
  if (secondary.y + secondary.height == primary.y)
    return {{primary.x + 300, primary.y - 1}, {primary.x + 300, primary.y}};
  throw std::invalid_argument("the secondary monitor is neither left of nor above the primary");
}

std::vector<Rgb> TwoMonitorPattern(int width, int height, const Monitor &secondary,
                                   const Monitor &primary) {
  Canvas canvas(width, height);
  canvas.Squares({secondary.x, secondary.y});
  canvas.Squares({primary.x, primary.y});
  // Deep enough for the 21 x 21 square at `last` (11 pixels back, 10 on) and at `first`.
  const Boundary b = BoundaryOf(secondary, primary);
  // The step is one pixel from secondary to primary, (1, 0) or (0, 1), and swapping its parts
  // gives the direction along the edge. So d = -1 is the line through last and d = 0 the line
  // through first.
  const Point step{b.first.x - b.last.x, b.first.y - b.last.y};
  const Point across{step.y, step.x};
  for (int d = -11; d <= 10; ++d)
    for (int a = -10; a <= 10; ++a)
      canvas.Set(b.first.x + d * step.x + a * across.x, b.first.y + d * step.y + a * across.y,
                 d < 0 ? kSecondarySide : kPrimarySide);
  return canvas.Take();
}
