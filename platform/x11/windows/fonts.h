#pragma once
// Xft fonts by the program's font descriptions, opened once per name and size. Fontconfig
// picks the nearest installed face: Tahoma where it is installed, a sans face elsewhere.
#include <X11/Xft/Xft.h>

#include <array>
#include <map>
#include <string>

#include "platform/gui.h"
#include "platform/x11/core/x_handles.h"

namespace platform::x11 {

// "Tahoma:pixelsize=11:hintstyle=hintfull" for Tahoma at height -11. A negative Windows height is
// the character (em) height in pixels, which is what pixelsize means; a positive one is the cell
// height, taken as the em height here; 0 is the default size.
std::string FontPattern(const Font &font);

// An open font, and the glyph and advance of each ASCII character in it, looked up once: a tick
// lays out a few hundred characters, mostly the same few dozen.
class FontFace {
public:
  FontFace(Display *display, XftFontOwner font) : display_(display), font_(std::move(font)) {}

  struct Glyph {
    FT_UInt index = 0;
    int advance = 0;
  };
  XftFont *Xft() const { return font_.Get(); }
  Glyph Of(char32_t c);

private:
  Glyph LookUp(char32_t c) const;

  Display *display_;
  XftFontOwner font_;
  std::array<Glyph, 128> ascii_{};
  std::array<bool, 128> known_{};
};

class FontCache {
public:
  FontCache(Display *display, int screen) : display_(display), screen_(screen) {}
  // Throws when not even a fallback face opens.
  FontFace &Get(const Font &font);

private:
  Display *display_;
  int screen_;
  std::map<std::string, FontFace> fonts_;
};

} // namespace platform::x11
