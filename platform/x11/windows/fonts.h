#pragma once
// Xft fonts by the program's font descriptions, opened once per name and size. Fontconfig
// picks the nearest installed face: Tahoma where it is installed, a sans face elsewhere.
#include <map>
#include <string>

#include "platform/gui.h"
#include "platform/x11/core/x_handles.h"

namespace platform::x11 {

// "Tahoma:pixelsize=11:hintstyle=hintfull" for Tahoma at height -11. A negative Windows height is
// the character (em) height in pixels, which is what pixelsize means; a positive one is the cell
// height, taken as the em height here; 0 is the default size.
std::string FontPattern(const Font &font);

class FontCache {
public:
  FontCache(Display *display, int screen) : display_(display), screen_(screen) {}
  // Never null; throws when not even a fallback face opens.
  XftFont *Get(const Font &font);

private:
  Display *display_;
  int screen_;
  std::map<std::string, XftFontOwner> fonts_;
};

} // namespace platform::x11
