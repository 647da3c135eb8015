/*
 * Feeds scripted 32-bit readings to a TickCounter64 and compares the widened results, then checks
 * that the system's counter does not run backwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "q27/tick_count.h"

namespace {

std::vector<std::uint32_t> g_readings;
std::size_t g_next = 0;
std::uint32_t FakeTicks() {
  // Throws if the counter takes more readings than the script holds.
  return g_readings.at(g_next++);
}

std::vector<std::int64_t> ReadAll(std::vector<std::uint32_t> readings) {
  g_readings = std::move(readings);
  g_next = 0;
  TickCounter64 counter(&FakeTicks);
  std::vector<std::int64_t> out;
  for (std::size_t i = 0; i < g_readings.size(); ++i)
    out.push_back(counter.Read());
  return out;
}

TEST(TickCount, WidensAcrossWraps) {
  // 5 is below the reading before it, so one wrap is added: 4294967296 + 5 = 4294967301.
  EXPECT_EQ(ReadAll({4294967290u, 5u}), (std::vector<std::int64_t>{4294967290LL, 4294967301LL}));
  // The first reading never counts as a wrap, even at 0; equal readings are not wraps.
  EXPECT_EQ(ReadAll({0u, 0u, 7u}), (std::vector<std::int64_t>{0, 0, 7}));
  // Two wraps add up: the last reading becomes 2 * 2^32 + 1.
  EXPECT_EQ(ReadAll({0xFFFFFFFFu, 0u, 0xFFFFFFFFu, 1u}),
            (std::vector<std::int64_t>{0xFFFFFFFFLL, 0x100000000LL, 0x1FFFFFFFFLL, 0x200000001LL}));
}

TEST(TickCount, SystemCounterDoesNotGoBack) {
  const std::int64_t first = GetTickCountINT64();
  const std::int64_t second = GetTickCountINT64();
  EXPECT_GE(first, 0);
  EXPECT_GE(second, first);
}

} // namespace
