// Prints the details rows of many colours, one colour a line, for check_colours.mjs to hold
// against independent colour libraries. Tab-separated:
//   RRGGBB, the seven format texts, then for white, black and a reference colour: its name,
//   the ratio text, the five verdicts as 0/1 (normal AA, AAA, large AA, AAA, non-text) and
//   the sentence.
// The colours: every colour of a 16-level grid (0x00, 0x11, ... 0xFF a channel), then
// `random` more from a fixed sequence; each colour's reference is the one before it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "colour/colour_formats.h"
#include "colour/contrast.h"
#include "platform/text.h"

namespace {

// Appends a tab and the field (appending, not "\t" + text: GCC 12 warns there wrongly).
void Field(std::string &line, const std::string &field) {
  line += '\t';
  line += field;
}

void PrintColour(unsigned rgb, unsigned reference) {
  const platform::Colour colour = platform::Rgb(rgb >> 16, rgb >> 8, rgb);
  char hex[8];
  std::snprintf(hex, sizeof hex, "%06X", rgb);
  std::string line = hex;
  for (const ColourFormatRow &row : ColourFormatRows(colour))
    Field(line, platform::ToUtf8(row.text));
  const platform::Colour ref = platform::Rgb(reference >> 16, reference >> 8, reference);
  for (const ContrastLine &contrast : ContrastLines(colour, ref)) {
    const Contrast &c = contrast.contrast;
    Field(line, platform::ToUtf8(contrast.against));
    Field(line, platform::ToUtf8(c.ratioText));
    std::string verdicts;
    for (const bool verdict : {c.normalAA, c.normalAAA, c.largeAA, c.largeAAA, c.nonText})
      verdicts += verdict ? '1' : '0';
    Field(line, verdicts);
    Field(line, platform::ToUtf8(contrast.sentence));
  }
  std::puts(line.c_str());
}

} // namespace

int main(int argc, char **argv) {
  const long random = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 20000;
  std::vector<unsigned> colours;
  for (unsigned r = 0; r < 16; ++r)
    for (unsigned g = 0; g < 16; ++g)
      for (unsigned b = 0; b < 16; ++b)
        colours.push_back(r * 0x110000 + g * 0x1100 + b * 0x11);
  unsigned state = 2027;
  for (long i = 0; i < random; ++i) {
    state = state * 1664525u + 1013904223u;
    colours.push_back(state >> 8);
  }
  unsigned previous = 0xC86432;
  for (const unsigned rgb : colours) {
    PrintColour(rgb, previous);
    previous = rgb;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
