/*
 * Splits a visual's channel masks into shift, width and maximum, and converts between pixels and
 * 8-bit colours with them. The header handles the common widths inline; the slower paths here take
 * the rest. A format lacking a channel decodes to black and encodes to 0.
 */
#include "platform/x11/core/pixel_format.h"

#include <bit>

namespace platform::x11 {

// The channels are declared before the two flags, so Valid() already sees them filled.
PixelFormat::PixelFormat(std::uint64_t redMask, std::uint64_t greenMask, std::uint64_t blueMask)
    : red_(FromMask(redMask)), green_(FromMask(greenMask)), blue_(FromMask(blueMask)),
      wide_(Valid() && red_.width >= 8 && green_.width >= 8 && blue_.width >= 8),
      bytes_(Valid() && red_.width == 8 && green_.width == 8 && blue_.width == 8) {}

// Mask 0xF800 gives shift 11, max 31 and width 5; mask 0x3FF00000 gives shift 20, width 10 and
// top8 22.
PixelFormat::Channel PixelFormat::FromMask(std::uint64_t mask) {
  if (mask == 0)
    return {};
  const unsigned shift = static_cast<unsigned>(std::countr_zero(mask));
  const int width = static_cast<int>(std::bit_width(mask >> shift));
  return {shift, mask >> shift, width, width >= 8 ? shift + static_cast<unsigned>(width) - 8 : 0};
}

std::uint32_t PixelFormat::To8Bits(const Channel &channel, std::uint64_t pixel) {
  const std::uint64_t value = (pixel >> channel.shift) & channel.max;
  const int width = channel.width;
  if (width >= 8)
    return static_cast<std::uint32_t>(value >> (width - 8));
  // Narrower channels repeat their bits downwards (5-bit 11000 is 11000110), as the server
  // expands them when asked for a pixel's colour: the text then names the colour it reports.
  std::uint64_t expanded = 0;
  // For 5-bit 24 the positions are 3 and -2: 24 << 3 is 192, 24 >> 2 is 6, together 198.
  for (int position = 8 - width; position > -width; position -= width)
    expanded |= position >= 0 ? value << position : value >> -position;
  return static_cast<std::uint32_t>(expanded);
}

std::uint64_t PixelFormat::From8Bits(const Channel &channel, std::uint32_t value) {
  // Adding 127 rounds to the nearest step: 128 in a 5-bit channel is 4095 / 255, so 16.
  return ((value * channel.max + 127) / 255) << channel.shift;
}

Colour PixelFormat::DecodeNarrow(std::uint64_t pixel) const {
  if (!Valid())
    return kBlack;
  return To8Bits(red_, pixel) | To8Bits(green_, pixel) << 8 | To8Bits(blue_, pixel) << 16;
}

std::uint64_t PixelFormat::EncodeOther(Colour colour) const {
  if (!Valid())
    return 0;
  return From8Bits(red_, colour & 0xFF) | From8Bits(green_, (colour >> 8) & 0xFF) |
         From8Bits(blue_, (colour >> 16) & 0xFF);
}

} // namespace platform::x11
