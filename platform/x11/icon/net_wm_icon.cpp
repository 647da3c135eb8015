/*
 * Flattens images into one list of longs, skipping any whose pixel count disagrees with its size:
 * a reader finds the next image by width times height, so a 2x2 image must take exactly 6 values.
 */
#include "platform/x11/icon/net_wm_icon.h"

namespace platform::x11 {

std::vector<long> NetWmIcon(const std::vector<IconImage> &images) {
  std::vector<long> values;
  for (const IconImage &image : images) {
    if (image.width <= 0 || image.height <= 0 ||
        image.argb.size() != static_cast<std::size_t>(image.width) * image.height)
      continue;
    values.push_back(image.width);
    values.push_back(image.height);
    for (const std::uint32_t pixel : image.argb)
      values.push_back(static_cast<long>(pixel));
  }
  return values;
}

} // namespace platform::x11
