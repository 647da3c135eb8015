/*
 * Checks how a caption's ampersands become shown text plus the positions to underline, and how
 * that result is cut into lines. SplitLines takes what ParseAccelerators returns, so the line
 * tests run both.
 */
#include <gtest/gtest.h>

#include "platform/x11/input/accelerator.h"

#include "platform/x11/windows/text_lines.h"

namespace {

using platform::x11::ParseAccelerators;
using platform::x11::SplitLines;

struct Case {
  Text caption, shown;
  std::vector<std::size_t> underlined;
};

// Pairs are taken from the left: in &&&x the first two give a literal &, the third marks x, at
// index 1 of the shown &x.
const Case kCases[] = {
    {u"&?", u"?", {0}},
    {u"a&&b", u"a&b", {}},
    {u"abc&", u"abc", {}},
    {u"&", u"", {}},
    {u"&&", u"&", {}},
    {u"&&&x", u"&x", {1}},
    {u"&a&b", u"ab", {0, 1}},
    {u"Save &as", u"Save as", {5}},
    {u"x=12, y=34", u"x=12, y=34", {}},
    {u"", u"", {}},
};

TEST(Accelerators, MarkTheNextCharacter) {
  for (const Case &c : kCases) {
    const auto marked = ParseAccelerators(c.caption);
    EXPECT_EQ(marked.shown, c.shown) << platform::ToUtf8(c.caption);
    EXPECT_EQ(marked.underlined, c.underlined) << platform::ToUtf8(c.caption);
  }
}

TEST(TextLines, SplitAtLineBreaksKeepingUnderlines) {
  const auto lines = SplitLines(ParseAccelerators(u"a&b\r\nc&&d&e\nf"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, u"ab");
  EXPECT_EQ(lines[0].underlined, std::vector<std::size_t>{1});
  EXPECT_EQ(lines[1].text, u"c&de");
  // Positions count from the start of their own line: e is index 3 of c&de.
  EXPECT_EQ(lines[1].underlined, std::vector<std::size_t>{3});
  EXPECT_EQ(lines[2].text, u"f");
  EXPECT_TRUE(lines[2].underlined.empty());
}

TEST(TextLines, EmptyTextIsOneEmptyLine) {
  const auto lines = SplitLines(ParseAccelerators(u""));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].text.empty());
  // A break at the very end still opens another line.
  EXPECT_EQ(SplitLines(ParseAccelerators(u"a\n")).size(), 2u);
}

} // namespace
