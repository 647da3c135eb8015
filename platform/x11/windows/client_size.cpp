/*
 * Derives the X window's size and size hints from a form's definition, width and height each on
 * its own.
 */
#include "platform/x11/windows/client_size.h"

#include <algorithm>

namespace platform::x11 {

namespace {

struct Extent {
  int size, minimum, maximum;
};

Extent ExtentOf(int client, int outerMin, int outerMax) {
  const int size = std::max(client, 1);
  // A client of 300 with outer bounds 316 and 316 gives {300, 300, 300}; with 200 and 400 it gives
  // {300, 0, 0}.
  if (outerMin > 0 && outerMin == outerMax)
    return {size, size, size};
  return {size, 0, 0};
}

} // namespace

ClientSize ClientSizeOf(const FormDef &def) {
  const Extent w = ExtentOf(def.clientWidth, def.minWidth, def.maxWidth);
  const Extent h = ExtentOf(def.clientHeight, def.minHeight, def.maxHeight);
  return {w.size, h.size, w.minimum, h.minimum, w.maximum, h.maximum};
}

} // namespace platform::x11
