/*
 * Splits a caption into its shown text and the underlined positions in one pass: "A&&B&c" gives
 * "A&Bc" with index 3.
 */
#include "platform/x11/input/accelerator.h"

namespace platform::x11 {

MarkedText ParseAccelerators(const Text &caption) {
  MarkedText result;
  result.shown.reserve(caption.size());
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] != u'&') {
      result.shown += caption[i];
      continue;
    }
    if (++i == caption.size())
      break; // a trailing mark has nothing to mark
    // Recorded before the append, so the size is the index of the coming character.
    if (caption[i] != u'&')
      result.underlined.push_back(result.shown.size());
    result.shown += caption[i];
  }
  return result;
}

} // namespace platform::x11
