#include "platform/x11/windows/fonts.h"

#include <cstdlib>

#include "platform/errors.h"

namespace platform::x11 {

namespace {

constexpr int kDefaultPixels = 11;

} // namespace

std::string FontPattern(const Font &font) {
  std::string family;
  // Fontconfig's name syntax gives '-', ':', ',' and '\' meanings of their own.
  for (const char c : ToUtf8(font.name)) {
    if (c == '-' || c == ':' || c == ',' || c == '\\')
      family += '\\';
    family += c;
  }
  const int pixels = font.height == 0 ? kDefaultPixels : std::abs(font.height);
  // Small interface text snapped to the pixel grid: crisp, as these sizes look on Windows,
  // and glyph stems cover whole pixels in the text colour.
  return family + ":pixelsize=" + std::to_string(pixels) + ":hintstyle=hintfull";
}

FontFace::Glyph FontFace::LookUp(char32_t c) const {
  Glyph glyph;
  glyph.index = XftCharIndex(display_, font_.Get(), c);
  XGlyphInfo extents{};
  XftGlyphExtents(display_, font_.Get(), &glyph.index, 1, &extents);
  glyph.advance = extents.xOff;
  return glyph;
}

FontFace::Glyph FontFace::Of(char32_t c) {
  if (c >= ascii_.size())
    return LookUp(c);
  if (!known_[c]) {
    ascii_[c] = LookUp(c);
    known_[c] = true;
  }
  return ascii_[c];
}

FontFace &FontCache::Get(const Font &font) {
  const std::string pattern = FontPattern(font);
  if (const auto found = fonts_.find(pattern); found != fonts_.end())
    return found->second;
  XftFontOwner opened(display_, XftFontOpenName(display_, screen_, pattern.c_str()));
  if (!opened)
    opened = XftFontOwner(display_, XftFontOpenName(display_, screen_, "sans"));
  if (!opened)
    throw Exception("No font can be opened for " + pattern);
  return fonts_.try_emplace(pattern, display_, std::move(opened)).first->second;
}

} // namespace platform::x11
