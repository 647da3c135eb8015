#include "platform/x11/sampling/pointer_look.h"

#include <xcb/xcbext.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/x11/core/xcb_reply.h"
#include "platform/x11/sampling/server_clock.h"

namespace platform::x11 {

namespace {

// Past its interval by this much on the program's own clock, an answer is late: room for a
// loaded machine, within what a warped pointer may wait.
constexpr Millis kLateBy = 200;

} // namespace

PointerLook::PointerLook(const char *displayName, Window root, EventLoop &loop, Millis interval,
                         std::function<void()> found, std::function<void()> late)
    : xcb_(xcb_connect(displayName, nullptr)), root_(root), loop_(loop), interval_(interval),
      found_(std::move(found)), late_(std::move(late)) {
  if (xcb_connection_has_error(xcb_))
    return;
  clock_ = FindServerClock(xcb_);
  available_ = clock_ != 0;
  if (available_)
    loop_.AddPartner(*this);
}

PointerLook::~PointerLook() {
  if (available_)
    loop_.RemovePartner(*this);
  xcb_disconnect(xcb_); // a question still waiting on the server goes with it
}

void PointerLook::Start() {
  if (!available_)
    return;
  looking_ = true;
  // One still waiting keeps its time: a look comes no later than an interval from now.
  if (!asked_)
    Ask();
  else
    lateAt_ = std::min(lateAt_, NowMs() + interval_ + kLateBy);
}

void PointerLook::Ask() {
  AwaitServerTime(xcb_, clock_, interval_);
  asked_ = xcb_query_pointer(xcb_, root_);
  askedAt_ = NowMs();
  lateAt_ = askedAt_ + interval_ + kLateBy;
  xcb_flush(xcb_);
}

int PointerLook::Prepare(std::vector<pollfd> &fds) {
  fds.push_back({xcb_get_file_descriptor(xcb_), POLLIN, 0});
  return available_ && looking_ && asked_ ? WaitBefore(lateAt_, NowMs()) : -1;
}

void PointerLook::Dispatch(const pollfd *fds, std::size_t count) {
  if (!available_)
    return;
  // Only this reads the connection: with nothing come, there is nothing to read.
  if (count == 0 || fds[0].revents == 0) {
    if (looking_ && asked_ && NowMs() >= lateAt_) {
      // The question stays out; until it answers, the resting tick looks itself, once a
      // bound.
      lateAt_ = NowMs() + interval_ + kLateBy;
      late_();
    }
    return;
  }
  if (!ReadWaitingAnswers(xcb_)) {
    Lost();
    return;
  }
  if (!asked_)
    return;
  void *answer = nullptr;
  xcb_generic_error_t *error = nullptr;
  if (!xcb_poll_for_reply(xcb_, asked_->sequence, &answer, &error))
    return; // still waiting
  asked_.reset();
  const XcbReply<xcb_query_pointer_reply_t> reply(static_cast<xcb_query_pointer_reply_t *>(answer));
  std::free(error);
  // An answer long before its time: the server does not hold the question.
  if (!reply || NowMs() - askedAt_ < interval_ / 2) {
    Lost();
    return;
  }
  if (!looking_)
    return;
  std::optional<RootPoint> now;
  if (reply->same_screen)
    now = RootPoint{reply->root_x, reply->root_y};
  if (now != shown_) {
    looking_ = false;
    found_();
    return;
  }
  Ask();
}

void PointerLook::Lost() {
  available_ = false;
  asked_.reset();
  loop_.RemovePartner(*this);
  // The resting tick waits for the looks: it must run, and from now on look by the clock.
  if (looking_) {
    looking_ = false;
    found_();
  }
}

} // namespace platform::x11
