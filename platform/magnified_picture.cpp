#include "platform/magnified_picture.h"

#include <algorithm>

namespace platform {

namespace {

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
  const auto width = static_cast<std::size_t>(view.side) * zoom;
  picture.width = picture.height = static_cast<int>(width);
  picture.pixels.resize(width * width);
  // Built a cell row at a time: its first device row (the grid's, below the top), then the
  // rest, each a copy of the second. A tick that changes the view redraws it all.
  for (int row = 0; row < view.side; ++row) {
    Colour *first = &picture.pixels[static_cast<std::size_t>(row) * zoom * width];
    Colour *inner = zoom > 1 ? first + width : first;
    for (int column = 0; column < view.side; ++column) {
      const Colour c = view.pixels[static_cast<std::size_t>(row) * view.side + column];
      const Colour line = view.grid ? GridLineColour(c) : c;
      Colour *cellFirst = first + static_cast<std::size_t>(column) * zoom;
      Colour *cellInner = inner + static_cast<std::size_t>(column) * zoom;
      std::fill(cellInner, cellInner + zoom, c);
      if (column > 0)
        cellInner[0] = line;
      if (zoom > 1)
        std::fill(cellFirst, cellFirst + zoom, row > 0 ? line : c);
      if (zoom > 1 && row == 0 && column > 0)
        cellFirst[0] = line;
    }
    for (int y = 2; y < zoom; ++y)
      std::copy(inner, inner + width, inner + (y - 1) * width);
  }
  for (const Square &square : view.outlines) {
    const int left = square.left * zoom, top = square.top * zoom, side = square.side * zoom;
    Ring(picture, left, top, side, side, kBlack);
    Ring(picture, left + 1, top + 1, side - 2, side - 2, kWhite);
  }
  return picture;
}

} // namespace platform
