#pragma once
// The magnifier's picture, pixel by pixel, before GDI sees it: every screen pixel a square of
// zoom x zoom, a faint grid between them, and two-tone rings around the 5 x 5 and 1 x 1 squares.
// Drawn here rather than with StretchBlt and pens, so no driver smooths or shifts a pixel.
#include <cstdint>
#include <vector>

#include "platform/screen.h"

namespace platform::win32 {

inline constexpr int kMagnifiedCells = 21; // the square the magnifier shows, in screen pixels
inline constexpr int kRingDark = 0x000000, kRingLight = 0xFFFFFF; // 0x00RRGGBB

struct MagnifiedImage {
  int side = 0;                      // cells x zoom
  std::vector<std::uint32_t> pixels; // side x side, top row first, 0x00RRGGBB as a DIB holds
};

// The largest zoom at which the cells fit a box of width x height; 0 when not even one fits.
int ZoomFor(int width, int height, int cells = kMagnifiedCells);

// `cells` is kMagnifiedCells^2 screen colours, row by row; the centre one is the 1 x 1 square.
MagnifiedImage Magnify(const std::vector<Colour> &cells, int zoom);

// What a grid line over a cell of `colour` shows (0x00RRGGBB): the colour a quarter of the way
// to black over light cells, to white over dark ones, so the grid never hides a cell.
std::uint32_t GridColour(Colour colour);

} // namespace platform::win32
