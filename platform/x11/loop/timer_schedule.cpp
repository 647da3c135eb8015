/*
 * Computes a periodic timer's next deadline and the capped wait before one.
 */
#include "platform/x11/loop/timer_schedule.h"

#include <climits>

namespace platform::x11 {

Millis NextDeadline(Millis fired, unsigned interval, Millis now) {
  if (interval == 0)
    return now;
  const Millis next = fired + interval;
  if (next > now)
    return next;
  // With fired 100, interval 50 and now 260, next is 150 and missed 3, giving 300.
  const Millis missed = (now - next) / interval + 1;
  return next + missed * interval;
}

int WaitBefore(Millis deadline, Millis now) {
  if (deadline <= now)
    return 0;
  const Millis wait = deadline - now;
  return wait > INT_MAX ? INT_MAX : static_cast<int>(wait);
}

} // namespace platform::x11
