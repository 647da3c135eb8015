/*
 * Extends the OS's 32-bit tick count to 64 bits by adding 2^32 whenever a reading is lower than
 * the one before.
 */
#include "q27/tick_count.h"

#include "platform/os.h"

std::int64_t TickCounter64::Read() {
  const auto tick = static_cast<std::int64_t>(source_());
  // After 4294967290 a reading of 5 yields 4294967301. Two wraps between reads would count as one
  // at most, so Read must run at least once per wrap period.
  if (lastTick > tick)
    tickcount += std::int64_t{1} << 32;
  lastTick = tick;
  return tickcount + tick;
}

std::int64_t GetTickCountINT64() {
  // One counter serves all callers, because the wraps seen so far live in it.
  static TickCounter64 counter(&platform::TickCount32);
  return counter.Read();
}
