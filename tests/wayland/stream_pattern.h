#pragma once
// What the test portal's streams show: every pixel says where it is and on which monitor, so a
// sample names the pixel it came from. Red = x mod 256, green = y mod 256 (stream pixels),
// blue = 0x40 * (monitor + 1): monitor 1's (100, 200) is #64C880.
#include <cstdint>

namespace test_portal {

struct PatternColour {
  std::uint8_t red, green, blue;
};

constexpr PatternColour PatternAt(int monitor, int x, int y) {
  return {static_cast<std::uint8_t>(x & 0xFF), static_cast<std::uint8_t>(y & 0xFF),
          static_cast<std::uint8_t>(0x40 * (monitor + 1))};
}

} // namespace test_portal
