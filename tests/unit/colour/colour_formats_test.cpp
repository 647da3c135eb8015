#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "colour/colour_formats.h"
#include "colour/colour_words.h"
#include "platform/text.h"
#include "tests/unit/colour/hex_colour.h"

namespace {

std::string Utf8(const Text &text) {
  return platform::ToUtf8(text);
}

struct Row {
  unsigned rgb; // 0xRRGGBB
  const char *lower, *rgbText, *hsl, *hsv, *oklch;
};

// HEX to HSV worked by hand; the OKLCH figures are colorjs.io's (by CSS Color 4's editors), rounded
// by the stated rule, and CSS Color 4's own for its green.
TEST(ColourFormats, HandWorkedTexts) {
  const Row rows[] = {
      // l = 250 / 510 = 49.02 %, s = 150 / 250, h = 60 * 50 / 150; v = 200 / 255 = 78.43 %.
      {0xC86432, "#c86432", "rgb(200, 100, 50)", "hsl(20, 60%, 49%)", "hsv(20, 75%, 78%)",
       "oklch(61.38% 0.14226 45.08)"},
      // The green that CSS Color 4 writes as hsl(120deg 100% 25.098%) and
      // oklch(51.975% 0.17686 142.495).
      {0x008000, "#008000", "rgb(0, 128, 0)", "hsl(120, 100%, 25%)", "hsv(120, 100%, 50%)",
       "oklch(51.98% 0.17686 142.50)"},
      // The other two sectors: max blue, max green.
      {0x3264C8, "#3264c8", "rgb(50, 100, 200)", "hsl(220, 60%, 49%)", "hsv(220, 75%, 78%)",
       "oklch(52.50% 0.16519 262.30)"},
      {0x32C864, "#32c864", "rgb(50, 200, 100)", "hsl(140, 60%, 49%)", "hsv(140, 75%, 78%)",
       "oklch(73.41% 0.18673 149.59)"},
      {0xFF0000, "#ff0000", "rgb(255, 0, 0)", "hsl(0, 100%, 50%)", "hsv(0, 100%, 100%)",
       "oklch(62.80% 0.25768 29.23)"},
      {0x0000FF, "#0000ff", "rgb(0, 0, 255)", "hsl(240, 100%, 50%)", "hsv(240, 100%, 100%)",
       "oklch(45.20% 0.31321 264.05)"},
      // Greys: hue 0 in HSL and HSV, none in OKLCH, whose chroma is exactly 0.
      {0x000000, "#000000", "rgb(0, 0, 0)", "hsl(0, 0%, 0%)", "hsv(0, 0%, 0%)",
       "oklch(0.00% 0 none)"},
      {0x808080, "#808080", "rgb(128, 128, 128)", "hsl(0, 0%, 50%)", "hsv(0, 0%, 50%)",
       "oklch(59.99% 0 none)"},
      {0xFFFFFF, "#ffffff", "rgb(255, 255, 255)", "hsl(0, 0%, 100%)", "hsv(0, 0%, 100%)",
       "oklch(100.00% 0 none)"},
      // The least chroma of any colour that is not a grey, with its leading zeros; HSL's
      // saturation is c / (255 - |509 - 255|) = 100 %.
      {0xFEFFFF, "#feffff", "rgb(254, 255, 255)", "hsl(180, 100%, 100%)", "hsv(180, 0%, 100%)",
       "oklch(99.92% 0.00106 197.14)"},
      // Halves round up: h = 0.5; h = 359.5 is 360, written 0; h = 359.4 stays.
      {0x780100, "#780100", "rgb(120, 1, 0)", "hsl(1, 100%, 24%)", "hsv(1, 100%, 47%)",
       "oklch(36.01% 0.14707 29.40)"},
      {0x780001, "#780001", "rgb(120, 0, 1)", "hsl(0, 100%, 24%)", "hsv(0, 100%, 47%)",
       "oklch(35.97% 0.14746 28.94)"},
      {0x640001, "#640001", "rgb(100, 0, 1)", "hsl(359, 100%, 20%)", "hsv(359, 100%, 39%)",
       "oklch(31.61% 0.12953 28.80)"},
      // HSL s = 2 / 80 = 2.5 % is 3 %; HSV s = 1 / 200 = 0.5 % is 1 %.
      {0x292727, "#292727", "rgb(41, 39, 39)", "hsl(0, 3%, 16%)", "hsv(0, 5%, 16%)",
       "oklch(27.49% 0.00295 17.34)"},
      {0xC8C7C7, "#c8c7c7", "rgb(200, 199, 199)", "hsl(0, 1%, 78%)", "hsv(0, 1%, 78%)",
       "oklch(83.05% 0.00111 17.18)"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(Hex(row.rgb));
    const platform::Colour c = FromHex(row.rgb);
    EXPECT_EQ(Utf8(ColourFormatText(ColourFormat::kHexUpper, c)), Hex(row.rgb));
    EXPECT_EQ(Utf8(ColourFormatText(ColourFormat::kHexLower, c)), row.lower);
    EXPECT_EQ(Utf8(ColourFormatText(ColourFormat::kRgb, c)), row.rgbText);
    EXPECT_EQ(Utf8(ColourFormatText(ColourFormat::kHsl, c)), row.hsl);
    EXPECT_EQ(Utf8(ColourFormatText(ColourFormat::kHsv, c)), row.hsv);
    EXPECT_EQ(Utf8(ColourFormatText(ColourFormat::kOklch, c)), row.oklch);
  }
}

TEST(ColourFormats, RowsListEveryFormatInOrderWithTheWords) {
  const platform::Colour c = FromHex(0xC86432);
  const auto rows = ColourFormatRows(c);
  const char *names[] = {"HEX", "hex", "RGB", "HSL", "HSV", "OKLCH", "words"};
  ASSERT_EQ(rows.size(), std::size(names));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].format, kColourFormats[i]);
    EXPECT_EQ(Utf8(rows[i].name), names[i]);
    EXPECT_EQ(rows[i].text, ColourFormatText(kColourFormats[i], c));
  }
  EXPECT_EQ(Utf8(rows.back().text), "dark orange");
  EXPECT_EQ(rows.back().text, ColourWords(c));
}

