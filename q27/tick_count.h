#pragma once
// A 64-bit millisecond counter over the OS's 32-bit one, which wraps every 49.7 days.
#include <cstdint>

// Widens a wrapping 32-bit source; the source is a seam so the wrap can be tested.
class TickCounter64 {
public:
  using Source = std::uint32_t (*)();
  explicit TickCounter64(Source source) : source_(source) {}
  std::int64_t Read();

private:
  Source source_;
  std::int64_t lastTick = -1; // no reading yet: the first one never counts as a wrap
  std::int64_t tickcount = 0; // 2^32 for every wrap seen
};

// Milliseconds since the system started, 64 bits wide.
std::int64_t GetTickCountINT64();
