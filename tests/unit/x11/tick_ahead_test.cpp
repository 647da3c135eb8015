// Awake ticks asked ahead: the real pacer and timers, with a sender of questions and a screen
// watch played by the test, and the loop's clock driven by it.
#include <gtest/gtest.h> // before Xlib, whose macros (None, Bool) break it

#include "platform/x11/sampling/tick_pacer.h"

#include <climits>
#include <optional>
#include <vector>

using namespace platform::x11;

namespace {

struct Watch final : RestListener {
  bool trusted = true;
  bool Trusted() const override { return trusted; }
  bool MayRest() const override { return true; }
  void Rest(bool) override {}
  bool LooksAtRest() const override { return true; }
};

// Plays the flight sent ahead: one out at a time, answered when the test says.
struct Ahead final : TickAhead {
  std::vector<Millis> sent; // the due times asked for
  bool out = false, in = false;
  int dropped = 0;
  bool SendAhead(Millis due, Millis) override {
    if (out || in)
      return false;
    sent.push_back(due);
    out = true;
    return true;
  }
  void DropAhead() override {
    if (in)
      ++dropped;
    in = false;
  }
};

struct Rig {
  TimerQueue timers;
  TickPacer pacer{timers};
  Watch watch;
  Ahead ahead;
  TimerQueue::Id tick = 0;
  Millis now = 1000;
  bool locked = false, changing = true;
  struct Ran {
    Millis at;
    bool onAnswer, took;
  };
  std::vector<Ran> ran;

  Rig() {
    pacer.SetListener(&watch);
    pacer.SetAhead(&ahead);
    tick = timers.Add(100, [this] { Tick(); });
    timers.SetEnabled(tick, true, now);
  }

  // The window's tick as the back end runs it: it takes the answer when it runs on one.
  void Tick() {
    pacer.TickStarts(tick, now);
    bool took = false;
    if (!locked) {
      pacer.Looked();
      if (pacer.OnAnswer() && ahead.in)
        ahead.in = false, took = true;
      if (changing)
        pacer.Changed();
    }
    ran.push_back({now, pacer.OnAnswer(), took});
    pacer.TickEnded(tick, now);
  }

  // The loop's timers from deadline to deadline until `ms` later.
  void Advance(Millis ms) {
    const Millis end = now + ms;
    for (int wait; (wait = timers.TimeToNext(now)) >= 0 && now + wait <= end;) {
      now += wait;
      timers.FireDue(now);
    }
    now = end;
  }

  // As Advance, with the server answering each flight on time.
  void Run(Millis ms) {
    const Millis end = now + ms;
    for (;;) {
      if (ahead.out && ahead.sent.back() <= end) {
        Answer();
        continue;
      }
      const int wait = timers.TimeToNext(now);
      if (wait < 0 || now + wait > end)
        break;
      now += wait;
      timers.FireDue(now);
    }
    now = end;
  }

  // The server answers `late` ms after the due time asked, and the loop runs what is due.
  void Answer(Millis late = 0) {
    ASSERT_TRUE(ahead.out);
    now = ahead.sent.back() + late;
    ahead.out = false;
    ahead.in = true;
    pacer.Answered(now);
    timers.FireDue(now);
  }
};

} // namespace

TEST(TickAhead, AwakeTicksRunOnTheirAnswerAndKeepTheirGrid) {
  Rig rig;
  rig.Advance(100); // the first tick asks for itself
  ASSERT_EQ(rig.ran.size(), 1u);
  ASSERT_EQ(rig.ahead.sent, (std::vector<Millis>{1200}));
  rig.Advance(100 + TickPacer::kAnswerSlack - 1);
  EXPECT_EQ(rig.ran.size(), 1u) << "the clock ran a tick whose answer was awaited";

  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const std::size_t before = rig.ran.size();
    rig.Answer(i % 2); // on time, or a millisecond late
    ASSERT_EQ(rig.ran.size(), before + 1) << "the answer did not run the tick";
    EXPECT_TRUE(rig.ran.back().onAnswer);
    EXPECT_TRUE(rig.ran.back().took);
    // Asked for the next grid point, not drifting by the answer's lateness.
    EXPECT_EQ(rig.ahead.sent.back(), 1300 + 100 * i);
  }
  EXPECT_EQ(rig.ahead.dropped, 0);
}

