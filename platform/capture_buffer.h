#pragma once
// A capture image held in memory, for back ends that fill it from pixels they already have.
#include <vector>

#include "platform/screen.h"

namespace platform {

class CaptureBuffer final : public CaptureImage {
public:
  explicit CaptureBuffer(int side); // throws std::invalid_argument unless side > 0
  Colour Pixel(int column, int row) const override; // white outside the square
  void Set(int column, int row, Colour colour);
  int Side() const { return side_; }

private:
  int side_;
  std::vector<Colour> pixels_;
};

// Whether the square of `side` at (left, top) lies inside `outer`.
bool SquareWithin(int left, int top, int side, const Square &outer);

} // namespace platform
