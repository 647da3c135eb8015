/*
 * Checks how the bytes a key press delivers become UTF-16 units, read as UTF-8 or as Latin-1, and
 * which keysyms count as no character. The UTF-8 pairs sit in one table walked by one loop; the
 * other tests state theirs inline.
 */
#include <gtest/gtest.h>

#include "platform/x11/input/key_text.h"

#include <X11/keysym.h>

namespace {

using platform::x11::KeysymIsNotCharacter;
using platform::x11::KeyUnitsFromLatin1;
using platform::x11::KeyUnitsFromUtf8;

struct Case {
  const char *what;
  std::string bytes;
  Text units;
};

const Case kUtf8[] = {
    {"space", " ", u" "},
    {"ASCII letter", "a", u"a"},
    {"two characters from one key", "ab", u"ab"},
    {"e acute", "\xC3\xA9", u"\u00E9"},
    {"euro sign", "\xE2\x82\xAC", u"\u20AC"},
    {"outside the BMP: two surrogates", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
    {"return", "\r", u"\r"},
    {"nothing", "", u""},
    {"a broken sequence", "\xFF", u"\uFFFD"},
};

TEST(KeyText, Utf8FromTheInputMethod) {
  for (const Case &c : kUtf8)
    EXPECT_EQ(KeyUnitsFromUtf8(c.bytes), c.units) << c.what;
}

// Each Latin-1 byte becomes the unit of the same number, so 0xE9 alone gives U+00E9, while UTF-8
// needs C3 A9 for it.
TEST(KeyText, Latin1WithoutAnInputMethod) {
  EXPECT_EQ(KeyUnitsFromLatin1("a "), u"a ");
  EXPECT_EQ(KeyUnitsFromLatin1("\xE9\xFF"), u"\u00E9\u00FF");
  EXPECT_EQ(KeyUnitsFromLatin1(""), u"");
}

// Both Delete keysyms are refused, but Return, BackSpace and Escape still pass as characters.
TEST(KeyText, DeleteIsNotACharacter) {
  EXPECT_TRUE(KeysymIsNotCharacter(XK_Delete));
  EXPECT_TRUE(KeysymIsNotCharacter(XK_KP_Delete));
  for (const unsigned long keysym : {XK_space, XK_a, XK_Return, XK_BackSpace, XK_Escape})
    EXPECT_FALSE(KeysymIsNotCharacter(keysym)) << keysym;
}

} // namespace
