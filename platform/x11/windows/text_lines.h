#pragma once
// A caption cut into the lines it is drawn on, each with its accelerator underlines.
#include <cstddef>
#include <vector>

#include "platform/x11/input/accelerator.h"

namespace platform::x11 {

struct TextLine {
  Text text;
  std::vector<std::size_t> underlined; // indices into `text`
};

// Lines end at "\n" (a "\r" before it is dropped). Always at least one line, so an empty
// caption still takes one line's height.
std::vector<TextLine> SplitLines(const MarkedText &marked);

} // namespace platform::x11
