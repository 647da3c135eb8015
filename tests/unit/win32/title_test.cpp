#include <gtest/gtest.h>

#include "platform/title.h"

namespace {

TEST(DefaultTitle, FileNameCutAtItsFirstDotAndLowered) {
  const struct {
    const char16_t *path, *title;
  } cases[] = {
      {u"C:\\Program Files\\mSwatchet\\mSwatchet.exe", u"mswatchet"},
      {u"Z:/work/build/MSWATCHET.EXE", u"Mswatchet"}, // the first character keeps its case
      {u"C:\\a.b\\My.Tool.v2.exe", u"My"},            // dots in folders do not count
      {u"mSwatchet", u"mswatchet"},
      {u"C:\\dir\\.hidden.exe", u""},
      {u"C:\\dir\\\u00C9T\u00C9.exe", u"\u00C9t\u00E9"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(platform::TitleFromModulePath(c.path), c.title);
}

} // namespace
