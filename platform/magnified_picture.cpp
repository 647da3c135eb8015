#include "platform/magnified_picture.h"

#include <algorithm>

namespace platform {

namespace {

Colour Channel(Colour c, int shift) {
  return (c >> shift) & 0xFF;
}

// A quarter of the way towards black, or towards white for a dark colour.
Colour GridColour(Colour c) {
  const Colour r = Channel(c, 0), g = Channel(c, 8), b = Channel(c, 16);
  const bool dark = r * 299 + g * 587 + b * 114 < 128 * 1000;
  auto move = [dark](Colour channel) {
    return dark ? channel + (255 - channel) / 4 : channel - channel / 4;
  };
  return Rgb(move(r), move(g), move(b));
}

void Ring(Picture &picture, int left, int top, int width, int height, Colour colour) {
  if (width <= 0 || height <= 0)
    return;
  auto set = [&](int x, int y) {
    if (x >= 0 && y >= 0 && x < picture.width && y < picture.height)
      picture.pixels[static_cast<std::size_t>(y) * picture.width + x] = colour;
  };
  for (int x = left; x < left + width; ++x) {
    set(x, top);
    set(x, top + height - 1);
  }
  for (int y = top; y < top + height; ++y) {
    set(left, y);
    set(left + width - 1, y);
  }
}

} // namespace

Picture MagnifiedPicture(const MagnifiedView &view) {
  Picture picture;
  if (view.side <= 0 || view.zoom <= 0 ||
      view.pixels.size() != static_cast<std::size_t>(view.side) * view.side)
    return picture;
  const int zoom = view.zoom;
  picture.width = picture.height = view.side * zoom;
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
  for (int y = 0; y < picture.height; ++y) {
    const int row = y / zoom;
    for (int x = 0; x < picture.width; ++x) {
      const int column = x / zoom;
      Colour c = view.pixels[static_cast<std::size_t>(row) * view.side + column];
      if (view.grid && ((x % zoom == 0 && x > 0) || (y % zoom == 0 && y > 0)))
        c = GridColour(c);
      picture.pixels[static_cast<std::size_t>(y) * picture.width + x] = c;
    }
  }
  for (const Square &square : view.outlines) {
    const int left = square.left * zoom, top = square.top * zoom, side = square.side * zoom;
    Ring(picture, left, top, side, side, kBlack);
    Ring(picture, left + 1, top + 1, side - 2, side - 2, kWhite);
  }
  return picture;
}

} // namespace platform
