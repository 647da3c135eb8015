#include "platform/x11/windows/text_layout.h"

#include <algorithm>

namespace platform::x11 {

namespace {

LaidLine LayOutLine(FontFace &font, const TextLine &line) {
  LaidLine laid;
  laid.glyphs.reserve(line.text.size());
  // Where the glyph that each UTF-16 unit starts begins (a pair's second unit: its first's).
  std::vector<int> leftOf(line.text.size());
  std::vector<int> advanceOf(line.text.size());
  for (std::size_t i = 0; i < line.text.size(); ++i) {
    const std::size_t first = i;
    char32_t c = line.text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < line.text.size() && line.text[i + 1] >= 0xDC00 &&
        line.text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (line.text[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    const FontFace::Glyph glyph = font.Of(c);
    laid.glyphs.push_back(glyph.index);
    for (std::size_t unit = first; unit <= i; ++unit) {
      leftOf[unit] = laid.width;
      advanceOf[unit] = glyph.advance;
    }
    laid.width += glyph.advance;
  }
  for (const std::size_t unit : line.underlined)
    if (unit < line.text.size() && advanceOf[unit] > 0)
      laid.underlines.push_back({leftOf[unit], advanceOf[unit]});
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
