/*
 * Checks the window title derived from a program's path against a table of UTF-16 paths and the
 * exact titles expected.
 */
#include <gtest/gtest.h>

#include "platform/title.h"

namespace {

using platform::TitleFromModulePath;

struct Case {
  Text path, title;
};

// Only the last path component counts: the dot in "/home/a.b/PROGRAM" cuts nothing. The first
// letter keeps its case, so "mSwatchet" gives "mswatchet", not "Mswatchet".
const Case kCases[] = {
    {u"/usr/bin/mSwatchet", u"mswatchet"},
    {u"/opt/tools/mSwatchet.exe", u"mswatchet"},
    {u"mSwatchet.tar.gz", u"mswatchet"},
    {u"/home/a.b/PROGRAM", u"Program"},
    {u"/x/.hidden", u""},
    {u"/x/", u""},
    {u"/x/m", u"m"},
    {u"/x/mSwatchet (deleted)", u"mswatchet"},
    {u"/x/\u00C0\u00C9\u00CE\u00D7", u"\u00C0\u00E9\u00EE\u00D7"}, // the times sign stays
    {u"/x/\u0394\u039F\u039C", u"\u0394\u03BF\u03BC"},             // Greek
    {u"/x/\u0414\u041E\u041C\u0401", u"\u0414\u043E\u043C\u0451"}, // Cyrillic
    {u"/x/A\u0130\u0141\u0178", u"Ai\u0142\u00FF"},                // Latin Extended-A
};

TEST(DefaultTitle, CutsAtTheFirstDotAndLowersAllButTheFirst) {
  for (const Case &c : kCases)
    EXPECT_EQ(TitleFromModulePath(c.path), c.title) << platform::ToUtf8(c.path);
}

} // namespace
