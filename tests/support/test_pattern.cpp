#include "tests/support/test_pattern.h"

#include <cstddef>

std::vector<Rgb> Pattern(int width, int height) {
  const Rgb grey = MakeRgb(60, 60, 60);
  std::vector<Rgb> p(static_cast<std::size_t>(width) * height, grey);
  const auto set = [&](int x, int y, Rgb c) { p[static_cast<std::size_t>(y) * width + x] = c; };
  const auto square = [&](Point c, Rgb colour) {
    for (int y = c.y - 10; y <= c.y + 10; ++y)
      for (int x = c.x - 10; x <= c.x + 10; ++x)
        set(x, y, colour);
  };
  // 220 red pixels (ten full rows and ten more), then black; the centre pixel is its own.
  square(kTraced, MakeRgb(0, 0, 0));
  for (int i = 0; i < 220; ++i)
    set(kTraced.x - 10 + i % 21, kTraced.y - 10 + i / 21, MakeRgb(255, 0, 0));
  set(kTraced.x, kTraced.y, MakeRgb(200, 100, 50));

  square(kOneRed, MakeRgb(0, 0, 0));
  set(kOneRed.x + 2, kOneRed.y + 2, MakeRgb(255, 0, 0));
  square(kDisagree, MakeRgb(101, 100, 0));
  square(kFrozen, MakeRgb(10, 20, 30));
  return p;
}
