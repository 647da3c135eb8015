#pragma once
// The next tick's flight (pointer_flight.h), sent ahead on a connection of its own behind a
// wait on the server's clock (server_clock.h): the server reads the pointer and the pixels
// when the tick is due and answers then, so a tick wakes the process once, for the answer,
// and what it shows is what the screen held at the tick's time. One flight is out at a time.
#include <xcb/sync.h>
#include <xcb/xcb.h>

#include <functional>
#include <memory>

#include "platform/x11/core/connection.h"
#include "platform/x11/loop/event_loop.h"
#include "platform/x11/sampling/pointer_flight.h"
#include "platform/x11/sampling/shared_pixels.h"

namespace platform::x11 {

class FlightAhead final : private PollPartner {
public:
  // `answered`: the flight's answer is in, or flights stopped working (the tick must not wait
  // for one). `sharedSide`: room for the largest square a flight reads.
  FlightAhead(const Connection &connection, EventLoop &loop, int sharedSide,
              std::function<void()> answered);
  ~FlightAhead();
  FlightAhead(const FlightAhead &) = delete;
  FlightAhead &operator=(const FlightAhead &) = delete;

  // The server offers the wait, and the connection stands.
  bool Available() const { return available_; }
  // Sends a flight for `guess` (side 0: the pointer alone), answered `delay` ms from now; false
  // when flights are not available or one is still out.
  bool Send(const Square &guess, Millis delay, int screenWidth, int screenHeight);
  // The answered flight, once; nullptr when none is in.
  std::shared_ptr<PointerFlight> Take();
  // Drops an answered flight; one still out stays until its answer comes.
  void Drop();

private:
  int Prepare(std::vector<pollfd> &fds) override;
  void Dispatch(const pollfd *fds, std::size_t count) override;
  bool UsesWindowsConnection() const override { return false; }
  void Lost();

  const Connection &connection_;
  xcb_connection_t *xcb_;
  EventLoop &loop_;
  std::function<void()> answered_;
  xcb_sync_counter_t clock_ = 0;
  std::unique_ptr<SharedPixels> shared_;
  bool available_ = false;
  std::shared_ptr<PointerFlight> flight_; // out, or answered and not yet taken
  bool in_ = false;                       // its answer has come
  Millis sentAt_ = 0, delay_ = 0;
};

} // namespace platform::x11
