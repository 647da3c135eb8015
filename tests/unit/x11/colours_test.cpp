#include <gtest/gtest.h>

#include "platform/x11/colours.h"

namespace {

using namespace platform;
using platform::x11::ResolveColour;
using platform::x11::ToRgb16;

TEST(Colours, SystemColoursTakeTheClassicScheme) {
  EXPECT_EQ(ResolveColour(kClBtnFace), Rgb(240, 240, 240));
  EXPECT_EQ(ResolveColour(kClWindowText), Rgb(0, 0, 0));
  EXPECT_EQ(ResolveColour(kClActiveCaption), Rgb(153, 180, 209));
}

TEST(Colours, PlainColoursPassThrough) {
  for (const Colour c : {Rgb(0, 0, 0), Rgb(255, 255, 255), Rgb(200, 100, 50), Rgb(1, 2, 3)})
    EXPECT_EQ(ResolveColour(c), c);
}

TEST(Colours, ChannelsWidenTo16Bits) {
  const auto red = ToRgb16(Rgb(255, 0, 0));
  EXPECT_EQ(red.red, 0xFFFF);
  EXPECT_EQ(red.green, 0);
  EXPECT_EQ(red.blue, 0);
  const auto caption = ToRgb16(kClActiveCaption);
  EXPECT_EQ(caption.red, 153 * 257);
  EXPECT_EQ(caption.green, 180 * 257);
  EXPECT_EQ(caption.blue, 209 * 257);
  EXPECT_EQ(ToRgb16(Rgb(0x80, 0x01, 0xFE)).green, 0x0101);
}

} // namespace
