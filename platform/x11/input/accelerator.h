#pragma once
// Accelerator marks in control captions: "&x" shows x underlined, "&&" shows one "&", and a
// "&" at the very end shows nothing.
#include <cstddef>
#include <vector>

#include "platform/text.h"

namespace platform::x11 {

struct MarkedText {
  Text shown;
  std::vector<std::size_t> underlined; // indices into `shown`, ascending
};

MarkedText ParseAccelerators(const Text &caption);

} // namespace platform::x11
