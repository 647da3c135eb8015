#pragma once
// Paces the timers that look at the screen (the window's tick) by the rules of rest_rule.h:
// each tick tells it whether it looked and whether what it found changed; the screen watch
// tells it when the X server reports something that may change what the tick would find.
#include <set>

#include "platform/x11/rest_rule.h"
#include "platform/x11/timer_queue.h"

namespace platform::x11 {

// What the pacer needs of the screen watch.
class RestListener {
public:
  virtual bool Trusted() const = 0;
  // Whether the tick may rest: only where pointer motion is reported too.
  virtual bool MayRest() const = 0;
  // Resting: wait for pointer motion reports; awake: the tick itself follows the pointer.
  virtual void Rest(bool resting) = 0;
  // Whether, while resting, the listener itself looks for what no report tells (a warped
  // pointer) and reports what it finds: the resting tick then waits for reports alone, with no
  // clock. Otherwise the tick runs as the safety look.
  virtual bool LooksAtRest() const = 0;

protected:
  ~RestListener() = default;
};

class TickPacer {
public:
  explicit TickPacer(TimerQueue &timers) : timers_(timers) {}
  TickPacer(const TickPacer &) = delete;
  TickPacer &operator=(const TickPacer &) = delete;

  // nullptr where nothing reports the screen's changes: every tick that looks stays on its grid.
  void SetListener(RestListener *listener) { listener_ = listener; }

  // Around each timer callback.
  void TickStarts();
  void TickEnded(TimerQueue::Id id, Millis now);

  // From inside a tick: it asked for the screen or the pointer; what it found differs from the
  // tick before.
  void Looked() { looked_ = true; }
  void Changed() { changed_ = true; }

  // A tick that runs while resting is the safety look, unless the listener looks itself.
  bool Resting() const { return rule_.Resting(); }
  // The last tick found something new (the pointer moving): the next one likely will too.
  bool Moving() const { return lastChanged_; }

  // The screen may have changed: a resting tick runs now.
  void Report(Millis now);

private:
  TimerQueue &timers_;
  RestListener *listener_ = nullptr;
  RestRule rule_;
  std::optional<TimerQueue::Id> tick_;
  std::set<TimerQueue::Id> lookers_; // timers that looked at the screen at least once
  bool looked_ = false, changed_ = false, lastChanged_ = true;
  int depth_ = 0;
};

} // namespace platform::x11
