/*
 * Turns lines of UTF-16 text into glyph indices, advances and underline positions, one pass per
 * line, and keeps the widest line's advance as the width of the whole.
 */
#include "platform/x11/windows/text_layout.h"

#include <algorithm>

namespace platform::x11 {

namespace {

LaidLine LayOutLine(FontFace &font, const TextLine &line) {
  LaidLine laid;
  laid.glyphs.reserve(line.text.size());
  auto underlined = line.underlined.begin(); // ascending, as the caption's marks were
  for (std::size_t i = 0; i < line.text.size(); ++i) {
    // Remembers where the character starts, as i moves on to the second unit of a surrogate pair.
    const std::size_t first = i;
    char32_t c = line.text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < line.text.size() && line.text[i + 1] >= 0xDC00 &&
        line.text[i + 1] <= 0xDFFF) {
      // For example D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (line.text[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    const FontFace::Glyph glyph = font.Of(c);
    laid.glyphs.push_back(glyph.index);
    // An underline marked on either unit of a pair is the character's.
    while (underlined != line.underlined.end() && *underlined <= i) {
      // The width has not yet grown by this glyph, so it is the underline's left end.
      if (*underlined >= first && glyph.advance > 0)
        laid.underlines.push_back({laid.width, glyph.advance});
      ++underlined;
    }
    laid.width += glyph.advance;
  }
  return laid;
}

} // namespace

TextLayout LayOut(FontFace &font, const std::vector<TextLine> &lines) {
  TextLayout layout;
  XftFont *xft = font.Xft();
  layout.lineHeight = xft->ascent + xft->descent;
  layout.ascent = xft->ascent;
  layout.lines.reserve(lines.size());
  for (const TextLine &line : lines) {
    layout.lines.push_back(LayOutLine(font, line));
    layout.width = std::max(layout.width, layout.lines.back().width);
  }
  return layout;
}

} // namespace platform::x11
