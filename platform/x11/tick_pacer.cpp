#include "platform/x11/tick_pacer.h"

namespace platform::x11 {

void TickPacer::TickStarts() {
  // A nested loop (a message box) may run ticks inside a tick: only the outermost one counts.
  if (depth_++ == 0)
    looked_ = changed_ = false;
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
  switch (rule_.AfterTick(looked_, changed_, trusted, now)) {
  case NextTick::OnGrid:
    break; // as the queue scheduled it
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

} // namespace platform::x11
