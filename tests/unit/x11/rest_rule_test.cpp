/*
 * Checks the two parts that let sampling ticks go to rest. DamageBox gathers reported drawing into
 * one bounding box and tells whether it touches the sampled square. RestRule is told after each
 * tick whether it looked, saw a change and could trust the reports, and answers when the next tick
 * is due. The rule keeps state between calls, so the tests feed it ticks in rising time order. All
 * times are passed in, so no test waits on a real clock.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/x11/sampling/rest_rule.h"

namespace {

using platform::Square;
using platform::x11::DamageBox;
using platform::x11::kSafetyLook;
using platform::x11::kStillPeriod;
using platform::x11::Millis;
using platform::x11::NextTick;
using platform::x11::RestRule;

struct Rect {
  int x, y, width, height;
};

// The reports are added in order to one box before the square is asked about; the square is its
// left, its top and its side.
struct TouchCase {
  const char *what;
  std::vector<Rect> reported;
  Square square;
  bool touches;
};

TEST(DamageBox, TouchesWhatItsBoundingBoxCovers) {
  // Right and bottom edges are exclusive. The square {10, 10, 21} covers 10 to 30, so a report
  // ending at x = 10 or starting at y = 31 misses it, while one of width 11 from x = 0 reaches
  // column 10.
  const TouchCase cases[] = {
      {"nothing reported", {}, {10, 10, 21}, false},
      {"far away", {{500, 500, 40, 40}}, {10, 10, 21}, false},
      {"ends just left of the square", {{0, 10, 10, 5}}, {10, 10, 21}, false},
      {"one pixel inside its left column", {{0, 10, 11, 1}}, {10, 10, 21}, true},
      {"starts just below the square", {{10, 31, 5, 5}}, {10, 10, 21}, false},
      {"covers it all", {{0, 0, 1024, 768}}, {10, 10, 21}, true},
      {"inside it", {{20, 20, 1, 1}}, {10, 10, 21}, true},
      // Drawing inside a box is not reported again: the box's gap counts as drawn.
      {"two reports either side: the box spans the gap",
       {{0, 0, 5, 5}, {100, 100, 5, 5}},
       {40, 40, 21},
       true},
      {"empty reports are none", {{20, 20, 0, 5}, {20, 20, 5, 0}}, {10, 10, 21}, false},
      {"negative places: the box ends at -6", {{-50, -50, 45, 45}}, {-5, -5, 5}, false},
      {"negative places, touching", {{-50, -50, 45, 45}}, {-6, -6, 5}, true},
      {"a square of no pixels", {{0, 0, 1024, 768}}, {10, 10, 0}, false},
  };
  for (const TouchCase &c : cases) {
    // A new box for each case, since reports pile up until Clear.
    DamageBox box;
    for (const Rect &r : c.reported)
      box.Add(r.x, r.y, r.width, r.height);
    EXPECT_EQ(box.Touches(c.square), c.touches) << c.what;
  }
}

// Clear must drop the old extent as well as the answer, or the next report would only widen a box
// that already covered 0 to 99.
TEST(DamageBox, ClearedItTouchesNothingUntilTheNextReport) {
  DamageBox box;
  box.Add(0, 0, 100, 100);
  box.Clear();
  EXPECT_TRUE(box.Empty());
  EXPECT_FALSE(box.Touches({10, 10, 21}));
  box.Add(15, 15, 1, 1);
  EXPECT_TRUE(box.Touches({10, 10, 21}));
}

// One tick as the pacer sees it, at `at` ms.
struct Tick {
  Millis at;
  bool looked, changed, trusted;
  NextTick next;
};

// The rule comes by reference so that a test can play some ticks, act on it, and play more on the
// same state.
void Play(const std::vector<Tick> &ticks, RestRule &rule, const char *what) {
  for (const Tick &t : ticks)
    EXPECT_EQ(rule.AfterTick(t.looked, t.changed, t.trusted, t.at), t.next)
        << what << ", tick at " << t.at;
}

TEST(RestRule, RestsOnlyAfterAStillPeriodWhereReportsAreTrusted) {
  const Millis rest = kStillPeriod;
  {
    // The period is counted from the last change and its end is inclusive: changed at 0, the tick
    // at exactly `rest` is the first to rest. Looks made while resting keep it there until one
    // finds a change.
    RestRule rule;
    Play({{0, true, true, true, NextTick::OnGrid},
          {100, true, false, true, NextTick::OnGrid},
          {rest - 100, true, false, true, NextTick::OnGrid},
          {rest, true, false, true, NextTick::AfterRest},
          {rest + kSafetyLook, true, false, true, NextTick::AfterRest},  // the safety look
          {rest + 2 * kSafetyLook, true, true, true, NextTick::OnGrid}}, // found a warp: awake
         rule, "still, then a change");
    EXPECT_FALSE(rule.Resting());
  }
  {
    // The change at rest / 2 moves the earliest rest to rest / 2 + rest; the tick at `rest` has
    // been still for only half the period.
    RestRule rule;
    Play({{0, true, false, true, NextTick::OnGrid},
          {rest / 2, true, true, true, NextTick::OnGrid},
          {rest, true, false, true, NextTick::OnGrid}, // still since rest / 2 only
          {rest + rest / 2, true, false, true, NextTick::AfterRest}},
         rule, "a change restarts the still period");
  }
  {
    // Still time without trust counts for nothing. Ten periods pass untrusted, then the count
    // begins at the first trusted tick, 10 * rest + 100, and ends one period later. Losing trust
    // ends a rest at once.
    RestRule rule;
    Play({{0, true, false, false, NextTick::OnGrid},
          {10 * rest, true, false, false, NextTick::OnGrid},
          {10 * rest + 100, true, false, true, NextTick::OnGrid}, // trusted from now on
          {11 * rest + 100, true, false, true, NextTick::AfterRest},
          {12 * rest, true, false, false, NextTick::OnGrid}}, // a compositor came
         rule, "untrusted reports: today's tick");
  }
}

// A tick that did not look is no evidence of stillness, so it answers OnEvent whether or not
// reports are trusted. The first look afterwards, at + 70, starts the period anew, which is why 2
// * kStillPeriod is still 70 ms too early.
TEST(RestRule, ATickThatLookedAtNothingWaitsForAnEvent) {
  RestRule rule;
  Play({{0, true, false, true, NextTick::OnGrid},
        {kStillPeriod, true, false, true, NextTick::AfterRest},
        {kStillPeriod + 50, false, false, true, NextTick::OnEvent}, // locked
        {kStillPeriod + 60, false, false, false, NextTick::OnEvent},
        // Unlocked: awake for a whole still period again before it rests.
        {kStillPeriod + 70, true, false, true, NextTick::OnGrid},
        {2 * kStillPeriod, true, false, true, NextTick::OnGrid},
        {2 * kStillPeriod + 70, true, false, true, NextTick::AfterRest}},
       rule, "locked while resting, then unlocked");
}

TEST(RestRule, AReportWakesItForAWholeStillPeriod) {
  RestRule rule;
  Play({{0, true, false, true, NextTick::OnGrid},
        {kStillPeriod, true, false, true, NextTick::AfterRest}},
       rule, "rested");
  ASSERT_TRUE(rule.Resting());
  // Woken restarts the count at the time it is given, although no tick saw a change: one
  // millisecond short of a full period from 5000 is still OnGrid.
  rule.Woken(5000); // raw motion, say, that came back to the same place
  EXPECT_FALSE(rule.Resting());
  Play({{5000, true, false, true, NextTick::OnGrid},
        {5000 + kStillPeriod - 1, true, false, true, NextTick::OnGrid},
        {5000 + kStillPeriod, true, false, true, NextTick::AfterRest}},
       rule, "woken");
}

} // namespace
