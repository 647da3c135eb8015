#pragma once
// Where each of the portal's streams lies on the desktop, from what the portal says of it.
#include <optional>
#include <vector>

#include "platform/screencast/frame_store.h"

namespace platform::screencast {

// A stream's `position` property, where the portal gives one.
struct StreamPosition {
  int x = 0, y = 0;
};

struct MonitorPlaces {
  std::vector<MonitorOrigin> origins; // one per stream, in the portal's order
  bool unplaced = false;              // some stream's place is unknown
};

// A stream with a position lies there. A stream without one is the whole desktop when it is
// the only stream (one monitor, or a workspace stream of all of them): at (0, 0). Among
// several, it has no known place: not placed.
MonitorPlaces PlaceMonitors(const std::vector<std::optional<StreamPosition>> &positions);

} // namespace platform::screencast
