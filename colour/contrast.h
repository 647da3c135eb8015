#pragma once
// Contrast between two colours as WCAG 2.2 defines it.
//
//   Relative luminance L = 0.2126 R + 0.7152 G + 0.0722 B of the linear channels
//   (linear_rgb.h: the 0.04045 threshold); ratio = (L1 + 0.05) / (L2 + 0.05), L1 the lighter,
//   from 1 (the same luminance) to 21 (black on white).
//
//   Verdicts, each from the exact ratio (never from the shown text):
//     normal text AA >= 4.5, AAA >= 7; large text AA >= 3, AAA >= 4.5; non-text >= 3.
//
//   The ratio's text has two decimals, truncated: it never shows more than the ratio, so a
//   failing ratio never reads as a passing one (4.4999 is "4.49"), and it reads 3.00, 4.50 or
//   7.00 or more exactly when the verdict at that level passes.
//
// The luminance is kept as S = 2126 R + 7152 G + 722 B (L times 10^4), so white and black give
// 10000 and 0 exactly and the ratio (S1 + 500) / (S2 + 500) is compared by products, not read
// from a quotient: black on white is exactly 21.
#include <string_view>
#include <vector>

#include "platform/screen.h"
#include "platform/text.h"

// 0 for black, 1 for white.
double RelativeLuminance(platform::Colour colour);

struct Contrast {
  double ratio = 1; // the quotient, to sort or plot by; the verdicts and the text use products
  Text ratioText;   // "3.84"
  bool normalAA = false, normalAAA = false;
  bool largeAA = false, largeAAA = false;
  bool nonText = false;
};

// Symmetric: the order of the two colours does not matter.
Contrast ContrastBetween(platform::Colour a, platform::Colour b);

// The verdicts in words, one of four:
//   >= 7   "AAA for all text"
//   >= 4.5 "AA for all text, AAA for large text"
//   >= 3   "AA for large text only"
//   < 3    "fails for all text and non-text"
// Non-text contrast passes exactly where large text passes AA (both 3), so only the last names it.
Text ContrastVerdictText(const Contrast &contrast);

// "against white: 3.84 to 1, AA for large text only": what a screen reader reads whole.
Text ContrastSentence(std::u16string_view against, const Contrast &contrast);

struct ContrastLine {
  Text against; // "white", "black", or the reference's hex text "#C86432"
  Contrast contrast;
  Text sentence;
};
// The colour against white, against black and against the reference, in that order.
std::vector<ContrastLine> ContrastLines(platform::Colour colour, platform::Colour reference);
