#include "platform/x11/sampling/flight_ahead.h"

#include "platform/x11/sampling/server_clock.h"

namespace platform::x11 {

namespace {

// Below this, an early answer cannot be told from one on time.
constexpr Millis kShortestCheckedDelay = 20;

} // namespace

FlightAhead::FlightAhead(const Connection &connection, EventLoop &loop, int sharedSide,
                         std::function<void()> answered)
    : connection_(connection), xcb_(xcb_connect(DisplayString(connection.Dpy()), nullptr)),
      loop_(loop), answered_(std::move(answered)) {
  if (xcb_connection_has_error(xcb_))
    return;
  clock_ = FindServerClock(xcb_);
  if (clock_ == 0)
    return;
  shared_ = std::make_unique<SharedPixels>(xcb_, connection_.Root(), sharedSide);
  available_ = true;
  loop_.AddPartner(*this);
}

FlightAhead::~FlightAhead() {
  if (available_)
    loop_.RemovePartner(*this);
  // A flight still waiting on the server goes with the connection, unanswered.
  if (flight_)
    flight_->Abandon();
  flight_.reset();
  shared_.reset();
  xcb_disconnect(xcb_);
}

bool FlightAhead::Send(const Square &guess, Millis delay, int screenWidth, int screenHeight) {
  if (!available_ || flight_)
    return false;
  AwaitServerTime(xcb_, clock_, delay);
  flight_ = std::make_shared<PointerFlight>(connection_, xcb_, guess, screenWidth, screenHeight,
                                            shared_.get());
  in_ = false;
  sentAt_ = NowMs();
  delay_ = delay;
  return true;
}

std::shared_ptr<PointerFlight> FlightAhead::Take() {
  if (!in_)
    return nullptr;
  in_ = false;
  return std::move(flight_);
}

void FlightAhead::Drop() {
  // Answered: its copy is done, and the memory free for the next.
  if (in_)
    flight_.reset();
  in_ = false;
}

int FlightAhead::Prepare(std::vector<pollfd> &fds) {
  fds.push_back({xcb_get_file_descriptor(xcb_), POLLIN, 0});
  return -1;
}

void FlightAhead::Dispatch(const pollfd *fds, std::size_t count) {
  // Only this reads the connection between ticks: with nothing come, there is nothing to read.
  if (!available_ || count == 0 || fds[0].revents == 0)
    return;
  if (!ReadWaitingAnswers(xcb_)) {
    Lost();
    return;
  }
  if (!flight_ || in_ || !flight_->Arrived())
    return;
  in_ = true;
  // An answer long before its time: the server does not hold the questions, and flights
  // would follow one another without pause.
  if (delay_ >= kShortestCheckedDelay && NowMs() - sentAt_ < delay_ / 2) {
    Lost();
    return;
  }
  answered_();
}

void FlightAhead::Lost() {
  available_ = false;
  loop_.RemovePartner(*this);
  // Never sent again: nothing reads the memory, so nothing need wait for a copy into it.
  if (flight_)
    flight_->Abandon();
  flight_.reset();
  in_ = false;
  // A tick waiting for the answer runs now, and asks itself.
  answered_();
}

} // namespace platform::x11
