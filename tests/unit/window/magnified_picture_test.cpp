// The magnifier's device pixels: each cell its pixel, the grid and the outlines where stated.
#include <gtest/gtest.h>

#include "platform/magnified_picture.h"

using platform::Colour;
using platform::kBlack;
using platform::kWhite;
using platform::MagnifiedView;
using platform::Rgb;

namespace {

MagnifiedView View(bool grid) {
  MagnifiedView view;
  view.side = 21;
  view.zoom = 8;
  view.grid = grid;
  for (int row = 0; row < 21; ++row)
    for (int column = 0; column < 21; ++column)
      view.pixels.push_back(Rgb(column * 12, row * 12, (column + row) % 2 ? 255 : 0));
  view.outlines = {{8, 8, 5}, {10, 10, 1}};
  return view;
}

TEST(MagnifiedPicture, EveryCellShowsItsPixelInsideItsFrame) {
  const MagnifiedView view = View(true);
  const platform::Picture picture = MagnifiedPicture(view);
  ASSERT_EQ(picture.width, 168);
  ASSERT_EQ(picture.height, 168);
  for (int row = 0; row < 21; ++row)
    for (int column = 0; column < 21; ++column) {
      const Colour pixel = view.pixels[static_cast<std::size_t>(row) * 21 + column];
      // The middle 2 x 2 of every cell, even inside both outlines.
      for (int y = 3; y <= 4; ++y)
        for (int x = 3; x <= 4; ++x)
          ASSERT_EQ(picture.At(column * 8 + x, row * 8 + y), pixel) << column << ", " << row;
      // The grid line differs from the cell it edges, and only on its top and left.
      if (column > 0 && (column < 8 || column > 12)) {
        EXPECT_NE(picture.At(column * 8, row * 8 + 4), pixel);
      }
      if (row > 0 && (row < 8 || row > 12)) {
        EXPECT_NE(picture.At(column * 8 + 4, row * 8), pixel);
      }
      if (row == 0) {
        EXPECT_EQ(picture.At(column * 8 + 4, 0), pixel) << "no line above the top row";
      }
      if (!(column >= 8 && column <= 12 && row >= 8 && row <= 12)) {
        EXPECT_EQ(picture.At(column * 8 + 7, row * 8 + 7), pixel);
      }
    }
}

TEST(MagnifiedPicture, OutlinesAreBlackThenWhiteAtTheSquaresEdges) {
  const platform::Picture picture = MagnifiedPicture(View(false));
  struct Edge {
    int first, last; // the square's first and last device pixel, both axes
  };
  for (const Edge edge : {Edge{64, 103}, Edge{80, 87}}) {
    for (int i = edge.first; i <= edge.last; ++i) {
      EXPECT_EQ(picture.At(i, edge.first), kBlack);
      EXPECT_EQ(picture.At(i, edge.last), kBlack);
      EXPECT_EQ(picture.At(edge.first, i), kBlack);
      EXPECT_EQ(picture.At(edge.last, i), kBlack);
    }
    for (int i = edge.first + 1; i <= edge.last - 1; ++i) {
      EXPECT_EQ(picture.At(i, edge.first + 1), kWhite);
      EXPECT_EQ(picture.At(edge.last - 1, i), kWhite);
    }
  }
  // Without a grid a cell outside the outlines is its pixel throughout.
  const Colour corner = Rgb(0, 0, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(picture.At(x, y), corner);
}

TEST(MagnifiedPicture, NoPixelsNoPicture) {
  MagnifiedView view = View(true);
  view.pixels.pop_back();
  EXPECT_EQ(MagnifiedPicture(view).width, 0);
  EXPECT_EQ(MagnifiedPicture(MagnifiedView{}).pixels.size(), 0u);
}

} // namespace
