#include "platform/x11/loop/event_loop.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace platform::x11 {

namespace {

// Events between two looks at the timers, so a flood of events cannot starve them.
constexpr int kEventsPerRound = 64;

bool IsInput(int type) {
  return type == KeyPress || type == KeyRelease || type == ButtonPress || type == ButtonRelease ||
         type == MotionNotify;
}

Time TimeOf(const XEvent &event) {
  switch (event.type) {
  case KeyPress:
  case KeyRelease:
    return event.xkey.time;
  case ButtonPress:
  case ButtonRelease:
    return event.xbutton.time;
  case MotionNotify:
    return event.xmotion.time;
  case EnterNotify:
  case LeaveNotify:
    return event.xcrossing.time;
  case PropertyNotify:
    return event.xproperty.time;
  case SelectionClear:
    return event.xselectionclear.time;
  default:
    return CurrentTime;
  }
}

} // namespace

Millis NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void EventLoop::Register(Window window, Window topLevel, EventTarget &target) {
  targets_[window] = {&target, topLevel};
}

void EventLoop::Unregister(Window window) noexcept {
  targets_.erase(window);
}

void EventLoop::RegisterType(int type, EventTarget &target) {
  typeTargets_[type] = &target;
}

void EventLoop::UnregisterType(int type) noexcept {
  typeTargets_.erase(type);
}

EventLoop::Modal::Modal(EventLoop &loop, Window topLevel) : loop_(loop) {
  loop_.modal_.push_back(topLevel);
}

EventLoop::Modal::~Modal() {
  loop_.modal_.pop_back();
}

bool EventLoop::Blocked(Window topLevel) const {
  return !modal_.empty() && modal_.back() != topLevel;
}

void EventLoop::Dispatch(XEvent &event) {
  // The input method sees every event first and may keep it (a compose sequence, say).
  if (XFilterEvent(&event, None))
    return;
  if (event.type == MappingNotify) {
    // A new keyboard layout: key lookups must use it from now on.
    XRefreshKeyboardMapping(&event.xmapping);
    return;
  }
  if (const Time t = TimeOf(event); t != CurrentTime)
    lastTime_ = t;
  if (const auto byType = typeTargets_.find(event.type); byType != typeTargets_.end()) {
    byType->second->HandleEvent(event);
    return;
  }
  const auto found = targets_.find(event.xany.window);
  if (found == targets_.end())
    return;
  if (IsInput(event.type) && Blocked(found->second.topLevel))
    return;
  found->second.target->HandleEvent(event);
  // A held timer found nothing to do; this event may have changed that (a key that unlocks).
  timers_.WakeHeld(NowMs());
}

void EventLoop::AddPartner(PollPartner &partner) {
  partners_.push_back(&partner);
}

void EventLoop::RemovePartner(PollPartner &partner) noexcept {
  partners_.erase(std::remove(partners_.begin(), partners_.end(), &partner), partners_.end());
}

bool EventLoop::Wait(int timeoutMs) {
  pollFds_.assign({{ConnectionNumber(display_), POLLIN, 0}, {wakeFd_, POLLIN, 0}});
  // A partner may leave (or another join) while one dispatches: work on a copy.
  const std::vector<PollPartner *> partners = partners_;
  std::vector<std::size_t> starts;
  for (PollPartner *partner : partners) {
    starts.push_back(pollFds_.size());
    const int wanted = partner->Prepare(pollFds_);
    if (wanted >= 0)
      timeoutMs = timeoutMs < 0 ? wanted : std::min(timeoutMs, wanted);
  }
  // Interrupted or not, the caller looks at the queue and the clock again. poll() skips a
  // negative descriptor.
  const int ready = poll(pollFds_.data(), pollFds_.size(), timeoutMs);
  if (ready > 0 && (pollFds_[1].revents & POLLIN)) {
    char drained[64];
    while (read(wakeFd_, drained, sizeof drained) > 0) {
    }
  }
  // Copied: a partner's dispatch may run a nested loop that waits with pollFds_ again.
  const std::vector<pollfd> results = pollFds_;
  for (std::size_t i = 0; i < partners.size(); ++i) {
    if (std::find(partners_.begin(), partners_.end(), partners[i]) == partners_.end())
      continue;
    const std::size_t end = i + 1 < partners.size() ? starts[i + 1] : results.size();
    partners[i]->Dispatch(results.data() + starts[i], end - starts[i]);
  }
  // Something came on the windows' connection, or a partner's work may have queued X events
  // or made requests: look again. A round woken for a partner's own connection alone leaves
  // the windows' one as it was, empty.
  return results[0].revents != 0 ||
         std::any_of(partners.begin(), partners.end(),
                     [](const PollPartner *p) { return p->UsesWindowsConnection(); });
}

bool EventLoop::RunUntil(const std::function<bool()> &done, const Options &options) {
  // After a wait that timed out there is nothing to read: the queue was empty before it and
  // the socket stayed quiet. Not looking then saves the system calls of XPending on every tick.
  bool look = true;
  for (;;) {
    if (done())
      return true;
    // XPending flushes the requests made since the last round, then reads what has arrived.
    for (int n = 0; n < kEventsPerRound && look && XPending(display_) > 0; ++n) {
      XEvent event;
      XNextEvent(display_, &event);
      Dispatch(event);
      if (done())
        return true;
    }
    Millis now = NowMs();
    if (options.timers && timers_.FireDue(now) > 0) {
      if (done())
        return true;
      now = NowMs();
    }
    if (options.until && now >= *options.until)
      return false;
    if (XPending(display_) > 0) {
      // A busy connection must not starve the partners: they get a round that does not wait.
      if (!partners_.empty())
        Wait(0);
      look = true;
      continue;
    }

    int timeout = options.timers ? timers_.TimeToNext(now) : -1;
    if (options.until) {
      const int left = WaitBefore(*options.until, now);
      timeout = timeout < 0 ? left : std::min(timeout, left);
    }
    look = Wait(timeout);
  }
}

} // namespace platform::x11
