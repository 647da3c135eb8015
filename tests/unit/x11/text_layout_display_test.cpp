// Text laid out from the font's glyph table measures as Xft measures the same string.
#include <gtest/gtest.h>

#include "display_fixture.h"
#include "platform/text.h"
#include "platform/x11/windows/text_layout.h"

using namespace platform;
using platform::x11::FontFace;
using platform::x11::LaidLine;
using platform::x11::LayOut;
using platform::x11::MarkedText;
using platform::x11::ParseAccelerators;
using platform::x11::SplitLines;
using platform::x11::TextLayout;

namespace {

// Returns how far the pen moves, xOff, not the width of the ink, which leaves out blank space at
// the ends. This is the measure a layout needs to place what follows.
int XftAdvance(Display *display, XftFont *font, const Text &text) {
  const std::string utf8 = ToUtf8(text);
  XGlyphInfo extents{};
  XftTextExtentsUtf8(display, font, reinterpret_cast<const FcChar8 *>(utf8.data()),
                     static_cast<int>(utf8.size()), &extents);
  return extents.xOff;
}

class TextLayoutTest : public DisplayTest {};

TEST_F(TextLayoutTest, WidthsAndUnderlinesAreXftsOwn) {
  Display *display = S().connection.Dpy();
  for (const platform::Font &font : {platform::Font{}, platform::Font{u"DejaVu Sans", -16, 0}}) {
    // The face is held by reference across both passes, so the glyphs the first pass looked up are
    // there for the second.
    FontFace &face = S().fonts.Get(font);
    // Twice each: the second from the table.
    for (int pass = 0; pass < 2; ++pass) {
      for (const Text caption :
           {u"", u"rgb(200, 100, 50)", u"oklch(95.51% 0 none)", u"&About", u"x=&640, y=2&00",
            u"caf\u00E9 \u2013 \u00BD", u"a\U0001F600b&c", u"lone \xD800 surrogate"}) {
        SCOPED_TRACE(ToUtf8(caption));
        const MarkedText marked = ParseAccelerators(caption);
        const TextLayout layout = LayOut(face, SplitLines(marked));
        // The empty caption too must give one line, of width 0, so that lines[0] exists for each
        // caption.
        ASSERT_EQ(layout.lines.size(), 1u);
        const LaidLine &line = layout.lines[0];
        EXPECT_EQ(line.width, XftAdvance(display, face.Xft(), marked.shown));
        EXPECT_EQ(layout.width, line.width);
        ASSERT_EQ(line.underlines.size(), marked.underlined.size());
        for (std::size_t i = 0; i < marked.underlined.size(); ++i) {
          const std::size_t at = marked.underlined[i];
          // An underline starts where the text before its character ends. The index counts UTF-16
          // units, so an emoji earlier in the caption moves it by two.
          EXPECT_EQ(line.underlines[i].left,
                    XftAdvance(display, face.Xft(), marked.shown.substr(0, at)));
          // The underline is as wide as its character's advance, taken as a single unit.
          EXPECT_EQ(line.underlines[i].width,
                    XftAdvance(display, face.Xft(), marked.shown.substr(at, 1)));
        }
      }
    }
  }
}

// Both \r\n and a bare \n break a line, and neither may leave a character behind to be measured.
TEST_F(TextLayoutTest, LinesTakeTheWidestAndOneHeightEach) {
  FontFace &face = S().fonts.Get(platform::Font{});
  const TextLayout layout = LayOut(face, SplitLines(ParseAccelerators(u"ab\r\nwide line\nc")));
  ASSERT_EQ(layout.lines.size(), 3u);
  // The widest line is the middle one, so a layout that kept the first or the last line's width
  // would fail here.
  EXPECT_EQ(layout.width, layout.lines[1].width);
  EXPECT_GT(layout.lines[1].width, layout.lines[0].width);
  // The height comes from the font's ascent and descent, not from the letters present, so the
  // three lines are equally high.
  EXPECT_EQ(layout.lineHeight, face.Xft()->ascent + face.Xft()->descent);
  EXPECT_EQ(layout.Height(), 3 * layout.lineHeight);
}

} // namespace
