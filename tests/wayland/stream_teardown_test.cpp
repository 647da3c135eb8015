// The program's PipeWire streams torn down while a producer sends frames as fast as it can, as
// when one monitor's stream ends while another still delivers, or on exit. PipeWire asks the
// main loop to run a stream's `process`; once that loop has stopped, the request runs on the
// data thread itself, so a frame may arrive while the streams are being destroyed. None may be
// left in the store, where a tick would read a buffer already unmapped.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/screencast/frame_store.h"
#include "platform/screencast/pipewire_streams.h"
#include "stream_producer.h"
#include "tests/support/x_session.h"
#include "wayland_session.h"

using namespace platform::screencast;

namespace {

// A connection of our own to the session's PipeWire, as the portal hands one out.
int PipeWireRemote() {
  const char *runtime = std::getenv("XDG_RUNTIME_DIR");
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s/pipewire-0", runtime ? runtime : "");
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

TEST(StreamTeardown, NoFrameOutlivesItsStreamsWhileFramesPour) {
  TempDir home("msw-wl-teardown");
  const WaylandSession session(home.Path(), false);
  test_portal::Scenario scenario;
  scenario.framesPerSecond = 1000;
  scenario.monitors.push_back({});
  scenario.monitors.back().width = scenario.monitors.back().height = 64;
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // A producer of its own each round: the same one stops being linked after a few consumers.
    test_portal::StreamProducer producer(scenario);
    producer.Point(0, 5, 5);
    FrameStore store;
    store.Reset({{0, 0, true, 64, 64}});
    {
      const int remote = PipeWireRemote();
      ASSERT_GE(remote, 0) << "no PipeWire socket";
      PipeWireStreams streams(remote, producer.Nodes(), store, nullptr);
      ASSERT_TRUE(WaitFor([&] { return store.ShowsAFrame() && store.Pointer(); }, 20))
          << "no frame came\n"
          << session.Logs();
    }
    EXPECT_FALSE(store.ShowsAFrame()) << "a frame was stored as its stream went";
    platform::CaptureBuffer capture(1);
    EXPECT_FALSE(store.Copy(capture, 5, 5)); // would read a buffer PipeWire took back
  }
}

} // namespace
