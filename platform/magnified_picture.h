#pragma once
// The device pixels of a magnifier: one definition of its look, so every back end shows the
// same picture and a test can read a cell's pixel back from the screen.
//
// The picture is side * zoom pixels square. Cell (column, row) covers the zoom x zoom pixels
// from (column * zoom, row * zoom), filled with the square's pixel there.
//   - Grid: with `grid`, each cell's top row and left column of pixels (none at the picture's
//     own top and left edge) are the cell's colour moved a quarter of the way towards black,
//     or towards white for a colour darker than mid grey: a line that shows on every colour
//     and hides none of it. The pixels inside a cell's line keep its colour exactly.
//   - Outlines: each square of `outlines` is framed by two rings one pixel wide, inside the
//     cells it frames: its outermost pixels black, the next ring white. One of the two differs
//     from whatever the square holds, so the frame shows over any colour. Outlines are drawn
//     in their order, after the grid, the later over the earlier.
// With zoom >= 6 every cell keeps at least its middle 2 x 2 pixels in its own colour.
#include <vector>

#include "platform/gui.h"

namespace platform {

struct Picture {
  int width = 0, height = 0;
  std::vector<Colour> pixels; // row by row from the top left
  Colour At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Empty (0 x 0) for a view with no pixels.
Picture MagnifiedPicture(const MagnifiedView &view);

// The grid's line over a cell of colour `cell`, as above: a quarter of the way towards black, or
// towards white for a dark colour. Inline: a magnified picture has some four hundred cells.
inline Colour GridLineColour(Colour cell) {
  const Colour r = cell & 0xFF, g = (cell >> 8) & 0xFF, b = (cell >> 16) & 0xFF;
  const bool dark = r * 299 + g * 587 + b * 114 < 128 * 1000;
  auto move = [dark](Colour channel) {
    return dark ? channel + (255 - channel) / 4 : channel - channel / 4;
  };
  return Rgb(move(r), move(g), move(b));
}

} // namespace platform
