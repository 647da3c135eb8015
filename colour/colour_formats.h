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
//   OKLCH  "oklch(59.69% 0.13652 46.07)"  CSS Color 4's OKLCH through its matrices (linear
//          sRGB to XYZ D65 to LMS, cube roots, to OKLab; C = hypot(a, b), H = atan2(b, a)):
//          L in percent with 2 places, C with 5 places, H in degrees with 2 places, from 0 to
//          below 360. Greys (r = g = b) have no hue: "oklch(53.39% 0 none)", CSS's keyword
//          for a powerless component, and a chroma of exactly 0.
//   words  "dark orange"  ColourWords (colour_words.h).
//
// Rounding: every figure is the nearest at its stated places, a half rounding up, taken once
// from the exact value (hex, RGB, HSL and HSV are computed in integers, exactly; OKLCH in
// double precision). A hue that rounds to 360 is written 0.
//
// What a text gives back, measured over all 2^24 colours and held by the tests:
//   - HEX, hex and RGB are the colour itself.
//   - OKLCH converted back (CSS Color 4's inverse) and rounded to 8 bits is the colour itself,
//     for every colour: its places are the fewest that guarantee it (C with 3 places, as many
//     tools print, gives back another colour for one colour in five, up to 7 off a channel).
//   - HSL and HSV at whole units cannot: about 3.7 million texts for 16.7 million colours.
//     Converted back, each channel is within 5 (HSL) and 4 (HSV) of the colour's; a
//     saturation of 0% means a grey only when the chroma rounds away, never a hue change.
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
