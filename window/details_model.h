#pragma once
// What the details window shows, worked out from what the main window's tick found: the
// chosen square's colour in every format, its contrast lines, and the 21 x 21 square
// magnified. Pure: the form only puts these texts and pictures on its controls.
#include <optional>
#include <vector>

#include "colour/colour_text.h"
#include "platform/gui.h"

// What the main window holds at a moment: nothing sampled yet, or the last tick's results.
struct DetailsInput {
  bool sampled = false; // false before the first tick
  platform::Point pointer;
  Sample chosen = Sample::k1x1;
  platform::Colour colour = 0; // the chosen square's average
  // The 21 x 21 square the tick averaged for its 20x20 panel, row by row; empty before the
  // first tick.
  std::vector<platform::Colour> square;
  std::optional<platform::Colour> reference; // set by the user; none at first
};

inline constexpr int kMagnifiedSide = 21; // the 20x20 panel's square
inline constexpr int kMagnifierZoom = 8;

struct DetailsRow {
  Text name;       // "HEX", "hsl"...: the label beside the row
  Text text;       // what the row shows and a click copies
  Text accessible; // what a screen reader calls the row's button: "HSL: hsl(20, 60%, 49%)"
};

struct DetailsTexts {
  Text chosen;                  // "1x1 at x=500, y=300"
  std::vector<DetailsRow> rows; // one per colour format, in kColourFormats' order
  std::vector<Text> contrast;   // against white, against black, against the reference
  Text reference;               // the reference's hex text, or "none"
  Text magnifier;               // "21 x 21 square around x=500, y=300, magnified 8 times"
};

DetailsTexts DetailsTextsOf(const DetailsInput &input);

// The square at kMagnifierZoom with a grid, the 5 x 5 and the 1 x 1 in its middle outlined;
// side 0 (nothing shown) before the first tick.
platform::MagnifiedView MagnifiedViewOf(const DetailsInput &input);

// "1x1", "5x5", "20x20": the panels' captions.
Text SampleName(Sample sample);
