#include "platform/os.h"

namespace platform {

namespace {

// Lower case for the letters of Latin-1, Latin Extended-A, Greek and Cyrillic; anything else
// unchanged.
char16_t LowerCase(char16_t c) {
  const auto plus = [c](int offset) { return static_cast<char16_t>(c + offset); };
  if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
    return plus(0x20);
  if (c == 0x130) // capital I with dot: plain i
    return u'i';
  if (c == 0x178)
    return 0xFF;
  // Latin Extended-A pairs capital and small letters, the capital first.
  if (c >= 0x100 && c <= 0x137 && c % 2 == 0)
    return plus(1);
  if (c >= 0x139 && c <= 0x148 && c % 2 == 1)
    return plus(1);
  if (c >= 0x14A && c <= 0x177 && c % 2 == 0)
    return plus(1);
  if (c >= 0x179 && c <= 0x17E && c % 2 == 1)
    return plus(1);
  if ((c >= 0x391 && c <= 0x3A9 && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
    return plus(0x20);
  if (c >= 0x400 && c <= 0x40F)
    return plus(0x50);
  return c;
}

} // namespace

Text LowerCase(Text text) {
  for (char16_t &c : text)
    c = LowerCase(c);
  return text;
}

bool IsPathSeparator(char16_t c) {
  return c == u'/';
}

} // namespace platform
