#pragma once
// Colours in the tests' tables are written as the hex texts people read: 0xRRGGBB.
#include <cstdio>
#include <string>

#include "platform/screen.h"

inline platform::Colour FromHex(unsigned rgb) {
  return platform::Rgb(rgb >> 16, rgb >> 8, rgb);
}

inline std::string Hex(unsigned rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", rgb & 0xFFFFFFu);
  return text;
}
