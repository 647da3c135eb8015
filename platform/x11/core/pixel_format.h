#pragma once
// Pixel values of a TrueColor or DirectColor visual, taken apart and put together through the
// visual's channel masks, whatever their order and width (8-8-8, 5-6-5, 10-10-10, BGR, ...).
#include <cstdint>

#include "platform/screen.h"

namespace platform::x11 {

class PixelFormat {
public:
  PixelFormat(std::uint64_t redMask, std::uint64_t greenMask, std::uint64_t blueMask);

  // False for visuals without channel masks (colour-mapped ones).
  bool Valid() const { return red_.max && green_.max && blue_.max; }
  Colour Decode(std::uint64_t pixel) const {
    // Channels of 8 bits or more, the usual case: each one's top 8 bits, inline, as a tick
    // decodes hundreds of pixels.
    if (wide_)
      return static_cast<Colour>(((pixel >> red_.top8) & 0xFF) |
                                 ((pixel >> green_.top8) & 0xFF) << 8 |
                                 ((pixel >> blue_.top8) & 0xFF) << 16);
    return DecodeNarrow(pixel);
  }
  std::uint64_t Encode(Colour colour) const {
    // Channels of exactly 8 bits, the usual case: each byte moved to its place, inline, as a
    // magnified picture encodes hundreds of pixels a tick.
    if (bytes_)
      return static_cast<std::uint64_t>(colour & 0xFF) << red_.shift |
             static_cast<std::uint64_t>((colour >> 8) & 0xFF) << green_.shift |
             static_cast<std::uint64_t>((colour >> 16) & 0xFF) << blue_.shift;
    return EncodeOther(colour);
  }

private:
  struct Channel {
    unsigned shift = 0;
    std::uint64_t max = 0; // the largest value the channel holds
    int width = 0;         // its bits
    unsigned top8 = 0;     // where its top 8 bits start, when it has that many
  };
  static Channel FromMask(std::uint64_t mask);
  Colour DecodeNarrow(std::uint64_t pixel) const;
  std::uint64_t EncodeOther(Colour colour) const;
  static std::uint32_t To8Bits(const Channel &channel, std::uint64_t pixel);
  static std::uint64_t From8Bits(const Channel &channel, std::uint32_t value);

  Channel red_, green_, blue_;
  bool wide_ = false;
  bool bytes_ = false;
};

} // namespace platform::x11
