/*
 * Runs PlaceMonitors over a table of stream positions and compares the origins it returns, in
 * stream order, together with its flag for streams whose place is unknown.
 */
#include "platform/screencast/monitor_places.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace platform::screencast;

namespace {

struct Place {
  int x, y;
  bool placed;
};

TEST(MonitorPlaces, FromThePortalsPositions) {
  // Wraps a pair of coordinates so that a row can mix known positions with none.
  const auto at = [](int x, int y) { return std::optional<StreamPosition>({x, y}); };
  const std::optional<StreamPosition> none;
  const struct {
    const char *what;
    std::vector<std::optional<StreamPosition>> positions;
    std::vector<Place> places;
    // One missing position among several streams is enough: 1920, 0 beside none gives true, though
    // the first origin still counts as placed.
    bool unplaced;
  } cases[] = {
      {"no stream", {}, {}, false},
      {"GNOME, one monitor", {at(0, 0)}, {{0, 0, true}}, false},
      {"GNOME, two monitors", {at(0, 0), at(1024, 0)}, {{0, 0, true}, {1024, 0, true}}, false},
      {"left of the primary",
       {at(0, 0), at(-1280, 100)},
       {{0, 0, true}, {-1280, 100, true}},
       false},
      // KDE before 6.6 gives no position: one stream is the desktop (a monitor, or the
      // workspace stream of all of them) ...
      {"one stream, no position", {none}, {{0, 0, true}}, false},
      // ... several are monitors whose places nobody told.
      {"two streams, no positions", {none, none}, {{0, 0, false}, {0, 0, false}}, true},
      {"only one position", {at(1920, 0), none}, {{1920, 0, true}, {0, 0, false}}, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const MonitorPlaces places = PlaceMonitors(c.positions);
    // An assertion, not an expectation: the loop below indexes both lists with the same i, and a
    // shorter result would be read past its end.
    ASSERT_EQ(places.origins.size(), c.places.size());
    for (std::size_t i = 0; i < c.places.size(); ++i) {
      EXPECT_EQ(places.origins[i].x, c.places[i].x) << i;
      EXPECT_EQ(places.origins[i].y, c.places[i].y) << i;
      EXPECT_EQ(places.origins[i].placed, c.places[i].placed) << i;
    }
    EXPECT_EQ(places.unplaced, c.unplaced);
  }
}

} // namespace
