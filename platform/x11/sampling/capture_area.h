#pragma once
// Which part of a square capture lies on the screen: the rectangle to read from the root
// window and where it lands in the capture. Pure arithmetic, safe for any int coordinates.
#include <optional>

namespace platform::x11 {

struct CaptureArea {
  int sourceX = 0, sourceY = 0; // on the screen
  int width = 0, height = 0;
  int targetX = 0, targetY = 0; // in the capture
};

// The square of `side` pixels at (left, top) against a screen of width x height with its
// origin at (0, 0); empty when they do not meet.
std::optional<CaptureArea> CaptureOnScreen(int left, int top, int side, int screenWidth,
                                           int screenHeight);

} // namespace platform::x11
