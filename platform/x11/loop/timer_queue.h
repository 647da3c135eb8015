#pragma once
// The periodic timers of the event loop. A timer's callback may add, remove, enable or disable
// timers, itself included, and may run a nested loop that fires timers again.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/x11/loop/timer_schedule.h"

namespace platform::x11 {

class TimerQueue {
public:
  using Id = std::uint64_t;

  // A new timer, not running. An interval of 0 never runs.
  Id Add(unsigned interval, std::function<void()> callback);
  void Remove(Id id) noexcept;
  // Enabling starts counting one interval from `now`.
  void SetEnabled(Id id, bool enabled, Millis now);
  bool Running(Id id) const;
  // A running timer held fires no more until WakeHeld(); enabling or a new deadline ends it.
  void Hold(Id id);
  bool Held(Id id) const;
  // Moves a running timer's next deadline; its later ones follow on from there.
  void SetDeadline(Id id, Millis deadline);
  // A running timer's next deadline; nullopt when it is stopped or held.
  std::optional<Millis> Deadline(Id id) const;
  // Held timers become due at `now`: something happened that may change what they find.
  void WakeHeld(Millis now);

  // Fires every running timer whose deadline has come, each once; returns how many fired.
  int FireDue(Millis now);
  // Milliseconds until the earliest deadline, -1 when no timer runs.
  int TimeToNext(Millis now) const;

private:
  struct Entry {
    unsigned interval = 0;
    std::shared_ptr<const std::function<void()>> callback; // kept alive while it runs
    bool running = false;
    bool held = false;
    Millis deadline = 0;
  };
  std::map<Id, Entry> entries_;
  Id nextId_ = 1;
};

} // namespace platform::x11
