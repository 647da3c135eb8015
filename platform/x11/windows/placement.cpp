/*
 * The shared placement rule works on whole frames given by their edges, so client areas are
 * widened by the borders on the way in.
 */
#include "platform/x11/windows/placement.h"

#include "platform/placement.h"

namespace platform::x11 {

Box PlaceBeside(const Box &owner, const FrameExtents &extents, int width, int height,
                const Box &screen) {
  // An owner at x 100, 200 wide with 4-pixel side borders, spans 96 to 304.
  const Frame anchor{owner.x - extents.left, owner.y - extents.top,
                     owner.x + owner.width + extents.right,
                     owner.y + owner.height + extents.bottom};
  const Corner corner = platform::PlaceBeside(
      anchor, width + extents.left + extents.right, height + extents.top + extents.bottom,
      {screen.x, screen.y, screen.x + screen.width, screen.y + screen.height});
  return {corner.x, corner.y, width, height};
}

} // namespace platform::x11
