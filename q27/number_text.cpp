/*
 * Converts integers to decimal Text through std::to_string and pads or cuts texts to a fixed
 * width.
 */
#include "q27/number_text.h"

#include <string>

namespace {

// Widens char by char, which is right only for ASCII; to_string on integers yields just digits and
// a minus sign.
Text Ascii(const std::string &s) {
  return Text(s.begin(), s.end());
}

} // namespace

Text FixCStrR(const Text &S, std::int32_t l, char16_t c) {
  // Tested before the cast below, which would turn a negative width into a huge one.
  if (l <= 0)
    return Text();
  const auto width = static_cast<std::size_t>(l);
  if (S.size() > width)
    return S.substr(0, width);
  // The subtraction cannot wrap, since longer texts have already returned. "5" at width 2 with '0'
  // gives "05".
  return Text(width - S.size(), c) + S;
}

Text FixStrR(const Text &S, std::int32_t l) {
  return FixCStrR(S, l, u' ');
}

Text StrdB(std::uint8_t B) {
  return Ascii(std::to_string(B));
}

Text StrdW(std::uint16_t W) {
  return Ascii(std::to_string(W));
}

Text StrdI(std::int32_t I, bool addsign) {
  // Zero counts as positive and gives "+0"; negative values bring their own sign from to_string.
  Text text = addsign && I >= 0 ? u"+" : u"";
  text += Ascii(std::to_string(I));
  return text;
}

Text StrdI64(std::int64_t I) {
  return Ascii(std::to_string(I));
}
