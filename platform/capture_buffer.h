#pragma once
// A capture image held in memory, for back ends that fill it from pixels they already have.
#include <cstddef>
#include <vector>

#include "platform/screen.h"

namespace platform {

class CaptureBuffer final : public CaptureImage {
public:
  explicit CaptureBuffer(int side); // throws std::invalid_argument unless side > 0
  // White outside the square. Inline: a tick reads and writes some two thousand of them.
  Colour Pixel(int column, int row) const override {
    if (column < 0 || row < 0 || column >= side_ || row >= side_)
      return kWhite;
    return pixels_[static_cast<std::size_t>(row) * side_ + column];
  }
  std::vector<Colour> Pixels(int side) const override {
    return side == side_ ? pixels_ : CaptureImage::Pixels(side);
  }
  void Set(int column, int row, Colour colour) {
    pixels_[static_cast<std::size_t>(row) * side_ + column] = colour;
  }
  int Side() const { return side_; }
  // Row `row`'s Side() pixels, for copies a row at a time; `row` must lie in the square.
  const Colour *Row(int row) const { return &pixels_[static_cast<std::size_t>(row) * side_]; }
  Colour *Row(int row) { return &pixels_[static_cast<std::size_t>(row) * side_]; }

private:
  int side_;
  std::vector<Colour> pixels_;
};

// Whether the square of `side` at (left, top) lies inside `outer`.
bool SquareWithin(int left, int top, int side, const Square &outer);

} // namespace platform
