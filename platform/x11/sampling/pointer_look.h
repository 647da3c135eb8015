#pragma once
// The resting program's slow look at the pointer, for what no report tells (a warped pointer),
// at one wake-up a look. On a connection of its own, each question waits on the server for a
// second of the server's own clock (SYNC's Await on SERVERTIME) before it is asked, so the
// process sleeps until the answer comes, instead of waking once for its clock and once more
// for the answer. The connection holds no other request behind the wait. The program's own
// clock bounds each wait: a server whose clock runs slow answers late, and the tick then looks
// itself.
#include <xcb/sync.h>
#include <xcb/xcb.h>

#include <functional>
#include <optional>

#include "platform/x11/loop/event_loop.h"
#include "platform/x11/loop/timer_schedule.h"
#include "platform/x11/sampling/pointer_flight.h"

namespace platform::x11 {

class PointerLook final : private PollPartner {
public:
  // `found`: a look found the pointer elsewhere than shown, or the looks stopped working.
  // `late`: an answer has not come by the program's own clock; the looks go on.
  PointerLook(const char *displayName, Window root, EventLoop &loop, Millis interval,
              std::function<void()> found, std::function<void()> late);
  ~PointerLook();
  PointerLook(const PointerLook &) = delete;
  PointerLook &operator=(const PointerLook &) = delete;

  // The server offers the wait, and the connection stands.
  bool Available() const { return available_; }
  // Where the window shows the pointer (nullopt: on no screen of ours), after each tick.
  void Shown(const std::optional<RootPoint> &pointer) { shown_ = pointer; }
  // Looks every interval while looking.
  void Start();
  void Stop() { looking_ = false; }

private:
  int Prepare(std::vector<pollfd> &fds) override;
  void Dispatch(const pollfd *fds, std::size_t count) override;
  bool UsesWindowsConnection() const override { return false; }
  void Ask();
  void Lost();

  xcb_connection_t *xcb_;
  Window root_;
  EventLoop &loop_;
  Millis interval_;
  std::function<void()> found_, late_;
  xcb_sync_counter_t clock_ = 0; // SERVERTIME
  bool available_ = false, looking_ = false;
  std::optional<xcb_query_pointer_cookie_t> asked_;
  Millis askedAt_ = 0;
  Millis lateAt_ = 0; // by the program's clock, while looking with a question out
  std::optional<RootPoint> shown_;
};

} // namespace platform::x11
