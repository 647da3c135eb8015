/*
 * Checks padding and cutting to a fixed width, and decimal texts at the limits of the integer
 * types.
 */
#include <gtest/gtest.h>

#include <climits>

#include "q27/number_text.h"

namespace {

TEST(NumberText, FixedWidth) {
  EXPECT_EQ(FixCStrR(u"7", 2, u'0'), u"07");
  EXPECT_EQ(FixCStrR(u"", 3, u'0'), u"000");
  EXPECT_EQ(FixCStrR(u"123", 2, u'0'), u"12"); // a long text keeps its left end
  EXPECT_EQ(FixCStrR(u"12", 2, u'0'), u"12");
  // FixStrR pads on the left with spaces, where FixCStrR takes the fill character as an argument.
  EXPECT_EQ(FixStrR(u"99", 4), u"  99");
  EXPECT_EQ(FixStrR(u"2014", 4), u"2014");
  // A width of zero or less gives an empty text, even for INT_MIN, whose negation would overflow.
  for (int width : {0, -1, INT_MIN}) {
    EXPECT_EQ(FixCStrR(u"abc", width, u'0'), u"") << width;
    EXPECT_EQ(FixStrR(u"", width), u"") << width;
  }
  // Widths count UTF-16 units: a surrogate pair fills two.
  EXPECT_EQ(FixCStrR(u"\U0001F600", 3, u'\u00B7'), u"\u00B7\U0001F600");
}

TEST(NumberText, Decimal) {
  EXPECT_EQ(StrdB(0), u"0");
  EXPECT_EQ(StrdB(255), u"255");
  EXPECT_EQ(StrdW(65535), u"65535");
  EXPECT_EQ(StrdI(0, true), u"+0");
  EXPECT_EQ(StrdI(15, true), u"+15");
  EXPECT_EQ(StrdI(15, false), u"15");
  EXPECT_EQ(StrdI(-7, true), u"-7");
  EXPECT_EQ(StrdI(INT32_MIN, false), u"-2147483648");
  EXPECT_EQ(StrdI(INT32_MAX, true), u"+2147483647");
  // 2^32 + 5, which a cut to 32 bits would turn into 5.
  EXPECT_EQ(StrdI64(4294967301LL), u"4294967301");
}

} // namespace