TEST(TickAhead, AnAnswerThatIsLateLetsTheClockRunTheTickAndIsThenDropped) {
  Rig rig;
  rig.Advance(100);
  rig.Advance(100 + TickPacer::kAnswerSlack);
  ASSERT_EQ(rig.ran.size(), 2u) << "no answer, and the clock did not run the tick";
  EXPECT_FALSE(rig.ran.back().onAnswer) << "a tick with no answer must ask itself";
  EXPECT_EQ(rig.ahead.sent.size(), 1u) << "sent again while one was still out";

  rig.Answer(TickPacer::kAnswerSlack + 10); // after that tick ran: it is no one's
  EXPECT_EQ(rig.ahead.dropped, 1);
  EXPECT_EQ(rig.ran.size(), 2u) << "the late answer ran a tick off its grid";
  rig.Advance(100);
  EXPECT_EQ(rig.ran.size(), 3u);
  EXPECT_EQ(rig.ahead.sent.size(), 2u) << "asked ahead again once the late one was in";
}

TEST(TickAhead, AwakeTicksAskAheadWhetherOrNotDrawingIsReportedAndOnlyReportsLetThemRest) {
  // Asking ahead needs no report of drawing: under a compositing manager (reports not trusted)
  // every tick runs on its answer, and never rests. Locked, or at rest, nothing is asked.
  const struct {
    const char *what;
    bool locked, changing, trusted;
    bool asks, rests; // in the three seconds after the still period
  } cases[] = {
      {"locked", true, true, true, false, false},
      {"a compositing manager paints, the colour changes", false, true, false, true, false},
      {"a compositing manager paints, nothing changes", false, false, false, true, false},
      {"drawing is reported, the colour changes", false, true, true, true, false},
      {"drawing is reported, nothing changes", false, false, true, false, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    rig.locked = c.locked;
    rig.changing = c.changing;
    rig.watch.trusted = c.trusted;
    rig.Run(3000); // past the still period
    const std::size_t sent = rig.ahead.sent.size(), ran = rig.ran.size();
    rig.Run(3000);
    EXPECT_EQ(rig.pacer.Resting(), c.rests);
    if (c.locked) {
      EXPECT_EQ(sent, 0u) << "asked ahead of a tick that looks at nothing";
    }
    if (!c.asks) {
      EXPECT_EQ(rig.ahead.sent.size(), sent) << "asked ahead";
      continue;
    }
    // One tick each 100 ms, each on the answer sent ahead for it.
    EXPECT_GE(rig.ran.size() - ran, 29u);
    EXPECT_EQ(rig.ahead.sent.size() - sent, rig.ran.size() - ran);
    for (std::size_t i = ran; i < rig.ran.size(); ++i)
      EXPECT_TRUE(rig.ran[i].onAnswer && rig.ran[i].took) << "the tick at " << rig.ran[i].at;
  }
}

TEST(TickAhead, ACompositingManagerThatStartsEndsTheRestAndOneThatEndsLetsItRestAgain) {
  Rig rig;
  rig.changing = false;
  rig.Run(3000);
  ASSERT_TRUE(rig.pacer.Resting());
  // The watch learns of a new owner of the compositing manager's selection: it reports.
  rig.watch.trusted = false;
  rig.pacer.Report(rig.now);
  const std::size_t ran = rig.ran.size();
  rig.Run(3000);
  EXPECT_FALSE(rig.pacer.Resting()) << "rested where drawing is not reported";
  EXPECT_GE(rig.ran.size() - ran, 29u) << "the tick did not keep its 100 ms";
  EXPECT_TRUE(rig.ran.back().onAnswer) << "not asked ahead under the compositing manager";
  // It ends: reports are trusted again, and the still tick rests after its still period.
  rig.watch.trusted = true;
  rig.pacer.Report(rig.now);
  rig.Run(3000);
  EXPECT_TRUE(rig.pacer.Resting());
}

TEST(TickAhead, AnAnswerNoTickTookIsNeverShownLater) {
  {
    // Stopped while the answer was awaited: the answer comes to no one.
    Rig rig;
    rig.Advance(100);
    rig.timers.SetEnabled(rig.tick, false, rig.now);
    rig.Answer();
    EXPECT_EQ(rig.ahead.dropped, 1);
    rig.timers.SetEnabled(rig.tick, true, rig.now);
    rig.Advance(100);
    ASSERT_EQ(rig.ran.size(), 2u);
    EXPECT_FALSE(rig.ran.back().onAnswer);
  }
  {
    // Stopped after the answer made it due, before it ran; started again much later.
    Rig rig;
    rig.Advance(100);
    rig.ahead.out = false, rig.ahead.in = true;
    rig.now = rig.ahead.sent.back();
    rig.pacer.Answered(rig.now);
    rig.timers.SetEnabled(rig.tick, false, rig.now);
    rig.Advance(5000);
    rig.timers.SetEnabled(rig.tick, true, rig.now);
    rig.Advance(100);
    ASSERT_EQ(rig.ran.size(), 2u);
    EXPECT_FALSE(rig.ran.back().onAnswer) << "a tick ran on an answer five seconds old";
    EXPECT_FALSE(rig.ran.back().took);
    EXPECT_EQ(rig.ahead.dropped, 1) << "the old answer was kept";
  }
  {
    // Locked when its answer came: the tick runs, looks at nothing, and leaves it.
    Rig rig;
    rig.Advance(100);
    rig.locked = true;
    rig.Answer();
    EXPECT_EQ(rig.ahead.dropped, 1);
    EXPECT_TRUE(rig.timers.Held(rig.tick)) << "locked: asleep until an event";
  }
}

TEST(TickAhead, AnAnswerOlderThanTheSlackAtItsTicksStartIsNoTicks) {
  // The process may stall (stopped, suspended, a loaded machine) between the server's answer
  // and the tick: what counts is how long ago the server answered, at its due time, not when
  // the answer was read. An older one shows a place the pointer may have left long ago.
  const Millis slack = TickPacer::kAnswerSlack;
  const struct {
    const char *what;
    Millis readLate; // after the due time, the answer is read
    Millis runLate;  // after that, the loop runs what is due
  } cases[] = {
      {"on time", 0, 0},
      {"read within the slack", slack, 0},
      {"read just past the slack", slack + 1, 0},
      {"read after a stall of three seconds", 3000, 0},
      {"read on time, run after a stall", 0, 3000},
      {"read and run within the slack", slack / 2, slack - slack / 2},
      {"read and run just past it", slack / 2, slack - slack / 2 + 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    rig.Advance(100); // the first tick asks for itself, and asks ahead for the next
    ASSERT_TRUE(rig.ahead.out);
    const Millis due = rig.ahead.sent.back();
    rig.now = due + c.readLate;
    rig.ahead.out = false, rig.ahead.in = true;
    rig.pacer.Answered(rig.now);
    rig.now += c.runLate;
    rig.timers.FireDue(rig.now);
    ASSERT_EQ(rig.ran.size(), 2u) << "the stalled tick did not run at once";
    const bool fresh = c.readLate + c.runLate <= slack;
    EXPECT_EQ(rig.ran.back().onAnswer, fresh);
    EXPECT_EQ(rig.ran.back().took, fresh);
    EXPECT_EQ(rig.ahead.dropped, fresh ? 0 : 1) << "an old answer was kept";
    EXPECT_EQ(rig.ran.back().at, rig.now);
    // Whatever came of it, the ticks go on asking ahead.
    EXPECT_EQ(rig.ahead.sent.size(), 2u);
  }
}

TEST(TickAhead, AnOverdueLookAtRestRunsTheRestingTickOnceAndItRestsOn) {
  // The listener's look waits on the server's clock; when the program's own clock says it is
  // late, the resting tick looks once itself, without leaving its rest.
  Rig rig;
  rig.changing = false;
  rig.Run(3000);
  ASSERT_TRUE(rig.pacer.Resting());
  const std::size_t parked = rig.ran.size();
  rig.Advance(5000);
  ASSERT_EQ(rig.ran.size(), parked) << "a resting tick ran with no report and no late look";

  rig.pacer.LookNow(rig.now);
  rig.timers.FireDue(rig.now);
  ASSERT_EQ(rig.ran.size(), parked + 1) << "the late look did not run the tick";
  EXPECT_EQ(rig.ran.back().at, rig.now);
  EXPECT_TRUE(rig.pacer.Resting()) << "it found nothing new: it rests on";
  rig.Advance(5000);
  EXPECT_EQ(rig.ran.size(), parked + 1) << "it ran again by itself";

  // Awake, the tick runs on its grid anyway: a late look changes nothing.
  Rig awake;
  awake.Run(300);
  const auto deadline = awake.timers.Deadline(awake.tick);
  awake.pacer.LookNow(awake.now);
  EXPECT_EQ(awake.timers.Deadline(awake.tick), deadline);
}
