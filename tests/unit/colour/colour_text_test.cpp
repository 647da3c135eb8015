/*
 * Checks the hex text, the lightness number and the black or white caption derived from a colour.
 * A table covers chosen colours from end to end, and a second test feeds the caption rule colours
 * and lightness values that do not belong together. The last test compares the lightness with a
 * separate calculation over all pairs of largest and smallest channel, and pins how the halves
 * round.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "colour/colour_text.h"

namespace {

using platform::Rgb;

// The two flags tell whether the caption is black: one for the 1x1 panel, the other shared by the
// 5x5 and 20x20 panels.
struct Row {
  int r, g, b;
  const char16_t *hex, *lightness;
  bool black1x1, blackLarger;
};

TEST(ColourTexts, KnownColours) {
  // The two caption rules part at 101,100,0: its lightness 51 is not above 100, so the 1x1 caption
  // is white, while its channel sum 201 is above 200, so the larger ones are black.
  const Row rows[] = {
      {0, 0, 0, u"#000000", u"L:0", false, false},
      {255, 255, 255, u"#FFFFFF", u"L:255", true, true},
      {255, 0, 0, u"#FF0000", u"L:128", true, true},
      {253, 0, 0, u"#FD0000", u"L:127", true, true},
      {1, 0, 0, u"#010000", u"L:1", false, false},
      {3, 0, 0, u"#030000", u"L:2", false, false},
      {130, 127, 127, u"#827F7F", u"L:128", true, true},
      {200, 0, 0, u"#C80000", u"L:100", false, false},
      {201, 0, 0, u"#C90000", u"L:101", true, true},
      {0, 0, 201, u"#0000C9", u"L:101", true, true},
      {101, 100, 0, u"#656400", u"L:51", false, true},
      {70, 70, 70, u"#464646", u"L:70", false, true},
      {200, 100, 50, u"#C86432", u"L:125", true, true},
  };
  for (const Row &row : rows) {
    const platform::Colour c = Rgb(row.r, row.g, row.b);
    SCOPED_TRACE(testing::Message() << row.r << "," << row.g << "," << row.b);
    const std::int32_t iLum = LightnessInt(Lightness(c));
    EXPECT_EQ(ColourHexText(c), row.hex);
    EXPECT_EQ(LightnessText(iLum), row.lightness);
    const auto caption = [](bool black) { return black ? platform::kBlack : platform::kWhite; };
    EXPECT_EQ(CaptionColour(Sample::k1x1, c, iLum), caption(row.black1x1));
    EXPECT_EQ(CaptionColour(Sample::k5x5, c, iLum), caption(row.blackLarger));
    EXPECT_EQ(CaptionColour(Sample::k20x20, c, iLum), caption(row.blackLarger));
  }
}

TEST(ColourTexts, CaptionThresholdsAreStrict) {
  // Channel sum 200 stays white, 201 turns black, on the larger panels.
  EXPECT_EQ(CaptionColour(Sample::k5x5, Rgb(100, 100, 0), 0), platform::kWhite);
  EXPECT_EQ(CaptionColour(Sample::k20x20, Rgb(100, 100, 1), 0), platform::kBlack);
  // Colour and lightness contradict each other here on purpose: the 1x1 caption must follow the
  // lightness alone, white at 100 and black from 101.
  EXPECT_EQ(CaptionColour(Sample::k1x1, Rgb(255, 255, 255), 100), platform::kWhite);
  EXPECT_EQ(CaptionColour(Sample::k1x1, Rgb(0, 0, 0), 101), platform::kBlack);
}

// The same steps written independently: single-precision division, the halving in double.
int ReferenceLightness(int mx, int mn) {
  const float fmax = static_cast<float>(mx) / 255.0f;
  const float fmin = static_cast<float>(mn) / 255.0f;
  const float lum = static_cast<float>((static_cast<double>(fmax) + fmin) * 0.5);
  const double scaled = static_cast<double>(lum) * 255.0;
  const double floor = std::floor(scaled);
  const double rest = scaled - floor;
  // Rounds to nearest, with an exact half going to the even neighbour: 127.5 becomes 128 and 2.5
  // becomes 2.
  if (rest > 0.5 || (rest == 0.5 && std::fmod(floor, 2.0) != 0.0))
    return static_cast<int>(floor) + 1;
  return static_cast<int>(floor);
}

TEST(ColourTexts, LightnessOfEveryMaxMinPair) {
  int up = 0, down = 0, exactHalves = 0;
  for (int mx = 0; mx < 256; ++mx) {
    for (int mn = 0; mn <= mx; ++mn) {
      // Channel order must not matter: try the pair in all three channel roles.
      const int mid = (mx + mn) / 2;
      // The middle value lies between the other two, so it changes neither the maximum nor the
      // minimum.
      for (const platform::Colour c : {Rgb(mx, mn, mid), Rgb(mn, mid, mx), Rgb(mid, mx, mn)}) {
        const float lum = Lightness(c);
        ASSERT_EQ(LightnessInt(lum), ReferenceLightness(mx, mn)) << mx << "," << mn;
      }
      const int iLum = LightnessInt(Lightness(Rgb(mx, mn, mn)));
      if ((mx + mn) % 2 == 0) {
        ASSERT_EQ(iLum, (mx + mn) / 2) << mx << "," << mn;
        continue;
      }
      // An odd sum lies halfway between two integers. Single precision may push it to either side,
      // so the direction is counted instead of assumed.
      ++(iLum == (mx + mn + 1) / 2 ? up : down);
      if (static_cast<double>(Lightness(Rgb(mx, mn, mn))) * 255.0 == (mx + mn) / 2 + 0.5)
        ++exactHalves;
    }
  }
  // Odd sums need one even and one odd value, which makes 128 * 128 pairs.
  EXPECT_EQ(up + down, 16384);
  EXPECT_EQ(up, 10304);
  EXPECT_EQ(down, 6080);
  EXPECT_EQ(exactHalves, 128);
}

} // namespace