// Back to 8-bit channels the way a CSS reader does, for the round trips below.

double ToByte(double encoded) {
  return encoded * 255;
}

void HslToRgb(double h, double s, double l, double out[3]) {
  s /= 100, l /= 100;
  const int n[3] = {0, 8, 4};
  for (int i = 0; i < 3; ++i) {
    const double k = std::fmod(n[i] + h / 30, 12);
    const double a = s * std::min(l, 1 - l);
    out[i] = ToByte(l - a * std::max(-1.0, std::min({k - 3, 9 - k, 1.0})));
  }
}

void HsvToRgb(double h, double s, double v, double out[3]) {
  s /= 100, v /= 100;
  const int n[3] = {5, 3, 1};
  for (int i = 0; i < 3; ++i) {
    const double k = std::fmod(n[i] + h / 60, 6);
    out[i] = ToByte(v - v * s * std::max(0.0, std::min({k, 4 - k, 1.0})));
  }
}

// The 8-bit channel whose encoding a linear value rounds to, found among the linear values of
// the half steps (the encoding is monotonic): the same as rounding 255 times the encoded value,
// without a power per channel.
long NearestByte(double linear) {
  static const std::vector<double> kHalfSteps = [] {
    std::vector<double> steps;
    for (int i = 0; i < 255; ++i) {
      const double c = (i + 0.5) / 255;
      steps.push_back(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return steps;
  }();
  return std::upper_bound(kHalfSteps.begin(), kHalfSteps.end(), linear) - kHalfSteps.begin();
}

// CSS Color 4's inverse: OKLab to LMS', cubes, LMS to XYZ D65, XYZ to linear sRGB. The hue in
// hundredths of a degree.
void OklchToRgb(double l, double c, int hue, long out[3]) {
  static const std::vector<std::pair<double, double>> kCosSin = [] {
    std::vector<std::pair<double, double>> table;
    for (int h = 0; h < 36000; ++h) {
      const double radians = h / 100.0 * 3.14159265358979323846 / 180;
      table.emplace_back(std::cos(radians), std::sin(radians));
    }
    return table;
  }();
  const double a = c * kCosSin[hue].first, b = c * kCosSin[hue].second;
  const double lp = l + 0.3963377773761749 * a + 0.2158037573099136 * b;
  const double mp = l - 0.1055613458156586 * a - 0.0638541728258133 * b;
  const double sp = l - 0.0894841775298119 * a - 1.2914855480194092 * b;
  const double L = lp * lp * lp, M = mp * mp * mp, S = sp * sp * sp;
  const double x = 1.2268798758459243 * L - 0.5578149944602171 * M + 0.2813910456659647 * S;
  const double y = -0.0405757452148008 * L + 1.1122868032803170 * M - 0.0717110580655164 * S;
  const double z = -0.0763729366746601 * L - 0.4214933324022432 * M + 1.5869240198367816 * S;
  out[0] = NearestByte(12831.0 / 3959 * x - 329.0 / 214 * y - 1974.0 / 3959 * z);
  out[1] = NearestByte(-851781.0 / 878810 * x + 1648619.0 / 878810 * y + 36519.0 / 878810 * z);
  out[2] = NearestByte(705.0 / 12673 * x - 2585.0 / 12673 * y + 705.0 / 667 * z);
}

// The worst distance, over all channels, between a colour and its figures converted back and
// rounded to 8 bits.
long Worst(const double back[3], const int channels[3]) {
  long worst = 0;
  for (int i = 0; i < 3; ++i)
    worst = std::max(worst, std::labs(std::lround(back[i]) - channels[i]));
  return worst;
}

long Worst(const long back[3], const int channels[3]) {
  long worst = 0;
  for (int i = 0; i < 3; ++i)
    worst = std::max(worst, std::labs(back[i] - channels[i]));
  return worst;
}

// Every colour natively; every 7th under Windows, whose maths library is about ten times slower
// here (the sweep would take half a minute under Wine) and only needs to agree with it.
#ifdef _WIN32
constexpr unsigned kStep = 7;
#else
constexpr unsigned kStep = 1;
#endif

TEST(ColourFormats, EveryColourConvertsBackAsStated) {
  long worstHsl = 0, worstHsv = 0, worstOklch = 0;
  unsigned worstOklchColour = 0;
  for (unsigned rgb = 0; rgb < (1u << 24); rgb += kStep) {
    const platform::Colour c = FromHex(rgb);
    const int channels[3] = {int(rgb >> 16), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)};
    double back[3];
    const HslFigures hsl = HslOf(c);
    HslToRgb(hsl.hue, hsl.saturation, hsl.lightness, back);
    worstHsl = std::max(worstHsl, Worst(back, channels));
    const HsvFigures hsv = HsvOf(c);
    HsvToRgb(hsv.hue, hsv.saturation, hsv.value, back);
    worstHsv = std::max(worstHsv, Worst(back, channels));
    const OklchFigures ok = OklchOf(c);
    const bool grey = channels[0] == channels[1] && channels[1] == channels[2];
    ASSERT_EQ(ok.hue < 0, grey) << Hex(rgb);
    ASSERT_EQ(ok.chroma == 0, grey) << Hex(rgb) << ": a colour's chroma never rounds to 0";
    long okBack[3];
    OklchToRgb(ok.lightness / 10000.0, ok.chroma / 100000.0, grey ? 0 : ok.hue, okBack);
    const long off = Worst(okBack, channels);
    if (off > worstOklch)
      worstOklch = off, worstOklchColour = rgb;
  }
  EXPECT_EQ(worstOklch, 0) << Hex(worstOklchColour) << ": OKLCH gives back the colour itself";
  EXPECT_LE(worstHsl, 5);
  EXPECT_LE(worstHsv, 3);
  if (kStep == 1) {
    // Whole units cannot give back every colour; the bounds are the measured ones, not loose.
    EXPECT_EQ(worstHsl, 5);
    EXPECT_EQ(worstHsv, 3);
  }
}

} // namespace
