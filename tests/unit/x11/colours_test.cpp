#include <gtest/gtest.h>

#include "platform/x11/windows/colours.h"

namespace {

using namespace platform;
using platform::x11::ResolveColour;
using platform::x11::ToRgb16;

TEST(Colours, EverySystemColourResolvesToAPlainOne) {
  // Any index the layer may meet, known or not: X has no system colours to fall back on.
  for (Colour index = 0; index <= 0xFF; ++index) {
    const Colour system = 0xFF000000 | index;
    ASSERT_TRUE(IsSystemColour(system));
    const Colour plain = ResolveColour(system);
    EXPECT_FALSE(IsSystemColour(plain)) << index;
    EXPECT_EQ(plain & 0xFF000000, 0u) << index;
    EXPECT_EQ(ResolveColour(plain), plain) << index;
    const auto wide = ToRgb16(system), widePlain = ToRgb16(plain);
    EXPECT_EQ(wide.red, widePlain.red) << index;
    EXPECT_EQ(wide.green, widePlain.green) << index;
    EXPECT_EQ(wide.blue, widePlain.blue) << index;
  }
}

TEST(Colours, PlainColoursPassThrough) {
  for (const Colour c : {Rgb(0, 0, 0), Rgb(255, 255, 255), Rgb(200, 100, 50), Rgb(1, 2, 3)})
    EXPECT_EQ(ResolveColour(c), c);
}

TEST(Colours, WideningKeepsEachChannelExactlyAndApart) {
  // XRender takes 16 bits a channel: 0 and 255 must reach the ends, and the top byte read
  // back must be the channel, so the server draws the very colour asked for.
  for (int v = 0; v <= 255; ++v) {
    const auto red = ToRgb16(Rgb(v, 0, 0)), green = ToRgb16(Rgb(0, v, 0)),
               blue = ToRgb16(Rgb(0, 0, v));
    EXPECT_EQ(red.red >> 8, v);
    EXPECT_EQ(green.green >> 8, v);
    EXPECT_EQ(blue.blue >> 8, v);
    EXPECT_EQ(red.green | red.blue | green.red | green.blue | blue.red | blue.green, 0) << v;
  }
  EXPECT_EQ(ToRgb16(Rgb(255, 255, 255)).green, 0xFFFF);
  EXPECT_EQ(ToRgb16(Rgb(0, 0, 0)).green, 0);
}

} // namespace
