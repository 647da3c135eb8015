/*
 * Turns optional stream positions into monitor origins, leaving each size 0 for the caller to fill
 * in.
 */
#include "platform/screencast/monitor_places.h"

namespace platform::screencast {

MonitorPlaces PlaceMonitors(const std::vector<std::optional<StreamPosition>> &positions) {
  MonitorPlaces places;
  for (const auto &position : positions) {
    MonitorOrigin origin;
    if (position) {
      origin.x = position->x;
      origin.y = position->y;
    } else if (positions.size() > 1) {
      // x and y stay 0, as for a monitor really at (0, 0): only this flag differs.
      origin.placed = false;
      places.unplaced = true;
    }
    // Unplaced ones too, since the caller indexes origins by stream.
    places.origins.push_back(origin);
  }
  return places;
}

} // namespace platform::screencast
