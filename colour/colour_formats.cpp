/*
 * Turns a packed colour into the seven texts a user can copy. ColourFormatRows walks
 * kColourFormats and pairs a name with a text; ColourFormatText picks the builder. The HSL, HSV
 * and OKLCH builders lay out whole-number figures from HslOf, HsvOf and OklchOf, so rounding is
 * done before any text is made. Nothing is kept between calls.
 */
#include "colour/colour_formats.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>

#include "colour/colour_text.h"
#include "colour/colour_words.h"
#include "colour/linear_rgb.h"

namespace {

struct Channels {
  int r, g, b, max, min;
};

// Red sits in the lowest byte and blue in the third: 0x3264C8 gives r 200, g 100, b 50, max 200,
// min 50.
Channels ChannelsOf(platform::Colour colour) {
  const int r = static_cast<int>(colour & 0xFF);
  const int g = static_cast<int>((colour >> 8) & 0xFF);
  const int b = static_cast<int>((colour >> 16) & 0xFF);
  return {r, g, b, std::max({r, g, b}), std::min({r, g, b})};
}

// numerator / denominator to the nearest whole, a half up; both non-negative.
int Nearest(long long numerator, long long denominator) {
  // n / d + 1/2 equals (2n + d) / 2d, so the half stays in integers: 15000 / 255 becomes 30255 /
  // 510 = 59. The denominator must not be 0; callers deal with zero chroma first.
  return static_cast<int>((2 * numerator + denominator) / (2 * denominator));
}

// The hue in whole degrees, 0..359, exactly: 60 * (sector + difference / chroma).
int HueDegrees(const Channels &ch) {
  const int c = ch.max - ch.min;
  // A grey has no hue, and a chroma of 0 would be the divisor below.
  if (c == 0)
    return 0;
  // Keeping the factor c leaves a single division, at the end: 200, 100, 50 gives 60 * 50 = 3000,
  // and 3000 / 150 = 20 degrees. Where red leads and g < b, the added full turn keeps the value
  // non-negative, as Nearest needs. When two channels share the maximum, either branch gives the
  // same hue.
  long long scaled; // degrees times chroma
  if (ch.max == ch.r)
    scaled = 60LL * (ch.g - ch.b) + (ch.g < ch.b ? 360LL * c : 0);
  else if (ch.max == ch.g)
    scaled = 60LL * (ch.b - ch.r) + 120LL * c;
  else
    scaled = 60LL * (ch.r - ch.g) + 240LL * c;
  // Rounding can reach a full turn: 255, 0, 1 gives 91740 / 255 = 359.76, which becomes 360 and
  // wraps to 0.
  return Nearest(scaled, c) % 360;
}

// x to the nearest multiple of 1 / scale, a half up, as a whole number of those.
int NearestScaled(double x, double scale) {
  // floor, unlike a bare cast, also rounds a negative x the stated way.
  return static_cast<int>(std::floor(x * scale + 0.5));
}

// Widens char by char, which is right only for ASCII input.
Text Ascii(const std::string &text) {
  return Text(text.begin(), text.end());
}

// whole / 10^places with exactly `places` decimals: 5969, 2 -> "59.69".
std::string Decimal(int whole, int places) {
  std::string digits = std::to_string(whole);
  if (places == 0)
    return digits;
  // Pads so that one digit is left before the point: 5 with 2 places becomes "005", then "0.05". A
  // minus sign would be counted as a digit, so whole must not be negative.
  if (digits.size() <= static_cast<std::size_t>(places))
    digits.insert(0, places + 1 - digits.size(), '0');
  digits.insert(digits.size() - places, 1, '.');
  return digits;
}

Text HexLower(platform::Colour colour) {
  Text text = ColourHexText(colour);
  for (char16_t &ch : text)
    if (ch >= u'A' && ch <= u'F')
      ch = static_cast<char16_t>(ch - u'A' + u'a');
  return text;
}

Text RgbText(platform::Colour colour) {
  const Channels ch = ChannelsOf(colour);
  return Ascii("rgb(" + std::to_string(ch.r) + ", " + std::to_string(ch.g) + ", " +
               std::to_string(ch.b) + ")");
}

Text HslText(platform::Colour colour) {
  const HslFigures f = HslOf(colour);
  return Ascii("hsl(" + std::to_string(f.hue) + ", " + std::to_string(f.saturation) + "%, " +
               std::to_string(f.lightness) + "%)");
}

Text HsvText(platform::Colour colour) {
  const HsvFigures f = HsvOf(colour);
  return Ascii("hsv(" + std::to_string(f.hue) + ", " + std::to_string(f.saturation) + "%, " +
               std::to_string(f.value) + "%)");
}

Text OklchText(platform::Colour colour) {
  const OklchFigures f = OklchOf(colour);
  const std::string lightness = Decimal(f.lightness, 2) + "%";
  // OklchOf marks a grey with a negative hue, which must not reach Decimal.
  if (f.hue < 0)
    return Ascii("oklch(" + lightness + " 0 none)");
  return Ascii("oklch(" + lightness + " " + Decimal(f.chroma, 5) + " " + Decimal(f.hue, 2) + ")");
}

} // namespace

