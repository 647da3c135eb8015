/*
 * Clips a capture square against the screen by intersecting half-open ranges on each axis, then
 * gives the overlap in both screen and capture coordinates.
 */
#include "platform/x11/sampling/capture_area.h"

#include <algorithm>
#include <cstdint>

namespace platform::x11 {

std::optional<CaptureArea> CaptureOnScreen(int left, int top, int side, int screenWidth,
                                           int screenHeight) {
  if (side <= 0 || screenWidth <= 0 || screenHeight <= 0)
    return std::nullopt;
  // In 64 bits: left + side overflows an int near INT_MAX.
  const std::int64_t x0 = std::max<std::int64_t>(left, 0);
  const std::int64_t y0 = std::max<std::int64_t>(top, 0);
  const std::int64_t x1 = std::min<std::int64_t>(std::int64_t{left} + side, screenWidth);
  const std::int64_t y1 = std::min<std::int64_t>(std::int64_t{top} + side, screenHeight);
  if (x0 >= x1 || y0 >= y1)
    return std::nullopt;
  CaptureArea area;
  area.sourceX = static_cast<int>(x0);
  area.sourceY = static_cast<int>(y0);
  area.width = static_cast<int>(x1 - x0);
  area.height = static_cast<int>(y1 - y0);
  // Above 0 only when the square starts left of the screen: left -5 and side 21 on a wide screen
  // give x0 0, width 16 and targetX 5.
  area.targetX = static_cast<int>(x0 - left);
  area.targetY = static_cast<int>(y0 - top);
  return area;
}

} // namespace platform::x11
