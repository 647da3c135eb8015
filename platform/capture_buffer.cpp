/*
 * Sets up the white-filled pixels of a square capture and tells whether one square lies wholly
 * within another.
 */
#include "platform/capture_buffer.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace platform {

CaptureBuffer::CaptureBuffer(int side) : side_(side) {
  if (side <= 0)
    throw std::invalid_argument("capture side must be positive");
  // Widened before multiplying: a side of 50000 needs 2500000000 pixels, more than a 32-bit int
  // holds.
  pixels_.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), kWhite);
}

bool SquareWithin(int left, int top, int side, const Square &outer) {
  // In 64 bits, as the sums overflow an int near its ends.
  const auto inside = [](std::int64_t from, std::int64_t to, std::int64_t outerFrom,
                         std::int64_t outerTo) { return from >= outerFrom && to <= outerTo; };
  // An empty outer square contains nothing. Ends are exclusive, so a square equal to outer still
  // fits.
  return outer.side > 0 &&
         inside(left, std::int64_t{left} + side, outer.left,
                std::int64_t{outer.left} + outer.side) &&
         inside(top, std::int64_t{top} + side, outer.top, std::int64_t{outer.top} + outer.side);
}

} // namespace platform
