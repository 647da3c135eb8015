/*
 * Checks the contrast module in three ways: a table of fixed colour pairs, a sweep of 200,000
 * pairs, and the finished sentences. The table pins the text and verdicts where a ratio falls just
 * below or just above 3, 4.5 and 7. The sweep compares the shown ratio with a second computation
 * in PlainRatio and derives the expected verdicts from the shown text. Colours are written as
 * 0xRRGGBB and pass through FromHex before they reach the module.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "colour/contrast.h"
#include "platform/text.h"
#include "tests/unit/colour/hex_colour.h"

namespace {

constexpr unsigned kWhite = 0xFFFFFF, kBlack = 0x000000;

// The constants below fill this by position, so reordering the fields would silently change what
// each one expects.
struct Verdicts {
  bool normalAA, normalAAA, largeAA, largeAAA, nonText;
};

struct Row {
  unsigned a, b;
  const char *ratioText;
  Verdicts verdicts;
  const char *words;
};

// One constant for each band the thresholds cut: below 3, from 3, from 4.5 and from 7. A ratio of
// 4.54 passes 3 and 4.5 but not 7, so only normalAAA is false in kAA.
constexpr Verdicts kNone{false, false, false, false, false};
constexpr Verdicts kLargeOnly{false, false, true, false, true};
constexpr Verdicts kAA{true, false, true, true, true};
constexpr Verdicts kAAA{true, true, true, true, true};

// Exact ratios from culori's WCAG contrast (to 9 places), each band edge with the nearest
// colours on either side of it against white and against black.
TEST(Contrast, BandEdgesAndKnownPairs) {
  const Row rows[] = {
      {kBlack, kWhite, "21.00", kAAA, "AAA for all text"},
      {kWhite, kWhite, "1.00", kNone, "fails for all text and non-text"},
      {0x777777, kWhite, "4.47", kLargeOnly, "AA for large text only"}, // 4.478: rounding says 4.48
      {0x767676, kWhite, "4.54", kAA, "AA for all text, AAA for large text"},
      {0x808080, kWhite, "3.94", kLargeOnly, "AA for large text only"}, // 3.949
      {0xC86432, kWhite, "3.94", kLargeOnly, "AA for large text only"}, // 3.944
      // 3: large text AA and non-text.
      {0x989A30, kWhite, "2.99", kNone, "fails for all text and non-text"}, // 2.999999768
      {0xE969A1, kWhite, "3.00", kLargeOnly, "AA for large text only"},     // 3.000000193
      {0x33642C, kBlack, "2.99", kNone, "fails for all text and non-text"}, // 2.999999874
      {0x960FB1, kBlack, "3.00", kLargeOnly, "AA for large text only"},     // 3.000000561
      // 4.5: normal text AA, large text AAA.
      {0x9A6C5A, kWhite, "4.49", kLargeOnly, "AA for large text only"},       // 4.499999851
      {0x7C7290, kWhite, "4.50", kAA, "AA for all text, AAA for large text"}, // 4.500000635
      {0x458301, kBlack, "4.49", kLargeOnly, "AA for large text only"},       // 4.499999932
      {0x9D5D9F, kBlack, "4.50", kAA, "AA for all text, AAA for large text"}, // 4.500000660
      // 7: normal text AAA.
      {0x960FB1, kWhite, "6.99", kAA, "AA for all text, AAA for large text"}, // 6.999998691
      {0x33642C, kWhite, "7.00", kAAA, "AAA for all text"},                   // 7.000000295
      {0xE969A1, kBlack, "6.99", kAA, "AA for all text, AAA for large text"}, // 6.999999550
      {0x989A30, kBlack, "7.00", kAAA, "AAA for all text"},                   // 7.000000541
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(Hex(row.a) + " against " + Hex(row.b));
    // Contrast has no direction, so swapping the two colours must give the same text and verdicts.
    for (const Contrast &c : {ContrastBetween(FromHex(row.a), FromHex(row.b)),
                              ContrastBetween(FromHex(row.b), FromHex(row.a))}) {
      EXPECT_EQ(platform::ToUtf8(c.ratioText), row.ratioText);
      EXPECT_EQ(c.normalAA, row.verdicts.normalAA);
      EXPECT_EQ(c.normalAAA, row.verdicts.normalAAA);
      EXPECT_EQ(c.largeAA, row.verdicts.largeAA);
      EXPECT_EQ(c.largeAAA, row.verdicts.largeAAA);
      EXPECT_EQ(c.nonText, row.verdicts.nonText);
      EXPECT_EQ(platform::ToUtf8(ContrastVerdictText(c)), row.words);
    }
  }
}

TEST(Contrast, LuminanceFollowsTheLinearisationOnEitherSideOfItsThreshold) {
  // Channel 10 is 0.0392 (below 0.04045, divided by 12.92), 11 is 0.0431 (the power curve).
  EXPECT_DOUBLE_EQ(RelativeLuminance(FromHex(0x0A0A0A)), 10 / 255.0 / 12.92);
  // The straight-line branch would give 11 / 255 / 12.92 = 0.003339 here, well outside the
  // tolerance, so taking the wrong branch fails.
  EXPECT_NEAR(RelativeLuminance(FromHex(0x0B0B0B)), 0.0033465358, 1e-10);
  EXPECT_NEAR(RelativeLuminance(FromHex(0x808080)), 0.2158605001, 1e-10);
  // A full channel linearises to 1, so each pure primary gives back its own weight.
  EXPECT_NEAR(RelativeLuminance(FromHex(0xFF0000)), 0.2126, 1e-15);
  EXPECT_NEAR(RelativeLuminance(FromHex(0x00FF00)), 0.7152, 1e-15);
  EXPECT_NEAR(RelativeLuminance(FromHex(0x0000FF)), 0.0722, 1e-15);
  // Exact comparison: the three weighted channels of white must add up to 1 with no rounding error
  // left over.
  EXPECT_EQ(RelativeLuminance(FromHex(kWhite)), 1.0);
  EXPECT_EQ(RelativeLuminance(FromHex(kBlack)), 0.0);
}

// The WCAG ratio straight from its definition, apart from the module's scaled form.
double PlainRatio(unsigned a, unsigned b) {
  const auto luminance = [](unsigned rgb) {
    const auto linear = [](unsigned channel) {
      const double c = channel / 255.0;
      return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(rgb >> 16) + 0.7152 * linear(rgb >> 8 & 0xFF) +
           0.0722 * linear(rgb & 0xFF);
  };
  // The 0.05 keeps the divisor above zero for black: white against black is 1.05 / 0.05 = 21.
  const double la = luminance(a) + 0.05, lb = luminance(b) + 0.05;
  return la > lb ? la / lb : lb / la;
}

TEST(Contrast, ShownRatioNeverExceedsTheRatioAndAgreesWithTheVerdicts) {
  // Pairs from a fixed sequence, plus every grey against white and black.
  unsigned state = 12345;
  // Unsigned arithmetic wraps, so the sequence is the same on every run; the shift by 8 below
  // leaves the upper 24 bits as a colour.
  const auto next = [&state] { return state = state * 1664525u + 1013904223u; };
  for (int i = 0; i < 200000; ++i) {
    // The first 256 passes take each grey against white, the next 256 against black: i = 300 gives
    // 44, or 0x2C2C2C, against black.
    const unsigned a = i < 512 ? (i % 256) * 0x010101u : next() >> 8;
    const unsigned b = i < 512 ? (i < 256 ? kWhite : kBlack) : next() >> 8;
    const Contrast c = ContrastBetween(FromHex(a), FromHex(b));
    const double exact = PlainRatio(a, b);
    const std::string text = platform::ToUtf8(c.ratioText);
    const double shown = std::strtod(text.c_str(), nullptr);
    // The point and two decimals make 3 characters, as in "4.47": size 4, point at 1.
    ASSERT_EQ(text.size() - text.find('.'), 3u) << text;
    // Truncated: at most the ratio, less than a hundredth below it (1e-9 for the two ways of
    // computing the same ratio).
    ASSERT_LE(shown, exact + 1e-9) << Hex(a) << " " << Hex(b) << " " << text;
    ASSERT_GT(shown + 0.01, exact - 1e-9) << Hex(a) << " " << Hex(b) << " " << text;
    // The thresholds are whole hundredths, so cutting digits off never moves a ratio across one:
    // 4.499999851 shows 4.49 and fails, where rounding would show 4.50 beside a failed verdict.
    ASSERT_EQ(c.normalAA, shown >= 4.5) << text;
    ASSERT_EQ(c.normalAAA, shown >= 7) << text;
    ASSERT_EQ(c.largeAA, shown >= 3) << text;
    ASSERT_EQ(c.largeAAA, shown >= 4.5) << text;
    ASSERT_EQ(c.nonText, c.largeAA);
  }
}

TEST(Contrast, LinesAgainstWhiteBlackAndTheReferenceReadWhole) {
  const auto lines = ContrastLines(FromHex(0xC86432), FromHex(0x3264C8));
  // Stops the test here on a wrong count, since the lines are indexed below.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(platform::ToUtf8(lines[0].sentence),
            "against white: 3.94 to 1, AA for large text only");
  EXPECT_EQ(platform::ToUtf8(lines[1].sentence),
            "against black: 5.32 to 1, AA for all text, AAA for large text");
  // Luminances 0.2162 and 0.1396 (culori): 0.2662 / 0.1896 = 1.404.
  EXPECT_EQ(platform::ToUtf8(lines[2].sentence),
            "against #3264C8: 1.40 to 1, fails for all text and non-text");
  EXPECT_EQ(platform::ToUtf8(lines[2].against), "#3264C8");
  // A reference equal to the colour, and to black, still gets its own third line, named by its hex
  // text and not as "black".
  EXPECT_EQ(platform::ToUtf8(ContrastLines(FromHex(0), FromHex(0))[2].sentence),
            "against #000000: 1.00 to 1, fails for all text and non-text");
}

} // namespace
