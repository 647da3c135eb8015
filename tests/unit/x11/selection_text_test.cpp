/*
 * Checks the conversion of UTF-16 text to Latin-1 together with the question whether it fits. Both
 * run over one table, where the text fits just when no character had to be replaced by a question
 * mark.
 */
#include <gtest/gtest.h>

#include "platform/x11/core/selection_text.h"

namespace {

using platform::x11::FitsLatin1;
using platform::x11::ToLatin1;

struct Case {
  Text text;
  std::string latin1;
  bool fits;
};

const Case kCases[] = {
    {u"#C86432", "#C86432", true},
    {u"", "", true},
    {u"caf\u00E9", "caf\xE9", true},
    {u"\u00FF", "\xFF", true},
    {u"5 \u20AC", "5 ?", false},
    {u"a\xD83D\xDE00z", "a?z", false}, // one character, one replacement
    {u"\xD83Dz", "?z", false},         // a lone surrogate
};

// A surrogate pair must be taken as one character, or the emoji would leave two question marks.
TEST(SelectionText, Latin1ForTheStringTarget) {
  for (const Case &c : kCases) {
    EXPECT_EQ(ToLatin1(c.text), c.latin1) << platform::ToUtf8(c.text);
    EXPECT_EQ(FitsLatin1(c.text), c.fits) << platform::ToUtf8(c.text);
  }
}

} // namespace
