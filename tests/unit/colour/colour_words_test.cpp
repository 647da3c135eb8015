/*
 * Pins the words for a colour at the edges where they change. Each test lists colours as hex
 * numbers beside the expected words, and ExpectWords runs the list through FromHex and
 * ColourWords, naming the failing colour by its hex text. Neighbouring rows often differ by a
 * single channel step, so a limit that shifts slightly or turns from inclusive to exclusive fails
 * a row.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>

#include "colour/colour_words.h"
#include "platform/text.h"

namespace {

struct Row {
  unsigned rgb; // 0xRRGGBB, as the hex text reads
  const char *words;
};

platform::Colour FromHex(unsigned rgb) {
  // Green and blue are passed with the higher channels still above them, so this relies on Rgb
  // keeping the low eight bits of each argument.
  return platform::Rgb(rgb >> 16, rgb >> 8, rgb);
}

void ExpectWords(const Row *begin, const Row *end) {
  for (const Row *row = begin; row != end; ++row) {
    // Room for the hash sign, six digits and the terminating zero.
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%06X", row->rgb);
    EXPECT_EQ(platform::ToUtf8(ColourWords(FromHex(row->rgb))), row->words) << hex;
  }
}

// For example 0x666666 has 204 / 510 = 0.4 and is grey, while 0x666565 has 203 / 510 and stays
// dark grey.
TEST(ColourWords, GreysFromBlackToWhiteAndTheirEdges) {
  // L = (max + min) / 510; each edge with the grey just below it.
  const Row rows[] = {
      {0x000000, "black"},
      {0x141414, "black"},      // sum 40
      {0x151414, "near black"}, // sum 41
      {0x333332, "near black"},
      {0x333333, "dark grey"}, // L 0.2
      {0x666565, "dark grey"},
      {0x666666, "grey"}, // L 0.4
      {0x808080, "grey"}, //
      {0x999898, "grey"},
      {0x999999, "light grey"}, // L 0.6
      {0xCCCBCB, "light grey"},
      {0xCCCCCC, "very light grey"}, // L 0.8
      {0xF2F2F2, "very light grey"},
      {0xF3F2F2, "white"}, // sum 484 | 485
      {0xFFFFFF, "white"},
      // Chroma 25 is still grey, 26 is a colour.
      {0x644B4B, "dark grey"},
      {0x644A4A, "very dark greyish red"},
  };
  ExpectWords(std::begin(rows), std::end(rows));
}

TEST(ColourWords, PrimariesSecondariesAndExamples) {
  const Row rows[] = {
      {0xFF0000, "red"},         {0x00FF00, "green"},        {0x0000FF, "blue"},
      {0xFFFF00, "yellow"},      {0x00FFFF, "cyan"},         {0xFF00FF, "magenta"},
      {0xFF8000, "orange"},      {0x80FF00, "yellow green"}, {0x00FF80, "spring green"},
      {0x0080FF, "azure"},       {0x8000FF, "violet"},       {0xFF0080, "rose"},
      {0xC86432, "dark orange"}, {0xFF8080, "light red"},    {0xC0A0A0, "dark greyish red"},
      {0x800000, "dark red"},    {0x000080, "dark blue"},    {0xFFC0CB, "pale red"},
  };
  ExpectWords(std::begin(rows), std::end(rows));
}

// Red is the sector that spans zero, from 345 up to 15 degrees. 0xF0003C lies 60 steps below 360,
// at exactly 345, and is red; one more step of blue gives 344.75 and rose.
TEST(ColourWords, HueSectorEdgesBelongToTheSectorAbove) {
  // max 240, min 0: the hue moves a quarter degree per step, so 60 steps are 15 degrees.
  const Row rows[] = {
      {0xF03B00, "red"},          {0xF03C00, "orange"},       // 15
      {0xF0B300, "orange"},       {0xF0B400, "yellow"},       // 45
      {0xB5F000, "yellow"},       {0xB4F000, "yellow green"}, // 75
      {0x3DF000, "yellow green"}, {0x3CF000, "green"},        // 105
      {0x00F03B, "green"},        {0x00F03C, "spring green"}, // 135
      {0x00F0B3, "spring green"}, {0x00F0B4, "cyan"},         // 165
      {0x00B5F0, "cyan"},         {0x00B4F0, "azure"},        // 195
      {0x003DF0, "azure"},        {0x003CF0, "blue"},         // 225
      {0x3B00F0, "blue"},         {0x3C00F0, "violet"},       // 255
      {0xB300F0, "violet"},       {0xB400F0, "magenta"},      // 285
      {0xF000B5, "magenta"},      {0xF000B4, "rose"},         // 315
      {0xF0003D, "rose"},         {0xF0003C, "red"},          // 345
  };
  ExpectWords(std::begin(rows), std::end(rows));
}

// Here v is max / 255, w is min / 255 and s is chroma / max. Dark goes before light: 0xC88D8D has
// a minimum above 102 but a maximum below 204, so it is dark. Pale drops the greyish: 0xFFC0C0 has
// s of about 0.25 and is still just pale red.
TEST(ColourWords, LightnessAndGreyishEdges) {
  const Row rows[] = {
      {0x320000, "near black"},
      {0x330000, "very dark red"}, // v 0.2: max 51
      {0x720000, "very dark red"},
      {0x730000, "dark red"}, // v 0.45: max 114.75
      {0xCB0000, "dark red"},
      {0xCC0000, "red"}, // v 0.8: max 204
      {0xFF6565, "red"},
      {0xFF6666, "light red"}, // w 0.4: min 102
      {0xFFBFBF, "light greyish red"},
      {0xFFC0C0, "pale red"}, // w 0.75: min 191.25
      {0xC88D8D, "dark greyish red"},
      {0xC88C8C, "dark red"}, // s 0.3: chroma 60 of 200
      {0xFFB3B3, "light greyish red"},
      {0xFFB2B2, "light red"}, // s 0.3: chroma 76.5 of 255
  };
  ExpectWords(std::begin(rows), std::end(rows));
}

} // namespace
