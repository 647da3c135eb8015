#include <gtest/gtest.h>

#include "colour/sampling.h"
#include "memory_screen.h"

namespace {

using platform::Rgb;

TEST(GetColor2, SizeOneIsThePixelUnderThePointer) {
  MemoryScreen screen(1000, 600, Rgb(0, 0, 0));
  screen.Set(500, 300, Rgb(200, 100, 50));
  screen.Set(501, 300, Rgb(1, 2, 3));
  EXPECT_EQ(GetColor2(500, 300, 1, screen), Rgb(200, 100, 50));
  EXPECT_EQ(GetColor2(501, 300, 1, screen), Rgb(1, 2, 3));
  // Sizes 0 and -1 halve to 0 as well: one pixel.
  EXPECT_EQ(GetColor2(500, 300, 0, screen), Rgb(200, 100, 50));
  EXPECT_EQ(GetColor2(500, 300, -1, screen), Rgb(200, 100, 50));
}

TEST(GetColor2, UniformSquareGivesItsColourAtEverySize) {
  const platform::Colour colour = Rgb(12, 200, 99);
  MemoryScreen screen(100, 100, colour);
  for (int size : {1, 2, 5, 20, 21})
    EXPECT_EQ(GetColor2(50, 50, size, screen), colour) << "size " << size;
}

TEST(GetColor2, AveragesRoundDownPerChannel) {
  MemoryScreen screen(1000, 600, Rgb(0, 0, 0));
  screen.Set(502, 302, Rgb(255, 0, 0));     // bottom-right corner of the 5x5 square at (500, 300)
  screen.Set(497, 300, Rgb(255, 255, 255)); // just left of it: not averaged
  EXPECT_EQ(GetColor2(500, 300, 5, screen), Rgb(10, 0, 0)); // 255 / 25 = 10.2

  // 21x21 from (490, 290) to (510, 310): 220 red pixels and 221 black ones.
  MemoryScreen big(1000, 600, Rgb(0, 0, 0));
  int placed = 0;
  for (int y = 290; y <= 310 && placed < 220; ++y)
    for (int x = 490; x <= 510 && placed < 220; ++x, ++placed)
      big.Set(x, y, Rgb(255, 0, 0));
  big.Set(489, 300, Rgb(255, 255, 255));
  big.Set(511, 300, Rgb(255, 255, 255));
  EXPECT_EQ(GetColor2(500, 300, 20, big), Rgb(127, 0, 0)); // 220 * 255 / 441 = 127.2

  // Channels are summed apart: no carry between them.
  MemoryScreen mixed(10, 10, Rgb(255, 1, 254));
  mixed.Set(5, 5, Rgb(0, 255, 255));
  EXPECT_EQ(GetColor2(5, 5, 5, mixed), Rgb(244, 11, 254));
}

TEST(GetColor2, UnreadPixelsCountAsWhite) {
  MemoryScreen screen(100, 100, Rgb(0, 0, 0));
  // At the top-left corner 16 of the 25 pixels lie off the screen.
  EXPECT_EQ(GetColor2(0, 0, 5, screen), Rgb(163, 163, 163)); // 16 * 255 / 25 = 163.2
  screen.FailCopies();
  EXPECT_EQ(GetColor2(50, 50, 20, screen), platform::kWhite);
}

TEST(GetColor2, SizeBelowMinusOneHasNoPixelsAndGivesWhite) {
  MemoryScreen screen(100, 100, Rgb(0, 0, 0));
  for (int size : {-2, -3, -100, INT32_MIN})
    EXPECT_EQ(GetColor2(50, 50, size, screen), platform::kWhite) << "size " << size;
}

TEST(GetColor2, ReleasesItsCaptureBeforeReturning) {
  MemoryScreen screen(100, 100, Rgb(0, 0, 0));
  for (int size : {1, 5, 20})
    GetColor2(50, 50, size, screen);
  EXPECT_EQ(screen.CapturesAlive(), 0);
}

} // namespace
