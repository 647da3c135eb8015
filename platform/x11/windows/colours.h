#pragma once
// Colours as X draws them: system colours resolved to the Windows classic scheme, then each
// channel widened to the 16 bits XRender takes.
#include <cstdint>

#include "platform/gui.h"

namespace platform::x11 {

// A plain 0x00BBGGRR colour; system colours take the classic defaults.
Colour ResolveColour(Colour colour);

inline constexpr Colour kBevelLight = 0x00FFFFFF;
inline constexpr Colour kBevelShadow = 0x00A0A0A0; // RGB(160, 160, 160)

struct Rgb16 {
  std::uint16_t red = 0, green = 0, blue = 0;
};
Rgb16 ToRgb16(Colour colour); // of the resolved colour

} // namespace platform::x11
