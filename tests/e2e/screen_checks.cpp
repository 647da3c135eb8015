// GoogleTest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include <cstdlib>

#include "screen_checks.h"

#include <cstdio>

#include "colour/colour_text.h"
#include "platform/text.h"

std::string LightnessOf(Rgb c) {
  return platform::ToUtf8(LightnessText(LightnessInt(Lightness(c))));
}

// The first character is skipped unread as the "#". "#C86432" parses to 0xC86432, which splits
// into red 200, green 100 and blue 50.
Rgb ParseHex(const std::string &hex) {
  const unsigned long v = std::strtoul(hex.c_str() + 1, nullptr, 16);
  return MakeRgb(static_cast<int>(v >> 16), static_cast<int>((v >> 8) & 0xFF),
                 static_cast<int>(v & 0xFF));
}

// Rgb keeps red in its low byte and blue in its third, so 0x3264C8 gives "#C86432"; ParseHex goes
// the other way.
std::string HexText(Rgb c) {
  // Seven characters and the closing null fill it exactly.
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", static_cast<unsigned>(c & 0xFF),
                static_cast<unsigned>(c >> 8 & 0xFF), static_cast<unsigned>(c >> 16 & 0xFF));
  return text;
}

const PanelSpot kPanels[3] = {{"Panel1x1", "Label1x1", "Label1x1_HSL", 8},
                              {"Panel5x5", "Label5x5", "Label5x5_HSL", 64},
                              {"Panel20x20", "Label20x20", "Label20x20_HSL", 120}};

namespace {

// What is wrong with the panel on screen, or "".
std::string PanelProblem(XSession &x, Point client, const PanelSpot &spot, Rgb fill, Rgb caption) {
  const Point corner{client.x + spot.left, client.y + 25};
  const Rgb shown = x.Pixel(corner.x + 4, corner.y + 4);
  if (shown != fill)
    return "filled with " + std::to_string(shown) + ", not " + std::to_string(fill);
  int expected = 0, opposite = 0;
  // For a black caption the opposite is white; for any other caption it is black.
  const Rgb other = caption == 0 ? 0xFFFFFF : 0;
  // 35 rows by 44 columns, kept inside the 50 x 41 panel so that its edges are not counted.
  for (int y = corner.y + 3; y < corner.y + 38; ++y)
    for (int xx = corner.x + 3; xx < corner.x + 47; ++xx) {
      const Rgb c = x.Pixel(xx, y);
      expected += c == caption;
      opposite += c == other;
    }
  if (fill != caption && expected == 0)
    return "caption is not drawn in its colour";
  // Skipped when the fill itself is the opposite colour: the background alone would then make the
  // count non-zero.
  if (fill != other && opposite != 0)
    return "caption in the wrong colour (" + std::to_string(opposite) + " pixels)";
  return "";
}

} // namespace

void ExpectPanel(XSession &x, Point client, const PanelSpot &spot, Rgb fill, Rgb caption) {
  EXPECT_EQ(PanelProblem(x, client, spot, fill, caption), "") << spot.panel;
}

bool PanelsShowTexts(XSession &x, Point client, const std::map<std::string, std::string> &texts) {
  for (const PanelSpot &spot : kPanels) {
    const auto hex = texts.find(spot.hex);
    // A missing hex text fails here, before the iterator is dereferenced for the pixel test.
    if (hex == texts.end() ||
        x.Pixel(client.x + spot.left + 4, client.y + 25 + 4) != ParseHex(hex->second))
      return false;
  }
  return true;
}
