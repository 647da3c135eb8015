#pragma once
// A screen held in memory, for sampling without a display. Pixels outside it are not written
// by a copy, as with a real desktop capture of an off-screen area.
#include <vector>

#include "platform/screen.h"

class MemoryScreen : public platform::ScreenContext {
public:
  MemoryScreen(int width, int height, platform::Colour fill);

  void Set(int x, int y, platform::Colour c) { pixels_[Index(x, y)] = c; }
  void FailCopies() { failing_ = true; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int CapturesAlive() const { return capturesAlive_; }
  static int Side(const platform::CaptureImage &image); // of one of its captures

  std::unique_ptr<platform::CaptureImage> NewCapture(int side) override;
  bool Copy(platform::CaptureImage &image, int left, int top) override;

private:
  std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y * width_ + x); }

  int width_, height_;
  std::vector<platform::Colour> pixels_;
  bool failing_ = false;
  int capturesAlive_ = 0;
};
