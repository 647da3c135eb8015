/*
 * Stands in for the desktop with a row-major array of colours. NewCapture hands out square buffers
 * that start white, and Copy fills in the part of the square that lies on the screen, so the rest
 * keeps its white.
 */
#include "memory_screen.h"

namespace {

class MemoryCapture : public platform::CaptureImage {
public:
  // Holds a reference to the screen's counter, so the screen must outlive its captures.
  MemoryCapture(int side, int &alive)
      : side_(side), pixels_(static_cast<std::size_t>(side) * side, platform::kWhite),
        alive_(alive) {
    ++alive_;
  }
  ~MemoryCapture() override { --alive_; }

  platform::Colour Pixel(int column, int row) const override { return pixels_[Index(column, row)]; }
  void Set(int column, int row, platform::Colour c) { pixels_[Index(column, row)] = c; }
  int Side() const { return side_; }

private:
  std::size_t Index(int column, int row) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(side_) +
           static_cast<std::size_t>(column);
  }
  int side_;
  std::vector<platform::Colour> pixels_;
  int &alive_;
};

} // namespace

MemoryScreen::MemoryScreen(int width, int height, platform::Colour fill)
    : width_(width), height_(height),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}

std::unique_ptr<platform::CaptureImage> MemoryScreen::NewCapture(int side) {
  return std::make_unique<MemoryCapture>(side, capturesAlive_);
}

int MemoryScreen::Side(const platform::CaptureImage &image) {
  // The cast is unchecked: the image must come from NewCapture.
  return static_cast<const MemoryCapture &>(image).Side();
}

bool MemoryScreen::Copy(platform::CaptureImage &image, int left, int top) {
  // Leaves before writing, so a fresh capture stays white.
  if (failing_)
    return false;
  auto &capture = static_cast<MemoryCapture &>(image);
  for (int row = 0; row < capture.Side(); ++row)
    for (int column = 0; column < capture.Side(); ++column) {
      // With left = -2, columns 0 and 1 fall outside and are skipped.
      const int x = left + column, y = top + row;
      if (x >= 0 && y >= 0 && x < width_ && y < height_)
        capture.Set(column, row, pixels_[Index(x, y)]);
    }
  return true;
}
