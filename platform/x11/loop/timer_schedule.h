#pragma once
// Deadline arithmetic of a periodic timer, in milliseconds of a monotonic clock. Deadlines
// stay on the grid of the first one, so ticks do not drift; a timer that fell behind skips
// the ticks it missed instead of firing them in a burst.
#include <cstdint>

namespace platform::x11 {

using Millis = std::int64_t;
// A deadline that never comes.
inline constexpr Millis kNever = INT64_MAX;

// The deadline after the one that just fired: one interval later, or the first grid point
// after `now` when that one has passed already.
Millis NextDeadline(Millis fired, unsigned interval, Millis now);

// How long poll() may sleep before `deadline`: 0 when it has come, at most INT_MAX.
int WaitBefore(Millis deadline, Millis now);

} // namespace platform::x11
