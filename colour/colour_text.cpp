/*
 * Turns a sampled colour into the text and numbers shown for it. Red, Green and Blue unpack a
 * colour whose red sits in the lowest byte, and the other functions build on them. Lightness
 * yields the fraction that LightnessInt scales to the whole number LightnessText and CaptionColour
 * take.
 */
#include "colour/colour_text.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

std::int32_t Red(platform::Colour c) {
  return static_cast<std::int32_t>(c & 0xFF);
}
std::int32_t Green(platform::Colour c) {
  return static_cast<std::int32_t>((c >> 8) & 0xFF);
}
std::int32_t Blue(platform::Colour c) {
  return static_cast<std::int32_t>((c >> 16) & 0xFF);
}

} // namespace

Text ColourHexText(platform::Colour colour) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  Text text = u"#";
  for (const std::int32_t channel : {Red(colour), Green(colour), Blue(colour)}) {
    // High nibble first: a channel of 200 (0xC8) gives C, then 8, and one below 16 keeps its
    // leading zero.
    text += kDigits[channel >> 4];
    text += kDigits[channel & 0xF];
  }
  return text;
}

float Lightness(platform::Colour colour) {
  // Each step rounds to single precision exactly where the platform's conversion does;
  // a plain (max + min) / 2 disagrees on thousands of colours.
  const float r = static_cast<float>(Red(colour) / 255.0);
  const float g = static_cast<float>(Green(colour) / 255.0);
  const float b = static_cast<float>(Blue(colour) / 255.0);
  const float mx = std::max({r, g, b});
  const float mn = std::min({r, g, b});
  return static_cast<float>((static_cast<double>(mx) + static_cast<double>(mn)) / 2.0);
}

std::int32_t LightnessInt(float lum) {
  // nearbyint follows the current rounding mode, by default ties to even: 0.5 becomes 127.5 and
  // then 128.
  return static_cast<std::int32_t>(std::nearbyint(static_cast<double>(lum) * 255.0));
}

Text LightnessText(std::int32_t iLum) {
  const std::string digits = std::to_string(iLum);
  return u"L:" + Text(digits.begin(), digits.end());
}

platform::Colour CaptionColour(Sample sample, platform::Colour colour, std::int32_t iLum) {
  // Both limits are strict: a lightness of exactly 100, or a channel sum of exactly 200, still
  // gets white.
  const bool black =
      sample == Sample::k1x1 ? iLum > 100 : Red(colour) + Green(colour) + Blue(colour) > 200;
  return black ? platform::kBlack : platform::kWhite;
}
