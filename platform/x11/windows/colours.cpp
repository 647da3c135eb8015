#include "platform/x11/windows/colours.h"

namespace platform::x11 {

Colour ResolveColour(Colour colour) {
  if (!IsSystemColour(colour))
    return colour & 0x00FFFFFF;
  // The low byte is the Windows system colour index.
  switch (colour & 0xFF) {
  case 0x02: // active caption
    return Rgb(153, 180, 209);
  case 0x05: // window
  case 0x14: // button highlight
    return Rgb(255, 255, 255);
  case 0x0F: // button face
    return Rgb(240, 240, 240);
  case 0x10: // button shadow
    return Rgb(160, 160, 160);
  case 0x11: // grey text
    return Rgb(109, 109, 109);
  case 0x08: // window text
  case 0x12: // button text
  default:
    return Rgb(0, 0, 0);
  }
}

Rgb16 ToRgb16(Colour colour) {
  const Colour c = ResolveColour(colour);
  // x * 257 maps 0..255 onto 0..65535 exactly.
  return {static_cast<std::uint16_t>((c & 0xFF) * 257),
          static_cast<std::uint16_t>(((c >> 8) & 0xFF) * 257),
          static_cast<std::uint16_t>(((c >> 16) & 0xFF) * 257)};
}

} // namespace platform::x11
