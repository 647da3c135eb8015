#pragma once
// The screen the end-to-end suite and the screenshots show: squares of known pixels, each
// 21 x 21 around its centre, on a grey screen of at least 1024 x 768.
#include <vector>

#include "tests/support/x_session.h"

struct Point {
  int x, y;
};

constexpr Point kTraced{640, 200};   // one odd pixel, round-downs in both larger squares
constexpr Point kOneRed{640, 400};   // black with one red pixel in the 5x5 square
constexpr Point kDisagree{640, 600}; // dark yellow: the caption rules disagree
constexpr Point kFrozen{850, 200};   // uniform, for the lock

// Row-major, width x height.
std::vector<Rgb> Pattern(int width, int height);
