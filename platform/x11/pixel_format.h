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
  Colour Decode(std::uint64_t pixel) const;
  std::uint64_t Encode(Colour colour) const;

private:
  struct Channel {
    unsigned shift = 0;
    std::uint64_t max = 0; // the largest value the channel holds
  };
  static Channel FromMask(std::uint64_t mask);
  static std::uint32_t To8Bits(const Channel &channel, std::uint64_t pixel);
  static std::uint64_t From8Bits(const Channel &channel, std::uint32_t value);

  Channel red_, green_, blue_;
};

} // namespace platform::x11
