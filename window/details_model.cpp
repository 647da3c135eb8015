/*
 * Turns one snapshot of the main window's state into the details window's texts and magnifier
 * picture. Both conversions depend only on their input and branch on whether anything has been
 * sampled: without a sample the texts are placeholders and the picture stays empty. The form
 * indexes the resulting lists by position, so both branches must fill them in the same order and
 * number.
 */
#include "window/details_model.h"

#include "colour/colour_formats.h"
#include "colour/contrast.h"
#include "q27/number_text.h"

using namespace platform;

namespace {

Text Place(const Point &p) {
  return u"x=" + StrdI(p.x, false) + u", y=" + StrdI(p.y, false);
}

} // namespace

// A value outside the three enumerators gives an empty text.
Text SampleName(Sample sample) {
  switch (sample) {
  case Sample::k1x1:
    return u"1x1";
  case Sample::k5x5:
    return u"5x5";
  case Sample::k20x20:
    return u"20x20";
  }
  return u"";
}

DetailsTexts DetailsTextsOf(const DetailsInput &input) {
  DetailsTexts texts;
  const Text reference = input.reference ? ColourHexText(*input.reference) : Text(u"none");
  texts.reference = reference;
  if (!input.sampled) {
    texts.chosen = SampleName(input.chosen) + u": no sample yet";
    // One row per format here as well, so the form finds every index it reads and screen readers
    // hear each format's name.
    for (const ColourFormat format : kColourFormats) {
      const Text name = ColourFormatName(format);
      texts.rows.push_back({name, u"-", name + u": no sample yet"});
    }
    texts.contrast = {u"against white: no sample yet", u"against black: no sample yet",
                      u"against the reference: no sample yet"};
    texts.magnifier = u"21 x 21 square: no sample yet";
    return texts;
  }
  texts.chosen = SampleName(input.chosen) + u" at " + Place(input.pointer);
  for (const ColourFormatRow &row : ColourFormatRows(input.colour))
    texts.rows.push_back({row.name, row.text, Text(row.name) + u": " + row.text});
  // The reference line waits for a reference: against a made-up one it would mislead.
  const std::vector<ContrastLine> lines =
      ContrastLines(input.colour, input.reference.value_or(kWhite));
  // Without a reference, white was passed only to fill the argument; the third sentence made from
  // it is dropped for the fixed text.
  texts.contrast = {lines[0].sentence, lines[1].sentence,
                    input.reference ? lines[2].sentence
                                    : Text(u"against the reference: none set (R sets it)")};
  texts.magnifier = u"21 x 21 square around " + Place(input.pointer) + u", magnified " +
                    StrdI(kMagnifierZoom, false) + u" times";
  return texts;
}

MagnifiedView MagnifiedViewOf(const DetailsInput &input) {
  MagnifiedView view;
  view.zoom = kMagnifierZoom;
  view.grid = true;
  // The picture needs exactly 21 * 21 = 441 pixels; with any other count, including an empty
  // capture, the view goes back without side or pixels.
  if (!input.sampled ||
      input.square.size() != static_cast<std::size_t>(kMagnifiedSide) * kMagnifiedSide)
    return view;
  view.side = kMagnifiedSide;
  view.pixels = input.square;
  constexpr int middle = kMagnifiedSide / 2;
  // Each outline is left, top and side. With middle = 10, the first starts at 8 and covers cells 8
  // to 12, and the second is cell 10 alone, so both share the centre pixel.
  view.outlines = {{middle - 2, middle - 2, 5}, {middle, middle, 1}};
  return view;
}
