#pragma once
// The colour in the formats users paste, each its own text. docs/COLOUR-FORMATS.md says the
// same for users; this is the one definition.
//
// From the 8-bit channels r, g, b: max, min, chroma c = max - min.
//
//   HEX    "#C86432"  two uppercase hex digits a channel, as the main window's panels show.
//   hex    "#c86432"  the same in lowercase.
//   RGB    "rgb(200, 100, 50)"  the channels, exact.
//   HSL    "hsl(20, 60%, 49%)"  CSS Color 4's HSL: hue h in whole degrees, saturation and
//          lightness in whole percent, where
//            h = 60 * ((g - b) / c mod 6) if max = r, 60 * ((b - r) / c + 2) if max = g,
//                60 * ((r - g) / c + 4) if max = b;
//            l = (max + min) / 510;  s = c / (255 - |max + min - 255|).
//   HSV    "hsv(20, 75%, 78%)"  the same hue; s = c / max, v = max / 255.
//          Greys (c = 0) have hue 0 and saturation 0 in both, as CSS tools print them.
//   OKLCH  "oklch(61.38% 0.14226 45.08)"  CSS Color 4's OKLCH through its matrices (linear
//          sRGB to XYZ D65 to LMS, cube roots, to OKLab; C = hypot(a, b), H = atan2(b, a)):
//          L in percent with 2 places, C with 5 places, H in degrees with 2 places, from 0 to
//          below 360. Greys (r = g = b) have no hue: #808080 "oklch(59.99% 0 none)", CSS's keyword
//          for a powerless component, and a chroma of exactly 0.
//   words  "dark orange"  ColourWords (colour_words.h).
//
// Rounding: every figure is the nearest at its stated places, a half rounding up, taken once
// from the exact value. HEX to HSV are computed in integers, exactly; OKLCH in double precision,
// where no colour's figure lies within 4e-9 of its last place of a half (#50D339's L is the
// nearest), so the arithmetic's error never decides a rounding. A hue that rounds to 360 is 0.
//
// What a text gives back, converted back by CSS Color 4 and rounded to 8 bits, over all 2^24
// colours (the tests hold it):
//   - HEX, hex and RGB: the colour itself.
//   - OKLCH: the colour itself. Its places are the fewest that do: one fewer in any figure
//     does not (C with 3 places, as many tools print, misses one colour in five, by up to 7).
//   - HSL and HSV at whole units cannot (at most 3.7 million texts for 16.8 million colours):
//     each channel comes back within 5 (HSL) and 3 (HSV).
#include <vector>

#include "platform/screen.h"
#include "platform/text.h"

enum class ColourFormat { kHexUpper, kHexLower, kRgb, kHsl, kHsv, kOklch, kWords };

inline constexpr ColourFormat kColourFormats[] = {
    ColourFormat::kHexUpper, ColourFormat::kHexLower, ColourFormat::kRgb,  ColourFormat::kHsl,
    ColourFormat::kHsv,      ColourFormat::kOklch,    ColourFormat::kWords};

// The figures as whole numbers of their stated units.
struct HslFigures {
  int hue;                   // degrees, 0..359
  int saturation, lightness; // percent, 0..100
};
struct HsvFigures {
  int hue;               // degrees, 0..359
  int saturation, value; // percent, 0..100
};
struct OklchFigures {
  int lightness; // hundredths of a percent, 0..10000
  int chroma;    // hundred-thousandths
  int hue;       // hundredths of a degree, 0..35999; -1 for a grey's "none"
};

HslFigures HslOf(platform::Colour colour);
HsvFigures HsvOf(platform::Colour colour);
OklchFigures OklchOf(platform::Colour colour);

// A row's short name: "HEX", "hex", "RGB", "HSL", "HSV", "OKLCH", "words".
const char16_t *ColourFormatName(ColourFormat format);
Text ColourFormatText(ColourFormat format, platform::Colour colour);

struct ColourFormatRow {
  ColourFormat format;
  const char16_t *name;
  Text text;
};
// Every format in the order of kColourFormats: what a details view lists and copies.
std::vector<ColourFormatRow> ColourFormatRows(platform::Colour colour);
