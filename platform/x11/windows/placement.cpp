#include "platform/x11/windows/placement.h"

#include <algorithm>

namespace platform::x11 {

Box PlaceBeside(const Box &owner, const FrameExtents &extents, int width, int height,
                const Box &screen) {
  const int frameLeft = owner.x - extents.left;
  const int frameRight = owner.x + owner.width + extents.right;
  const int frameWidth = width + extents.left + extents.right;
  const int frameHeight = height + extents.top + extents.bottom;
  int x = frameRight;
  if (x + frameWidth > screen.x + screen.width)
    x = std::max(frameLeft - frameWidth, screen.x);
  int y = owner.y - extents.top;
  // The top stays level unless the bottom would leave the screen.
  y = std::max(std::min(y, screen.y + screen.height - frameHeight), screen.y);
  return {x, y, width, height};
}

} // namespace platform::x11
