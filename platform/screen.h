#pragma once
// What a back end provides to read the screen: a device context for the whole desktop and
// capture images that are filled from it.
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// 0x00BBGGRR: red in bits 0-7, green 8-15, blue 16-23, the rest zero.
using Colour = std::uint32_t;
inline constexpr Colour Rgb(unsigned red, unsigned green, unsigned blue) {
  return (red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16;
}
inline constexpr Colour kWhite = 0x00FFFFFF;
inline constexpr Colour kBlack = 0x00000000;

// A square of the screen: its top-left corner and its side, in physical pixels.
struct Square {
  int left = 0, top = 0, side = 0;
  bool operator==(const Square &) const = default;
};

// An in-memory image of side x side pixels.
class CaptureImage {
public:
  virtual ~CaptureImage() = default;
  virtual Colour Pixel(int column, int row) const = 0;
  // The `side` x `side` square at (0, 0), row by row: what a magnifier shows, in one call.
  virtual std::vector<Colour> Pixels(int side) const {
    std::vector<Colour> pixels;
    pixels.reserve(static_cast<std::size_t>(side > 0 ? side : 0) * (side > 0 ? side : 0));
    for (int row = 0; row < side; ++row)
      for (int column = 0; column < side; ++column)
        pixels.push_back(Pixel(column, row));
    return pixels;
  }
};

class ScreenContext {
public:
  virtual ~ScreenContext() = default;
  // A new capture image, white in every pixel.
  virtual std::unique_ptr<CaptureImage> NewCapture(int side) = 0;
  // Copies the screen square whose top-left corner is (left, top) into the image at (0, 0).
  // Pixels the copy cannot read keep what the image held. False when nothing was copied.
  virtual bool Copy(CaptureImage &image, int left, int top) = 0;
  // Tells the context that the copies to come lie within `square`. A context that pays a
  // round trip per read may read it once and serve those copies from that one reading, which
  // then all show the same instant; one whose reads are cheap ignores it.
  virtual void Expect(const Square &square) { (void)square; }
};

} // namespace platform
