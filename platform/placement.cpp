#include "platform/placement.h"

#include <algorithm>

namespace platform {

namespace {

// Held inside [low, high - size), the low edge winning where it cannot be.
int Within(int at, int size, int low, int high) {
  return std::max(low, std::min(at, high - size));
}

long long Overlap(const Corner &at, int width, int height, const Frame &anchor) {
  const long long across = std::min(at.x + width, anchor.right) - std::max(at.x, anchor.left);
  const long long down = std::min(at.y + height, anchor.bottom) - std::max(at.y, anchor.top);
  return across > 0 && down > 0 ? across * down : 0;
}

} // namespace

Corner PlaceBeside(const Frame &anchor, int width, int height, const Frame &area) {
  const int level = anchor.top, aligned = anchor.left;
  const Corner sides[] = {{anchor.right, level},
                          {anchor.left - width, level},
                          {aligned, anchor.bottom},
                          {aligned, anchor.top - height}};
  // Each side held inside the area; the first that leaves the anchor uncovered, else the one
  // that covers least of it.
  Corner best{};
  long long least = -1;
  for (Corner side : sides) {
    side.x = Within(side.x, width, area.left, area.right);
    side.y = Within(side.y, height, area.top, area.bottom);
    const long long covered = Overlap(side, width, height, anchor);
    if (least < 0 || covered < least) {
      best = side;
      least = covered;
    }
    if (covered == 0)
      break;
  }
  return best;
}

} // namespace platform