// For 200, 100, 50: c is 150 and sum 250, so saturation is 15000 / 250 = 60 and lightness 25000 /
// 510 = 49.
HslFigures HslOf(platform::Colour colour) {
  const Channels ch = ChannelsOf(colour);
  const int c = ch.max - ch.min;
  const int sum = ch.max + ch.min;
  // 255 - |sum - 255| is 0 only for black and white, whose chroma is 0.
  const int saturation = c == 0 ? 0 : Nearest(100LL * c, 255 - std::abs(sum - 255));
  return {HueDegrees(ch), saturation, Nearest(100LL * sum, 510)};
}

HsvFigures HsvOf(platform::Colour colour) {
  const Channels ch = ChannelsOf(colour);
  const int c = ch.max - ch.min;
  // max is 0 only for black, whose chroma is 0 too, so the test also prevents a division by zero.
  // For 200, 100, 50: 15000 / 200 = 75 and 20000 / 255 = 78.
  return {HueDegrees(ch), c == 0 ? 0 : Nearest(100LL * c, ch.max), Nearest(100LL * ch.max, 255)};
}

OklchFigures OklchOf(platform::Colour colour) {
  const Channels ch = ChannelsOf(colour);
  // The matrices hold for linear light, not for the encoded 8-bit values.
  const double r = LinearChannel(ch.r), g = LinearChannel(ch.g), b = LinearChannel(ch.b);
  // Linear sRGB to XYZ D65, XYZ to LMS, and LMS' to OKLab: CSS Color 4's matrices.
  const double x = 506752.0 / 1228815 * r + 87881.0 / 245763 * g + 12673.0 / 70218 * b;
  const double y = 87098.0 / 409605 * r + 175762.0 / 245763 * g + 12673.0 / 175545 * b;
  const double z = 7918.0 / 409605 * r + 87881.0 / 737289 * g + 1001167.0 / 1053270 * b;
  const double l =
      std::cbrt(0.8190224379967030 * x + 0.3619062600528904 * y - 0.1288737815209879 * z);
  const double m =
      std::cbrt(0.0329836539323885 * x + 0.9292868615863434 * y + 0.0361446663506424 * z);
  const double s =
      std::cbrt(0.0481771893596242 * x + 0.2642395317527308 * y + 0.6335478284694309 * z);
  const double okL = 0.2104542683093140 * l + 0.7936177747023054 * m - 0.0040720430116193 * s;
  // The weights for okA, and likewise those for okB, add up to 0 within rounding, so equal l, m
  // and s leave no colour.
  const double okA = 1.9779985324311684 * l - 2.4285922420485799 * m + 0.4505937096174110 * s;
  const double okB = 0.0259040424655478 * l + 0.7827717124575296 * m - 0.8086757549230774 * s;

  // The clamp holds the field's range even if the arithmetic lands just outside it at black or
  // white.
  const int lightness = std::clamp(NearestScaled(okL, 10000), 0, 10000);
  // A grey's a and b are rounding noise (about 1e-8); its hue is powerless.
  if (ch.r == ch.g && ch.g == ch.b)
    return {lightness, 0, -1};
  // atan2 answers from -180 to 180 degrees; the negative half is moved up a turn.
  double hue = std::atan2(okB, okA) * (180 / 3.14159265358979323846);
  if (hue < 0)
    hue += 360;
  // 359.996 degrees rounds to 36000 hundredths, which the remainder brings back to 0.
  return {lightness, NearestScaled(std::hypot(okA, okB), 100000), NearestScaled(hue, 100) % 36000};
}

// The names are string literals, so a row can keep the pointer without owning it.
const char16_t *ColourFormatName(ColourFormat format) {
  switch (format) {
  case ColourFormat::kHexUpper:
    return u"HEX";
  case ColourFormat::kHexLower:
    return u"hex";
  case ColourFormat::kRgb:
    return u"RGB";
  case ColourFormat::kHsl:
    return u"HSL";
  case ColourFormat::kHsv:
    return u"HSV";
  case ColourFormat::kOklch:
    return u"OKLCH";
  case ColourFormat::kWords:
    return u"words";
  }
  return u"";
}

Text ColourFormatText(ColourFormat format, platform::Colour colour) {
  switch (format) {
  case ColourFormat::kHexUpper:
    return ColourHexText(colour);
  case ColourFormat::kHexLower:
    return HexLower(colour);
  case ColourFormat::kRgb:
    return RgbText(colour);
  case ColourFormat::kHsl:
    return HslText(colour);
  case ColourFormat::kHsv:
    return HsvText(colour);
  case ColourFormat::kOklch:
    return OklchText(colour);
  case ColourFormat::kWords:
    return ColourWords(colour);
  }
  // Reached only by a value that is none of the enumerators.
  return Text();
}

std::vector<ColourFormatRow> ColourFormatRows(platform::Colour colour) {
  std::vector<ColourFormatRow> rows;
  rows.reserve(std::size(kColourFormats));
  for (const ColourFormat format : kColourFormats)
    rows.push_back({format, ColourFormatName(format), ColourFormatText(format, colour)});
  return rows;
}
