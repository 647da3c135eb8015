/*
 * Turns a font description into an owned GDI font, taking only name and height from it; the weight
 * is normal.
 */
#include "platform/win32/fonts_win32.h"

namespace platform::win32 {

FontObject CreateFontFor(const Font &font) {
  return FontObject(CreateFontW(font.height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, Wide(font.name)));
}

} // namespace platform::win32
