#pragma once
// What a back end provides to read the screen: a device context for the whole desktop and
// capture images that are filled from it.
#include <cstdint>
#include <memory>

namespace platform {

// 0x00BBGGRR: red in bits 0-7, green 8-15, blue 16-23, the rest zero.
using Colour = std::uint32_t;
inline constexpr Colour kWhite = 0x00FFFFFF;
inline constexpr Colour kBlack = 0x00000000;

// An in-memory image of side x side pixels.
class CaptureImage {
public:
  virtual ~CaptureImage() = default;
  virtual Colour Pixel(int column, int row) const = 0;
};

class ScreenContext {
public:
  virtual ~ScreenContext() = default;
  // A new capture image, white in every pixel.
  virtual std::unique_ptr<CaptureImage> NewCapture(int side) = 0;
  // Copies the screen square whose top-left corner is (left, top) into the image at (0, 0).
  // Pixels the copy cannot read keep what the image held. False when nothing was copied.
  virtual bool Copy(CaptureImage &image, int left, int top) = 0;
};

} // namespace platform
