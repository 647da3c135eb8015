#include "platform/win32/magnifier_image.h"

#include <algorithm>
#include <stdexcept>

namespace platform::win32 {

namespace {

std::uint32_t DibPixel(Colour c) {
  return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

// Rings are drawn on cell edges: the light line on the square's own outer cells, the dark one
// on the neighbours just outside, so one of the two stands out over any colour.
void Ring(MagnifiedImage &image, int firstCell, int lastCell, int zoom) {
  const int inner0 = firstCell * zoom, inner1 = (lastCell + 1) * zoom - 1;
  const auto set = [&](int x, int y, std::uint32_t colour) {
    if (x >= 0 && y >= 0 && x < image.side && y < image.side)
      image.pixels[static_cast<std::size_t>(y) * image.side + x] = colour;
  };
  const auto frame = [&](int a, int b, std::uint32_t colour) {
    for (int i = a; i <= b; ++i) {
      set(i, a, colour);
      set(i, b, colour);
      set(a, i, colour);
      set(b, i, colour);
    }
  };
  frame(inner0 - 1, inner1 + 1, kRingDark);
  frame(inner0, inner1, kRingLight);
}

} // namespace

int ZoomFor(int width, int height, int cells) {
  return cells > 0 ? std::max(0, std::min(width, height) / cells) : 0;
}

std::uint32_t GridColour(Colour colour) {
  const unsigned r = colour & 0xFF, g = colour >> 8 & 0xFF, b = colour >> 16 & 0xFF;
  // Rec. 601 weights in integers: light or dark, as the eye sees it.
  const bool light = 299 * r + 587 * g + 114 * b >= 128000;
  const auto mix = [light](unsigned channel) {
    return light ? channel * 3 / 4 : channel + (255 - channel) / 4;
  };
  return mix(r) << 16 | mix(g) << 8 | mix(b);
}

MagnifiedImage Magnify(const std::vector<Colour> &cells, int zoom) {
  constexpr int n = kMagnifiedCells;
  if (cells.size() != static_cast<std::size_t>(n * n) || zoom < 1)
    throw std::invalid_argument("Magnify: 21 x 21 cells and a zoom of at least 1");
  MagnifiedImage image;
  image.side = n * zoom;
  image.pixels.resize(static_cast<std::size_t>(image.side) * image.side);
  // The grid takes each cell's last row and column, and only where a cell keeps most of its
  // own pixels: below zoom 4 it would hide them.
  const bool grid = zoom >= 4;
  for (int row = 0; row < n; ++row) {
    for (int column = 0; column < n; ++column) {
      const Colour colour = cells[static_cast<std::size_t>(row) * n + column];
      const std::uint32_t fill = DibPixel(colour), line = grid ? GridColour(colour) : fill;
      for (int y = 0; y < zoom; ++y) {
        std::uint32_t *out =
            &image.pixels[static_cast<std::size_t>(row * zoom + y) * image.side + column * zoom];
        for (int x = 0; x < zoom; ++x)
          out[x] = (x == zoom - 1 || y == zoom - 1) ? line : fill;
      }
    }
  }
  const int centre = n / 2;
  Ring(image, centre - 2, centre + 2, zoom);
  Ring(image, centre, centre, zoom);
  return image;
}

} // namespace platform::win32
