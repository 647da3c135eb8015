#pragma once
// Text laid out in a font once, when it changes: each line's glyphs, its advance and where its
// underlines go. A repaint in other colours then only draws, and a measure is the same layout.
#include <X11/Xft/Xft.h>

#include <vector>

#include "platform/x11/windows/fonts.h"
#include "platform/x11/windows/text_lines.h"

namespace platform::x11 {

struct Underline {
  int left = 0, width = 0; // from the line's start
};

struct LaidLine {
  std::vector<FT_UInt> glyphs;
  int width = 0; // the line's advance
  std::vector<Underline> underlines;
};

struct TextLayout {
  std::vector<LaidLine> lines;
  int width = 0;      // the widest line's advance
  int lineHeight = 0; // ascent + descent
  int ascent = 0;
  int Height() const { return lineHeight * static_cast<int>(lines.size()); }
};

// Each character is the font's glyph for it, as Xft's string calls take it, and advances by
// that glyph's advance; a lone surrogate is U+FFFD.
TextLayout LayOut(FontFace &font, const std::vector<TextLine> &lines);

} // namespace platform::x11
