#include "platform/x11/sampling/tick_pacer.h"

#include <algorithm>

namespace platform::x11 {

void TickPacer::TickStarts(TimerQueue::Id id, Millis now) {
  // A nested loop (a message box) may run ticks inside a tick: only the outermost one counts.
  if (depth_++ != 0)
    return;
  looked_ = changed_ = false;
  onAnswer_ = false;
  if (tick_ && id == *tick_) {
    // Only an answer that made this tick due is its own: one older was left by a tick that
    // did not run (stopped), or waited for a process that did not (a stall), and would show
    // what the screen was then.
    onAnswer_ = answered_ && now - *answered_ <= kAnswerSlack;
    answered_.reset();
    // Still awaited: this tick runs by the clock and asks itself; the answer is dropped.
    awaiting_.reset();
  }
}

void TickPacer::TickEnded(TimerQueue::Id id, Millis now) {
  if (--depth_ > 0)
    return;
  const bool trusted = listener_ && listener_->Trusted() && listener_->MayRest();
  if (looked_) {
    tick_ = id;
    lastChanged_ = changed_;
    lookers_.insert(id);
  } else if (!lookers_.contains(id)) {
    return; // a timer of another kind: it runs as it was set
  }
  // What this tick did not take, it does not show: no later tick may.
  onAnswer_ = false;
  if (ahead_)
    ahead_->DropAhead();
  switch (rule_.AfterTick(looked_, changed_, trusted, now)) {
  case NextTick::OnGrid:
    // As the queue scheduled it, asked ahead for that time: that needs no report of drawing,
    // so it holds under a compositing manager too.
    SendAhead(id, now);
    break;
  case NextTick::OnEvent:
    timers_.Hold(id);
    break;
  case NextTick::AfterRest:
    // Parked on no clock: a report, or the listener's own look, sets its deadline.
    timers_.SetDeadline(id, listener_ && listener_->LooksAtRest() ? kNever : now + kSafetyLook);
    break;
  }
  if (listener_)
    listener_->Rest(rule_.Resting());
}

void TickPacer::Report(Millis now) {
  if (!rule_.Resting() || !tick_ || timers_.Held(*tick_))
    return;
  rule_.Woken(now);
  lastChanged_ = true;
  timers_.SetDeadline(*tick_, now);
  if (listener_)
    listener_->Rest(false);
}

void TickPacer::LookNow(Millis now) {
  if (rule_.Resting() && tick_ && !timers_.Held(*tick_))
    timers_.SetDeadline(*tick_, now);
}

void TickPacer::SendAhead(TimerQueue::Id id, Millis now) {
  const auto due = timers_.Deadline(id);
  if (!ahead_ || !due || !ahead_->SendAhead(*due, now))
    return;
  awaiting_ = *due;
  // The answer makes it due; the clock runs it still, later, should the answer not come.
  timers_.SetDeadline(id, *due + kAnswerSlack);
}

void TickPacer::Answered(Millis now) {
  const auto due = awaiting_;
  awaiting_.reset();
  // No tick waits for it: one ran by the clock, or the timer stopped or is held. Or it was read
  // long after the server gave it, at its due time (the process stalled): the pointer may have
  // left that place since, and the tick, due by the clock by now, asks again itself.
  if (!due || !tick_ || !timers_.Deadline(*tick_) || now - *due > kAnswerSlack) {
    if (ahead_)
      ahead_->DropAhead();
    return;
  }
  // Its age counts from when the server answered, not from when it was read.
  answered_ = std::min(*due, now);
  // On its grid when the answer came on time, so that the ticks do not drift.
  timers_.SetDeadline(*tick_, std::min(*due, now));
}

} // namespace platform::x11
