// The tick on a Wayland session, paced by the cast's news: the real pacer, timers and frame
// store, with the loop's rounds and its clock driven by the test.
#include <gtest/gtest.h> // before Xlib, whose macros (None, Bool) break it

#include "platform/x11/sampling/cast_watch.h"

#include <climits>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

using namespace platform::x11;
using platform::screencast::FrameStore;

namespace {

struct Rig {
  FrameStore store;
  EventLoop loop{nullptr}; // its X connection is never used here
  TickPacer pacer{loop.Timers()};
  CastWatch watch{store, loop, pacer};
  TimerQueue::Id tick = 0;
  // Ahead of the steady clock, which the watch's reports use: a report's time is never later
  // than the tick it wakes.
  Millis now = NowMs() + 60'000;
  bool locked = false;
  int ticks = 0;
  std::function<void()> duringTick; // a write while the tick reads, if any

  Rig() {
    store.Reset({{0, 0}});
    store.StorePointer(0, 5, 5);
    tick = loop.Timers().Add(100, [this] { Tick(); });
    loop.Timers().SetEnabled(tick, true, now);
  }

  // The window's tick as the back end runs it: a locked one reads nothing.
  void Tick() {
    pacer.TickStarts(tick, now);
    ++ticks;
    if (!locked) {
      pacer.Looked();
      watch.BeforeRead();
      if (duringTick)
        duringTick();
    }
    pacer.TickEnded(tick, now);
  }

  // The loop's timers from deadline to deadline until `ms` later.
  void Advance(Millis ms) {
    const Millis end = now + ms;
    for (int wait; (wait = loop.Timers().TimeToNext(now)) >= 0 && now + wait <= end;) {
      now += wait;
      loop.Timers().FireDue(now);
    }
    now = end;
  }

  // One round of the loop's wait, without waiting; what the watch let it wait.
  int Round() {
    std::vector<pollfd> fds;
    const int wanted = watch.Prepare(fds);
    poll(fds.data(), fds.size(), 0);
    watch.Dispatch(fds.data(), fds.size());
    return wanted;
  }

  bool Rang() const {
    pollfd fd{store.Bell().Fd(), POLLIN, 0};
    return poll(&fd, 1, 0) == 1;
  }
  bool Parked() { return loop.Timers().TimeToNext(now) == INT_MAX; } // no clock at all
  bool DueNow() { return loop.Timers().TimeToNext(now) == 0; }

  // A write from another thread, as the cast's threads make them.
  void FromTheCast(const std::function<void(FrameStore &)> &write) {
    std::thread([&] { write(store); }).join();
  }
};

void MovePointer(FrameStore &store) {
  store.StorePointer(0, 6, 5);
}

} // namespace

TEST(CastWatch, AtRestTheTickWaitsOnNoClockUntilTheCastHasNews) {
  Rig rig;
  ASSERT_TRUE(rig.watch.Trusted()) << "no eventfd";
  rig.Advance(3000);
  ASSERT_TRUE(rig.pacer.Resting()) << "still for longer than the still period";
  EXPECT_TRUE(rig.Parked());
  const int resting = rig.ticks;
  rig.Advance(60'000);
  EXPECT_EQ(rig.Round(), -1) << "nothing new: the loop may sleep";
  rig.Advance(60'000);
  EXPECT_EQ(rig.ticks, resting) << "a tick ran with nothing new to show";

  const struct {
    const char *what;
    std::function<void(FrameStore &)> write;
  } news[] = {
      {"the pointer moved", MovePointer},
      {"a frame",
       [](FrameStore &s) {
         s.Reset({{0, 0}}), s.StorePointer(0, 5, 5);
       }},
      {"the cast over", [](FrameStore &s) { s.Clear(); }},
  };
  for (const auto &n : news) {
    SCOPED_TRACE(n.what);
    rig.FromTheCast(n.write);
    EXPECT_TRUE(rig.Rang());
    rig.Round();
    EXPECT_TRUE(rig.DueNow()) << "the first tick after news comes at once";
    EXPECT_FALSE(rig.Rang()) << "the ring was taken";
    const int before = rig.ticks;
    rig.Advance(1000);
    // The woken tick found a change: it stays on its grid for a still period, as on X11.
    EXPECT_GE(rig.ticks - before, 10);
    rig.Advance(2000);
    EXPECT_TRUE(rig.Parked()) << "at rest again";
  }
}

TEST(CastWatch, AwakeTheCastsNewsWakesNoOne) {
  // While the tick runs on its grid, frames and pointer positions cost the loop no wake-up.
  Rig rig;
  for (int i = 0; i < 10; ++i) {
    rig.FromTheCast([i](FrameStore &s) { s.StorePointer(0, i, 0); });
    EXPECT_FALSE(rig.Rang());
    EXPECT_EQ(rig.Round(), -1);
    rig.Advance(100);
  }
  EXPECT_FALSE(rig.pacer.Resting());
  EXPECT_LE(rig.loop.Timers().TimeToNext(rig.now), 100) << "on the grid";
}

TEST(CastWatch, NewsJustBeforeTheRestIsNotLost) {
  // A frame comes while the tick that starts the rest reads the store, before the bell is
  // armed: no ring comes for it, and the loop must not sleep on it.
  Rig rig;
  Millis lastNews = 0;
  std::optional<std::uint64_t> seen; // the first tick's read is news
  bool written = false;
  rig.duringTick = [&] {
    if (rig.store.Generation() != seen)
      lastNews = rig.now, seen = rig.store.Generation();
    if (!written && rig.now - lastNews >= kStillPeriod) {
      MovePointer(rig.store); // the tick has read already
      written = true;
    }
  };
  rig.Advance(2500);
  ASSERT_TRUE(written);
  ASSERT_TRUE(rig.pacer.Resting()) << "the rig missed the tick that starts the rest";
  EXPECT_FALSE(rig.Rang()) << "the write came before the arming";
  EXPECT_EQ(rig.Round(), 0) << "the loop must not wait";
  EXPECT_TRUE(rig.DueNow()) << "the tick that shows it comes at once";
}

TEST(CastWatch, LockedTheCastsNewsWakesNothing) {
  Rig rig;
  rig.Advance(200);
  rig.locked = true;
  rig.Advance(200);
  const int locked = rig.ticks;
  rig.FromTheCast(MovePointer);
  EXPECT_FALSE(rig.Rang());
  EXPECT_EQ(rig.Round(), -1);
  rig.Advance(60'000);
  EXPECT_EQ(rig.ticks, locked) << "a locked tick waits for an event";
  // Unlocked (a key), the next tick reads what came meanwhile.
  rig.locked = false;
  rig.loop.Timers().WakeHeld(rig.now);
  EXPECT_TRUE(rig.DueNow());
}

TEST(CastWatch, GoneItLeavesThePacerAndTheLoop) {
  FrameStore store;
  EventLoop loop(nullptr);
  TickPacer pacer(loop.Timers());
  {
    CastWatch watch(store, loop, pacer);
    watch.Rest(true);
  }
  // The cast's threads outlive the watch: their writes ring no one and touch nothing of it.
  store.StorePointer(0, 1, 1);
  store.Reset({{0, 0}});
  pollfd fd{store.Bell().Fd(), POLLIN, 0};
  EXPECT_EQ(poll(&fd, 1, 0), 0);
  pacer.Report(NowMs()); // would call the listener if it were still set
}
