#include "colour/linear_rgb.h"

#include <array>
#include <cmath>

double LinearChannel(int channel) {
  // Built once: the formats and the contrast ask for it per channel, many times a tick.
  static const std::array<double, 256> kTable = [] {
    std::array<double, 256> table{};
    for (int c = 0; c < 256; ++c) {
      const double v = c / 255.0;
      table[c] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    }
    return table;
  }();
  return kTable[channel & 0xFF];
}
