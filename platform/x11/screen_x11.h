#pragma once
// The desktop as a screen context: squares of the root window read into capture images.
#include <vector>

#include "platform/screen.h"
#include "platform/x11/connection.h"

namespace platform::x11 {

class CaptureBuffer final : public CaptureImage {
public:
  explicit CaptureBuffer(int side);
  Colour Pixel(int column, int row) const override; // white outside the square
  void Set(int column, int row, Colour colour);
  int Side() const { return side_; }

private:
  int side_;
  std::vector<Colour> pixels_;
};

class DesktopContext final : public ScreenContext {
public:
  explicit DesktopContext(const Connection &connection);
  std::unique_ptr<CaptureImage> NewCapture(int side) override;
  bool Copy(CaptureImage &image, int left, int top) override;

private:
  void DecodeColourMapped(XImage &image, CaptureBuffer &capture, int targetX, int targetY) const;

  const Connection &connection_;
  int width_ = 0, height_ = 0; // of the root window, read once per context
};

} // namespace platform::x11
