/*
 * Averages a square of screen pixels into one colour. SampleSquare places the square; the longer
 * GetColor2 captures it, sums the channels and leaves the capture with the caller, while the
 * shorter one drops it.
 */
#include "colour/sampling.h"

platform::Square SampleSquare(std::int32_t x, std::int32_t y, std::int32_t size) {
  // Integer halving makes the side odd, so (x, y) is the middle pixel: sizes 4 and 5 both give
  // side 5.
  const std::int32_t hsize = size / 2;
  return {x - hsize, y - hsize, 2 * hsize + 1};
}

platform::Colour GetColor2(std::int32_t x, std::int32_t y, std::int32_t size,
                           platform::ScreenContext &lDC) {
  std::unique_ptr<platform::CaptureImage> capture;
  return GetColor2(x, y, size, lDC, capture);
}

platform::Colour GetColor2(std::int32_t x, std::int32_t y, std::int32_t size,
                           platform::ScreenContext &lDC,
                           std::unique_ptr<platform::CaptureImage> &capture) {
  // Clears any earlier capture, so the caller holds null after the early return.
  capture.reset();
  const auto [left, top, side] = SampleSquare(x, y, size);
  // Sizes below -1 leave no pixel to average: answer as an empty capture would, white.
  if (side <= 0)
    return platform::kWhite;

  capture = lDC.NewCapture(side);
  const auto &dbitmap = capture;
  (void)lDC.Copy(*dbitmap, left, top); // unread pixels stay white

  std::int64_t r = 0, g = 0, b = 0, nbpix = 0;
  for (std::int32_t i = 0; i < side; ++i) {
    for (std::int32_t j = 0; j < side; ++j) {
      const platform::Colour c = dbitmap->Pixel(i, j);
      r += c & 0xFF;
      g += (c >> 8) & 0xFF;
      b += (c >> 16) & 0xFF;
      ++nbpix;
    }
  }
  return platform::Rgb(static_cast<unsigned>(r / nbpix), static_cast<unsigned>(g / nbpix),
                       static_cast<unsigned>(b / nbpix));
}
