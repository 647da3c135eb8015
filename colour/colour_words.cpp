/*
 * Names a colour in English from its 8-bit channels, in integer arithmetic. ColourWords first
 * splits off the greys, which GreyWord names by lightness, then the nearly black colours; the rest
 * get optional modifiers followed by the word from HueWord. HueWord divides by chroma, so it
 * relies on the grey test having removed colours whose chroma is zero.
 */
#include "colour/colour_words.h"

#include <algorithm>

namespace {

// Bands in hundredths, compared as a * 100 < band * scale so nothing is rounded.
bool Below(int value, int scale, int hundredths) {
  return value * 100 < hundredths * scale;
}

const char16_t *GreyWord(int max, int min) {
  const int sum = max + min; // L = sum / 510
  // Tried from dark to light, so each test needs only its upper edge. #808080 sums to 256: 25600
  // is not below 40 * 510 = 20400 but is below 60 * 510 = 30600, hence grey.
  if (Below(sum, 510, 8))
    return u"black";
  if (Below(sum, 510, 20))
    return u"near black";
  if (Below(sum, 510, 40))
    return u"dark grey";
  if (Below(sum, 510, 60))
    return u"grey";
  if (Below(sum, 510, 80))
    return u"light grey";
  if (Below(sum, 510, 95))
    return u"very light grey";
  return u"white";
}

const char16_t *HueWord(int r, int g, int b, int max, int chroma) {
  static constexpr const char16_t *kHues[] = {
      u"red",  u"orange", u"yellow", u"yellow green", u"green",   u"spring green",
      u"cyan", u"azure",  u"blue",   u"violet",       u"magenta", u"rose"};
  // The hue in degrees times chroma, kept whole: 60 * (sector base + difference / chroma).
  int scaled;
  // A red maximum with g below b would give a negative hue, so a full turn is added. When two
  // channels tie for the maximum, either branch gives the same hue.
  if (max == r)
    scaled = 60 * (g - b) + (g < b ? 360 * chroma : 0);
  else if (max == g)
    scaled = 60 * (b - r) + 120 * chroma;
  else
    scaled = 60 * (r - g) + 240 * chroma;
  // Sectors centred on multiples of 30: shift by half a sector, then divide.
  const int sector = (scaled + 15 * chroma) / (30 * chroma) % 12;
  // For #C86432 chroma is 150 and scaled is 3000, so (3000 + 2250) / 4500 gives 1, orange. Hues
  // from 345 degrees up divide to 12, which the remainder turns back into red.
  return kHues[sector];
}

} // namespace

Text ColourWords(platform::Colour colour) {
  const int r = static_cast<int>(colour & 0xFF);
  const int g = static_cast<int>((colour >> 8) & 0xFF);
  const int b = static_cast<int>((colour >> 16) & 0xFF);
  const int max = std::max({r, g, b});
  const int min = std::min({r, g, b});
  const int chroma = max - min;
  if (chroma < 26)
    return GreyWord(max, min);
  if (Below(max, 255, 20))
    return u"near black";

  Text words;
  bool pale = false;
  if (Below(max, 255, 45))
    words = u"very dark ";
  else if (Below(max, 255, 80))
    words = u"dark ";
  else if (!Below(min, 255, 75))
    words = u"pale ", pale = true;
  else if (!Below(min, 255, 40))
    words = u"light ";
  if (!pale && Below(chroma, max, 30))
    words += u"greyish ";
  // Each modifier brings its own trailing space, so a colour without modifiers gets the hue word
  // alone.
  return words + HueWord(r, g, b, max, chroma);
}
