#pragma once
// Paces the timers that look at the screen (the window's tick) by the rules of rest_rule.h:
// each tick tells it whether it looked and whether what it found changed; the sampler tells it
// when the X server reports something that may change what the tick would find.
#include <set>

#include "platform/x11/loop/timer_queue.h"
#include "platform/x11/sampling/rest_rule.h"

namespace platform::x11 {

// What the pacer needs of whoever hears the screen's reports (sampler.h, cast_watch.h).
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
  // The program is about to repaint `window` (`width` x `height`), which the screen shows.
  virtual void Repainting(unsigned long window, int width, int height) {
    (void)window, (void)width, (void)height;
  }

protected:
  ~RestListener() = default;
};

// What the pacer needs of whoever sends the next tick's questions ahead, for the X server to
// answer when the tick is due: a tick then wakes the process once, for the answer, instead of
// once for its clock and once more for the answer.
class TickAhead {
public:
  // Sends the next tick's questions, for the server to answer at `due`; false where they cannot
  // go ahead now: the tick then runs by the clock and asks itself.
  virtual bool SendAhead(Millis due, Millis now) = 0;
  // Drops answers that came and that no tick took: they are no tick's now.
  virtual void DropAhead() = 0;

protected:
  ~TickAhead() = default;
};

class TickPacer {
public:
  explicit TickPacer(TimerQueue &timers) : timers_(timers) {}
  TickPacer(const TickPacer &) = delete;
  TickPacer &operator=(const TickPacer &) = delete;

  // nullptr where nothing reports the screen's changes: every tick that looks stays on its grid.
  void SetListener(RestListener *listener) { listener_ = listener; }
  // nullptr where nothing sends questions ahead: awake ticks run by the clock.
  void SetAhead(TickAhead *ahead) {
    ahead_ = ahead;
    awaiting_.reset();
    answered_.reset();
  }

  // Around each timer callback.
  void TickStarts(TimerQueue::Id id, Millis now);
  void TickEnded(TimerQueue::Id id, Millis now);

  // From inside a tick: it asked for the screen or the pointer; what it found differs from the
  // tick before.
  void Looked() { looked_ = true; }
  void Changed() { changed_ = true; }

  // A tick that runs while resting is the safety look, unless the listener looks itself.
  bool Resting() const { return rule_.Resting(); }
  // The last tick found something new (the pointer moving): the next one likely will too.
  bool Moving() const { return lastChanged_; }

  // Before the program repaints one of its windows: the listener may watch for its report.
  void Repainting(unsigned long window, int width, int height) {
    if (listener_)
      listener_->Repainting(window, width, height);
  }

  // The screen may have changed: a resting tick runs now.
  void Report(Millis now);
  // The listener's look at rest is late by the program's own clock (the server's runs slow): a
  // resting tick looks once now, as the safety look, and rests on unless it finds a change.
  void LookNow(Millis now);

  // The questions sent ahead are answered: the tick they were sent for runs now, unless the
  // answer, given by the server at its due time, is older than the slack by now.
  void Answered(Millis now);
  // Whether the tick under way runs on the answer to the questions sent ahead for it.
  bool OnAnswer() const { return onAnswer_; }
  // A tick whose answer is this late runs by the clock; an answer this old is no tick's.
  static constexpr Millis kAnswerSlack = 50;

private:
  TimerQueue &timers_;
  RestListener *listener_ = nullptr;
  RestRule rule_;
  std::optional<TimerQueue::Id> tick_;
  std::set<TimerQueue::Id> lookers_; // timers that looked at the screen at least once
  bool looked_ = false, changed_ = false, lastChanged_ = true;
  int depth_ = 0;
  TickAhead *ahead_ = nullptr;
  std::optional<Millis> awaiting_; // the due time of the questions sent ahead, not yet answered
  std::optional<Millis> answered_; // when the server answered, until their tick starts
  bool onAnswer_ = false;

  void SendAhead(TimerQueue::Id id, Millis now);
};

} // namespace platform::x11
