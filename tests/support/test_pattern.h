#pragma once
// The screen the end-to-end suite and the screenshots show: squares of known pixels, each
// 21 x 21 around its centre, on a grey screen of at least 1024 x 768.
#include <string>
#include <vector>

#include "tests/support/x_session.h"

// "x=N, y=N", as the window shows a point.
inline std::string Coordinates(Point p) {
  return "x=" + std::to_string(p.x) + ", y=" + std::to_string(p.y);
}

constexpr Point kTraced{640, 200};   // one odd pixel, round-downs in both larger squares
constexpr Point kOneRed{640, 400};   // black with one red pixel in the 5x5 square
constexpr Point kDisagree{640, 600}; // dark yellow: the caption rules disagree
constexpr Point kFrozen{850, 200};   // uniform, for the lock

// Row-major, width x height.
std::vector<Rgb> Pattern(int width, int height);

// A monitor's place on the X screen.
struct Monitor {
  int x, y, width, height;
};

// Where two monitors meet: `last` is the secondary's pixel next to the primary's `first`.
struct Boundary {
  Point last, first;
};
// The neighbouring pixels on each side of the edge the secondary shares with the primary (on
// its right or at its bottom), 300 pixels along that edge.
Boundary BoundaryOf(const Monitor &secondary, const Monitor &primary);

constexpr Rgb kSecondarySide = MakeRgb(255, 0, 0);
constexpr Rgb kPrimarySide = MakeRgb(0, 0, 255);

// A screen of two monitors: the squares of Pattern on each, placed as on one monitor, and across
// the boundary a block whose secondary side is kSecondarySide and whose primary side is
// kPrimarySide, so that every sample square at either side of the boundary spans both.
std::vector<Rgb> TwoMonitorPattern(int width, int height, const Monitor &secondary,
                                   const Monitor &primary);
