#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "platform/x11/loop/timer_queue.h"
#include "platform/x11/loop/timer_schedule.h"

namespace {

using platform::x11::Millis;
using platform::x11::NextDeadline;
using platform::x11::TimerQueue;
using platform::x11::WaitBefore;

struct DeadlineCase {
  const char *what;
  Millis fired;
  unsigned interval;
  Millis now;
  Millis next;
};

const DeadlineCase kDeadlines[] = {
    {"on time", 1000, 100, 1000, 1100},
    {"a little late: the grid holds", 1000, 100, 1030, 1100},
    {"early clock", 1000, 100, 999, 1100},
    {"late by exactly one interval: that tick is skipped", 1000, 100, 1100, 1200},
    {"far behind: missed ticks are skipped", 1000, 100, 1350, 1400},
    {"very far behind", 0, 100, 1'000'000'050, 1'000'000'100},
    {"odd interval", 7, 33, 100, 106},
};

TEST(TimerSchedule, NextDeadlineStaysOnTheGrid) {
  for (const DeadlineCase &c : kDeadlines)
    EXPECT_EQ(NextDeadline(c.fired, c.interval, c.now), c.next) << c.what;
}

TEST(TimerSchedule, NoDriftUnderLateWakeUps) {
  // Each wake-up comes 0 to 40 ms late; after 1000 ticks the deadline is still on the grid
  // of the first one, which now + interval scheduling would not be.
  const Millis start = 5000;
  Millis deadline = start;
  for (int tick = 0; tick < 1000; ++tick) {
    const Millis now = deadline + (tick * 37) % 41;
    deadline = NextDeadline(deadline, 100, now);
  }
  EXPECT_EQ(deadline, start + 1000 * 100);
}

TEST(TimerSchedule, WaitBeforeTheDeadline) {
  EXPECT_EQ(WaitBefore(1100, 1000), 100);
  EXPECT_EQ(WaitBefore(1000, 1000), 0);
  EXPECT_EQ(WaitBefore(900, 1000), 0);
  EXPECT_EQ(WaitBefore(Millis{1} << 40, 0), INT_MAX);
}

TEST(TimerQueue, FiresWhenDueOnceAndReschedules) {
  TimerQueue timers;
  int fired = 0;
  const auto id = timers.Add(100, [&] { ++fired; });
  EXPECT_EQ(timers.FireDue(1'000'000), 0) << "a new timer does not run";
  EXPECT_EQ(timers.TimeToNext(0), -1);

  timers.SetEnabled(id, true, 0);
  EXPECT_EQ(timers.TimeToNext(0), 100);
  EXPECT_EQ(timers.TimeToNext(60), 40);
  EXPECT_EQ(timers.FireDue(99), 0);
  EXPECT_EQ(timers.FireDue(100), 1);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(timers.FireDue(100), 0) << "one tick fires once";
  EXPECT_EQ(timers.TimeToNext(100), 100);

  // 350 ms late: one tick, not four, and the next stays on the grid.
  EXPECT_EQ(timers.FireDue(550), 1);
  EXPECT_EQ(fired, 2);
  EXPECT_EQ(timers.TimeToNext(550), 50);

  timers.SetEnabled(id, false, 560);
  EXPECT_EQ(timers.FireDue(10'000), 0);
  EXPECT_EQ(timers.TimeToNext(10'000), -1);
}

TEST(TimerQueue, AsTheLoopDrivesItTicksStayOnTheGrid) {
  // The event loop sleeps for TimeToNext, wakes up late by what the machine is busy with, and
  // fires what is due. On the test's own clock: every wake-up 0 to 40 ms late, one 250 ms.
  TimerQueue timers;
  const Millis start = 1000;
  Millis now = start;
  std::vector<Millis> ticks;
  const auto id = timers.Add(100, [&] { ticks.push_back(now); });
  timers.SetEnabled(id, true, now);
  for (int wake = 0; wake < 200; ++wake) {
    const int wait = timers.TimeToNext(now);
    ASSERT_GE(wait, 0);
    now += wait + (wake == 100 ? 250 : (wake * 37) % 41);
    EXPECT_EQ(timers.FireDue(now), 1);
  }
  int offGrid = 0;
  for (std::size_t k = 0; k < ticks.size(); ++k) {
    offGrid += (ticks[k] - start) % 100 > 40;
    if (k > 0) {
      EXPECT_GT(ticks[k] - ticks[k - 1], 40) << "a burst after tick " << k;
    }
  }
  EXPECT_EQ(offGrid, 1) << "only the late tick is off the grid: lateness does not add up";
  // 200 ticks, and the two the late one overran were skipped, not made up.
  EXPECT_EQ((ticks.back() - start) / 100, 202);
}

TEST(TimerQueue, ZeroIntervalNeverRuns) {
  TimerQueue timers;
  int fired = 0;
  const auto id = timers.Add(0, [&] { ++fired; });
  timers.SetEnabled(id, true, 0);
  EXPECT_FALSE(timers.Running(id));
  EXPECT_EQ(timers.FireDue(1000), 0);
  EXPECT_EQ(fired, 0);
}

TEST(TimerQueue, CallbacksMayRemoveAndAddTimers) {
  TimerQueue timers;
  std::vector<std::string> log;
  TimerQueue::Id first = 0, second = 0, added = 0;
  first = timers.Add(100, [&] {
    log.push_back("first");
    timers.Remove(first);  // itself, while running
    timers.Remove(second); // another one due in the same round
    added = timers.Add(50, [&] { log.push_back("added"); });
    timers.SetEnabled(added, true, 100);
  });
  second = timers.Add(100, [&] { log.push_back("second"); });
  timers.SetEnabled(first, true, 0);
  timers.SetEnabled(second, true, 0);

  EXPECT_EQ(timers.FireDue(100), 1);
  EXPECT_EQ(timers.FireDue(150), 1);
  EXPECT_EQ(timers.FireDue(1000), 1);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "added", "added"}));
  EXPECT_FALSE(timers.Running(first));
  EXPECT_TRUE(timers.Running(added));
}

TEST(TimerQueue, NestedLoopsDoNotRefireTheRunningTick) {
  // A message box opened inside a tick runs its own loop, which fires timers too.
  TimerQueue timers;
  int outer = 0, inner = 0;
  TimerQueue::Id id = 0;
  id = timers.Add(100, [&] {
    ++outer;
    if (outer == 1) {
      inner += timers.FireDue(100); // same time: this tick is not due again
      inner += timers.FireDue(200); // the next tick is
    }
  });
  timers.SetEnabled(id, true, 0);
  EXPECT_EQ(timers.FireDue(100), 1);
  EXPECT_EQ(inner, 1);
  EXPECT_EQ(outer, 2);
  EXPECT_EQ(timers.TimeToNext(200), 100);
}

TEST(TimerQueue, DisablingInsideTheCallbackHolds) {
  TimerQueue timers;
  int fired = 0;
  TimerQueue::Id id = 0;
  id = timers.Add(100, [&] {
    ++fired;
    timers.SetEnabled(id, false, 100);
  });
  timers.SetEnabled(id, true, 0);
  timers.FireDue(100);
  timers.FireDue(1000);
  EXPECT_EQ(fired, 1);
  timers.SetEnabled(id, true, 1000); // restarted: one interval from now
  EXPECT_EQ(timers.TimeToNext(1000), 100);
}

TEST(TimerQueue, AHeldTimerWaitsForAWakeThenKeepsItsInterval) {
  TimerQueue timers;
  int fired = 0;
  const auto id = timers.Add(100, [&] { ++fired; });
  timers.SetEnabled(id, true, 0);
  timers.Hold(id);
  EXPECT_TRUE(timers.Held(id));
  EXPECT_EQ(timers.TimeToNext(0), -1) << "the loop may sleep until an event";
  EXPECT_EQ(timers.FireDue(100'000), 0);

  timers.WakeHeld(100'050);
  EXPECT_FALSE(timers.Held(id));
  EXPECT_EQ(timers.TimeToNext(100'050), 0) << "due at once";
  EXPECT_EQ(timers.FireDue(100'050), 1);
  EXPECT_EQ(timers.TimeToNext(100'050), 100) << "then on a grid from the wake";

  timers.Hold(id);
  timers.SetEnabled(id, true, 200'000); // enabling again ends the hold too
  EXPECT_EQ(timers.TimeToNext(200'000), 100);
  timers.WakeHeld(200'010); // nothing held: no change
  EXPECT_EQ(timers.TimeToNext(200'010), 90);
  EXPECT_EQ(fired, 1);
}

TEST(TimerQueue, ADeadlineMovedOnLaterOnesFollowFromIt) {
  TimerQueue timers;
  int fired = 0;
  const auto id = timers.Add(100, [&] { ++fired; });
  timers.SetDeadline(id, 5); // not running: nothing to move
  EXPECT_EQ(timers.TimeToNext(0), -1);
  timers.SetEnabled(id, true, 0);
  timers.SetDeadline(id, 2000);
  EXPECT_EQ(timers.FireDue(1999), 0);
  EXPECT_EQ(timers.FireDue(2000), 1);
  EXPECT_EQ(timers.TimeToNext(2000), 100);
  timers.Hold(id);
  timers.SetDeadline(id, 2010); // a new deadline ends a hold
  EXPECT_EQ(timers.FireDue(2010), 1);
  EXPECT_EQ(fired, 2);
}

} // namespace
