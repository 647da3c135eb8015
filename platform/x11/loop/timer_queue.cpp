/*
 * Keeps timers in a map by id and fires the due ones against a time the caller passes in; nothing
 * here reads a clock. TimeToNext tells how long a caller may sleep, and FireDue then runs what has
 * come due. Both pass over stopped and held timers. An id that is no longer in the map is ignored,
 * so a late call after Remove is harmless.
 */
#include "platform/x11/loop/timer_queue.h"

#include <vector>

namespace platform::x11 {

TimerQueue::Id TimerQueue::Add(unsigned interval, std::function<void()> callback) {
  const Id id = nextId_++;
  Entry entry;
  entry.interval = interval;
  entry.callback = std::make_shared<const std::function<void()>>(std::move(callback));
  entries_.emplace(id, std::move(entry));
  return id;
}

void TimerQueue::Remove(Id id) noexcept {
  entries_.erase(id);
}

void TimerQueue::SetEnabled(Id id, bool enabled, Millis now) {
  const auto found = entries_.find(id);
  if (found == entries_.end())
    return;
  Entry &entry = found->second;
  entry.running = enabled && entry.interval > 0;
  entry.held = false;
  if (entry.running)
    entry.deadline = now + entry.interval;
}

bool TimerQueue::Running(Id id) const {
  const auto found = entries_.find(id);
  return found != entries_.end() && found->second.running;
}

void TimerQueue::Hold(Id id) {
  const auto found = entries_.find(id);
  if (found != entries_.end() && found->second.running)
    found->second.held = true;
}

bool TimerQueue::Held(Id id) const {
  const auto found = entries_.find(id);
  return found != entries_.end() && found->second.running && found->second.held;
}

void TimerQueue::SetDeadline(Id id, Millis deadline) {
  const auto found = entries_.find(id);
  if (found == entries_.end() || !found->second.running)
    return;
  found->second.held = false;
  found->second.deadline = deadline;
}

std::optional<Millis> TimerQueue::Deadline(Id id) const {
  const auto found = entries_.find(id);
  if (found == entries_.end() || !found->second.running || found->second.held)
    return std::nullopt;
  return found->second.deadline;
}

void TimerQueue::WakeHeld(Millis now) {
  for (auto &[id, entry] : entries_)
    if (entry.running && entry.held) {
      entry.held = false;
      // The old deadline is given up, so the timer's grid starts again from here and later ticks
      // are counted from this moment.
      entry.deadline = now;
    }
}

int TimerQueue::FireDue(Millis now) {
  // The ids are collected first because a callback may erase the very entry a walk over the map
  // stands on. A timer that a callback adds waits for a later call.
  std::vector<Id> due;
  for (const auto &[id, entry] : entries_)
    if (entry.running && !entry.held && entry.deadline <= now)
      due.push_back(id);

  int fired = 0;
  for (const Id id : due) {
    // An earlier callback may have removed, stopped or restarted this one.
    const auto found = entries_.find(id);
    if (found == entries_.end() || !found->second.running || found->second.held ||
        found->second.deadline > now)
      continue;
    Entry &entry = found->second;
    // Rescheduled before the call: a nested loop inside it must not fire this tick again.
    entry.deadline = NextDeadline(entry.deadline, entry.interval, now);
    // This copy of the shared pointer keeps the function alive if the callback removes its own
    // timer. The entry may be gone after the call, so it is not touched again.
    const auto callback = entry.callback;
    ++fired;
    if (*callback)
      (*callback)();
  }
  return fired;
}

int TimerQueue::TimeToNext(Millis now) const {
  int best = -1;
  for (const auto &[id, entry] : entries_) {
    if (!entry.running || entry.held)
      continue;
    const int wait = WaitBefore(entry.deadline, now);
    // A negative best means no timer found yet; 0 cannot serve for that, being the wait of an
    // overdue timer.
    if (best < 0 || wait < best)
      best = wait;
  }
  return best;
}

} // namespace platform::x11
