#include <gtest/gtest.h>

#include "platform/x11/sampling/screen_choice.h"

namespace {

using platform::x11::UseScreencast;

TEST(ScreenChoice, TheCastOnAWaylandSessionByItsServerThenByTheRoot) {
  const struct {
    bool wayland, xwayland, rootReadable;
    bool cast, rootAsked;
  } cases[] = {
      // An X11 session samples its root, whatever the server (a nested Xwayland too).
      {false, false, true, false, false},
      {false, false, false, false, false},
      {false, true, true, false, false},
      {false, true, false, false, false},
      // Xwayland in a Wayland session: the cast, even when its root answers (with black).
      {true, true, true, true, false},
      {true, true, false, true, false},
      // Another server in a Wayland session (Xvfb, Xephyr): its root, when it can be read.
      {true, false, true, false, true},
      {true, false, false, true, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "wayland " << c.wayland << ", xwayland " << c.xwayland
                                    << ", root readable " << c.rootReadable);
    bool asked = false;
    EXPECT_EQ(UseScreencast(c.wayland, c.xwayland,
                            [&] {
                              asked = true;
                              return c.rootReadable;
                            }),
              c.cast);
    EXPECT_EQ(asked, c.rootAsked); // each read is a round trip to the server
  }
}

} // namespace
