/*
 * Measures the contrast of two colours and words the result. ContrastBetween scales both
 * luminances, orders them into a Ratio, and takes the verdicts and the two-decimal text from it.
 * ContrastLines runs this against white, black and a reference, and ContrastSentence joins the
 * name, ratio and verdict for reading aloud.
 */
#include "colour/contrast.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "colour/colour_text.h"
#include "colour/linear_rgb.h"

namespace {

// Relative luminance times 10^4.
double ScaledLuminance(platform::Colour colour) {
  // The weights are whole numbers that add up to 10000, so white comes out exact.
  return 2126 * LinearChannel(static_cast<int>(colour & 0xFF)) +
         7152 * LinearChannel(static_cast<int>((colour >> 8) & 0xFF)) +
         722 * LinearChannel(static_cast<int>((colour >> 16) & 0xFF));
}

// The ratio (lighter + 500) / (darker + 500), asked only "is it at least n / 100?". Every
// verdict and the shown text go through AtLeast, so they cannot disagree with each other.
struct Ratio {
  // The 500 is the formula's 0.05 at this scale. It also keeps darker above 0, so the quotient is
  // defined for black.
  double lighter, darker; // scaled luminance + 500
  // White and black give 10500 and 500: 2100 * 500 equals 100 * 10500, so 21.00 passes and 21.01
  // does not.
  bool AtLeast(int hundredths) const { return hundredths * darker <= 100 * lighter; }
};

// The largest n with ratio >= n / 100.
int TruncatedHundredths(const Ratio &ratio) {
  // The quotient is just a first guess. Division may round it across a whole number, so the loops
  // step it down or up until AtLeast agrees.
  int n = static_cast<int>(std::floor(100 * ratio.lighter / ratio.darker));
  while (!ratio.AtLeast(n))
    --n;
  while (ratio.AtLeast(n + 1))
    ++n;
  return n;
}

} // namespace

double RelativeLuminance(platform::Colour colour) {
  return ScaledLuminance(colour) / 10000;
}

Contrast ContrastBetween(platform::Colour a, platform::Colour b) {
  const double la = ScaledLuminance(a) + 500, lb = ScaledLuminance(b) + 500;
  const Ratio ratio{std::max(la, lb), std::min(la, lb)};
  const int hundredths = TruncatedHundredths(ratio);
  // lighter >= darker makes this at least 100, so there are three digits or more for the substr
  // below. Taking the last two keeps a zero: 305 gives "3.05".
  const std::string digits = std::to_string(hundredths);

  Contrast contrast;
  contrast.ratio = ratio.lighter / ratio.darker;
  const std::string text =
      std::to_string(hundredths / 100) + "." + digits.substr(digits.size() - 2);
  contrast.ratioText.assign(text.begin(), text.end());
  contrast.normalAA = ratio.AtLeast(450);
  contrast.normalAAA = ratio.AtLeast(700);
  contrast.largeAA = ratio.AtLeast(300);
  contrast.largeAAA = ratio.AtLeast(450);
  contrast.nonText = ratio.AtLeast(300);
  return contrast;
}

Text ContrastVerdictText(const Contrast &contrast) {
  // The strictest level is asked first, because a ratio that passes it passes the lower ones as
  // well.
  if (contrast.normalAAA)
    return u"AAA for all text";
  if (contrast.normalAA)
    return u"AA for all text, AAA for large text";
  if (contrast.largeAA)
    return u"AA for large text only";
  return u"fails for all text and non-text";
}

Text ContrastSentence(std::u16string_view against, const Contrast &contrast) {
  return u"against " + Text(against) + u": " + contrast.ratioText + u" to 1, " +
         ContrastVerdictText(contrast);
}

std::vector<ContrastLine> ContrastLines(platform::Colour colour, platform::Colour reference) {
  std::vector<ContrastLine> lines;
  // A reference that is itself white or black still gets its own line, under its hex text.
  const std::pair<Text, platform::Colour> others[] = {{u"white", platform::kWhite},
                                                      {u"black", platform::kBlack},
                                                      {ColourHexText(reference), reference}};
  for (const auto &[name, other] : others) {
    const Contrast contrast = ContrastBetween(colour, other);
    lines.push_back({name, contrast, ContrastSentence(name, contrast)});
  }
  return lines;
}
