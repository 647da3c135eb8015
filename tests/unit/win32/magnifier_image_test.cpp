// The magnifier's picture: each cell the screen pixel it stands for, the rings where the 5 x 5
// and 1 x 1 squares are, whatever the zoom.
#include <gtest/gtest.h>

#include "platform/win32/magnifier_image.h"

namespace {

using namespace platform::win32;
using platform::Colour;
using platform::Rgb;

constexpr int n = kMagnifiedCells;

// Every cell its own colour, red from the column and green from the row, so a swapped axis,
// a shifted cell or swapped channels all show.
std::vector<Colour> Distinct() {
  std::vector<Colour> cells;
  for (int row = 0; row < n; ++row)
    for (int column = 0; column < n; ++column)
      cells.push_back(Rgb(10 * column + 5, 10 * row + 5, 77));
  return cells;
}

std::uint32_t Dib(Colour c) {
  return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

std::uint32_t At(const MagnifiedImage &image, int x, int y) {
  return image.pixels[static_cast<std::size_t>(y) * image.side + x];
}

TEST(Magnifier, EveryCellShowsItsPixelAtEveryZoom) {
  const auto cells = Distinct();
  for (const int zoom : {8, 9, 12}) {
    const MagnifiedImage image = Magnify(cells, zoom);
    ASSERT_EQ(image.side, n * zoom);
    for (int row = 0; row < n; ++row)
      for (int column = 0; column < n; ++column) {
        const std::uint32_t want = Dib(cells[static_cast<std::size_t>(row) * n + column]);
        // The middle pixel is never grid or ring; a cell's edges are, near the rings.
        EXPECT_EQ(At(image, column * zoom + zoom / 2, row * zoom + zoom / 2), want)
            << "zoom " << zoom << " cell " << column << "," << row;
        const bool nearRing = column >= 7 && column <= 13 && row >= 7 && row <= 13;
        if (!nearRing) {
          EXPECT_EQ(At(image, column * zoom, row * zoom), want)
              << "zoom " << zoom << " cell " << column << "," << row;
          // The grid: the cell's last column, in the cell's own shade.
          EXPECT_EQ(At(image, column * zoom + zoom - 1, row * zoom + zoom / 2),
                    GridColour(cells[static_cast<std::size_t>(row) * n + column]));
        }
      }
  }
}

TEST(Magnifier, RingsFrameTheFiveAndTheOneSquares) {
  const int zoom = 8;
  // Grey everywhere: the ring colours are then nothing a cell or the grid shows.
  const MagnifiedImage image = Magnify(std::vector<Colour>(n * n, Rgb(128, 128, 128)), zoom);
  const struct {
    int first, last; // cells
  } squares[] = {{8, 12}, {10, 10}};
  for (const auto &s : squares) {
    const int inner0 = s.first * zoom, inner1 = (s.last + 1) * zoom - 1;
    for (int i = inner0; i <= inner1; ++i) {
      // Light on the square's edge pixels, dark just outside, on all four sides.
      EXPECT_EQ(At(image, i, inner0), kRingLight) << "top " << i;
      EXPECT_EQ(At(image, inner1, i), kRingLight) << "right " << i;
      EXPECT_EQ(At(image, i, inner0 - 1), kRingDark) << "above " << i;
      EXPECT_EQ(At(image, inner0 - 1, i), kRingDark) << "left of " << i;
      EXPECT_EQ(At(image, i, inner1 + 1), kRingDark) << "below " << i;
    }
  }
  // One pixel inside each ring is the cell again.
  EXPECT_EQ(At(image, 10 * zoom + 1, 10 * zoom + 1), Dib(Rgb(128, 128, 128)));
  EXPECT_EQ(At(image, 8 * zoom + 1, 8 * zoom + 1), Dib(Rgb(128, 128, 128)));
}

TEST(Magnifier, TheGridStandsOutFromLightAndDarkCells) {
  EXPECT_EQ(GridColour(Rgb(255, 255, 255)), 0xBFBFBFu);
  EXPECT_EQ(GridColour(Rgb(0, 0, 0)), 0x3F3F3Fu);
  // Rec. 601 puts this orange on the dark side (124.2 of 255): a quarter of the way to white.
  EXPECT_EQ(GridColour(Rgb(200, 100, 50)), 0xD58A65u);
  EXPECT_EQ(GridColour(Rgb(200, 120, 50)), 0x965A25u); // 135.9: light, a quarter to black
  // Pure blue is dark: the grid goes lighter.
  EXPECT_EQ(GridColour(Rgb(0, 0, 255)), 0x3F3FFFu);
}

TEST(Magnifier, ZoomIsTheLargestThatFits) {
  EXPECT_EQ(ZoomFor(168, 168), 8);
  EXPECT_EQ(ZoomFor(188, 170), 8);
  EXPECT_EQ(ZoomFor(189, 189), 9);
  EXPECT_EQ(ZoomFor(20, 400), 0);
  EXPECT_THROW(Magnify(std::vector<Colour>(20), 8), std::invalid_argument);
}

} // namespace
