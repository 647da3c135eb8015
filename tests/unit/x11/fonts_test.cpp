/*
 * Pins the exact pattern string FontPattern builds from a font's name and height; Make supplies
 * fonts that differ in those two alone.
 */
#include <gtest/gtest.h>

#include "platform/x11/windows/fonts.h"

namespace {

using platform::Font;
using platform::x11::FontPattern;

Font Make(Text name, int height) {
  Font f;
  f.name = std::move(name);
  f.height = height;
  return f;
}

// The sign of the height is dropped, so -11 gives 11 and 13 stays 13; zero falls back to 11.
TEST(FontPattern, WindowsHeightsBecomePixelSizes) {
  EXPECT_EQ(FontPattern(Make(u"Tahoma", -11)), "Tahoma:pixelsize=11:hintstyle=hintfull");
  EXPECT_EQ(FontPattern(Make(u"Tahoma", -9)), "Tahoma:pixelsize=9:hintstyle=hintfull");
  EXPECT_EQ(FontPattern(Make(u"Tahoma", 13)), "Tahoma:pixelsize=13:hintstyle=hintfull");
  EXPECT_EQ(FontPattern(Make(u"Tahoma", 0)), "Tahoma:pixelsize=11:hintstyle=hintfull");
  EXPECT_EQ(FontPattern(Font()), "Tahoma:pixelsize=11:hintstyle=hintfull");
}

TEST(FontPattern, FamilyNamesAreEscaped) {
  EXPECT_EQ(FontPattern(Make(u"Noto Sans", -10)), "Noto Sans:pixelsize=10:hintstyle=hintfull");
  // Hyphen, colon and comma are separators in a Fontconfig pattern, so each gets a backslash.
  EXPECT_EQ(FontPattern(Make(u"A-B:C,D", -10)), "A\\-B\\:C\\,D:pixelsize=10:hintstyle=hintfull");
  EXPECT_EQ(FontPattern(Make(u"Caf\u00E9", -10)), "Caf\xC3\xA9:pixelsize=10:hintstyle=hintfull");
}

} // namespace
