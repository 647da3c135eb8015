/*
 * Replays timed events against the proof that a compositor reports the program's own repaints, and
 * checks after each event whether it holds. A repaint is awaited until a report that touches its
 * box arrives within the bound. Enough of these in a row prove it, and one miss or a new selection
 * owner withdraws it. Times are plain numbers handed in with each call, so nothing sleeps and
 * events must be listed in time order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/x11/sampling/compositor_proof.h"

namespace {

using platform::x11::CompositorProof;
using platform::x11::kProofRepaints;
using platform::x11::kRecheckPeriod;
using platform::x11::kReportBound;
using platform::x11::Millis;
using platform::x11::RootBox;

constexpr RootBox kPanel{10, 20, 30, 30};
// As x, y, width and height it ends at row 24 while the panel starts at row 20: a report need only
// overlap the repainted box, not cover it.
constexpr RootBox kOverPanel{0, 0, 45, 25}; // a bounding box that reaches into the panel
constexpr RootBox kElsewhere{400, 300, 200, 200};

enum class Step { Repaint, Report, Owner, Look };

// The box counts for Repaint and Report only; the other steps leave it empty.
struct Event {
  Step step;
  Millis at;
  RootBox box;
  bool proven; // after the event, at its time
};

// `n` of the program's repaints of the panel, each reported `after` ms later, every 100 ms from
// `from` on; proven from the `kProofRepaints`th report on where `proves` (or all along where
// `provenBefore`).
std::vector<Event> Reported(int n, Millis from, Millis after, bool provenBefore, bool proves) {
  std::vector<Event> events;
  for (int i = 0; i < n; ++i) {
    // With n = 5, from = 0 and after = 20 the repaints fall at 0, 100 up to 400 and the reports at
    // 20, 120 up to 420. Keep `after` within 100, or a report would be listed before an earlier
    // repaint.
    const Millis at = from + 100 * i;
    // Repaints carry `provenBefore` even after the proof is reached, so a run that proves must not
    // be longer than kProofRepaints.
    events.push_back({Step::Repaint, at, kPanel, provenBefore});
    events.push_back({Step::Report, at + after, kOverPanel,
                      provenBefore || (proves && i + 1 >= kProofRepaints)});
  }
  return events;
}

// Events are replayed in list order, so `more` must start later than `first` ends.
std::vector<Event> Then(std::vector<Event> first, const std::vector<Event> &more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

struct Case {
  const char *what;
  std::vector<Event> events;
};

TEST(CompositorProof, ProvenByOwnRepaintsReportedInARowWithdrawnByOneLeftUnreported) {
  const Millis late = kReportBound + 1;
  // The last repaint of a proving run is at 100 * (kProofRepaints - 1), so this moment lies 100 ms
  // past the point where the next check falls due.
  const Millis recheck = 100 * kProofRepaints + kRecheckPeriod; // proven, the next check
  const Case cases[] = {
      {"five reported repaints prove it, and not four",
       Reported(kProofRepaints, 0, 20, false, true)},
      {"reports at the bound still count", Reported(kProofRepaints, 0, kReportBound, false, true)},
      {"reports past the bound do not", Reported(kProofRepaints, 0, late, false, false)},
      {"reports elsewhere than the panel prove nothing",
       {{Step::Repaint, 0, kPanel, false},
        {Step::Report, 10, kElsewhere, false},
        {Step::Repaint, 100, kPanel, false},
        {Step::Report, 110, kElsewhere, false},
        {Step::Look, 1000, {}, false}}},
      {"reports of painting with no repaint awaited prove nothing",
       {{Step::Report, 10, kOverPanel, false},
        {Step::Report, 20, kOverPanel, false},
        {Step::Report, 30, kOverPanel, false},
        {Step::Report, 40, kOverPanel, false},
        {Step::Report, 50, kOverPanel, false},
        {Step::Report, 60, kOverPanel, false}}},
      {"while one repaint is awaited, the others a tick makes are not checked",
       Then({{Step::Repaint, 0, kPanel, false},
             {Step::Repaint, 0, {50, 20, 30, 30}, false},
             {Step::Repaint, 0, {90, 20, 30, 30}, false},
             {Step::Repaint, 0, {10, 60, 100, 14}, false},
             {Step::Repaint, 0, {10, 80, 100, 14}, false},
             {Step::Report, 16, {0, 0, 200, 100}, false}},
            Reported(kProofRepaints - 2, 100, 20, false, false))}, // one short
      {"a miss between reported repaints starts the count afresh",
       Then(Reported(kProofRepaints - 1, 0, 20, false, false),
            Then({{Step::Repaint, 1000, kPanel, false},
                  {Step::Report, 1000 + late, kOverPanel, false}},
                 Reported(kProofRepaints, 2000, 20, false, true)))},
      {"proven, an unreported repaint withdraws it at the bound, without waiting for an event",
       Then(Reported(kProofRepaints, 0, 20, false, true),
            {{Step::Repaint, recheck, kPanel, true},
             {Step::Look, recheck + kReportBound, {}, true},
             {Step::Look, recheck + late, {}, false},
             // What comes later counts towards a new proof only.
             {Step::Report, recheck + late + 5, kOverPanel, false}})},
      {"a new owner of the selection, or none, starts afresh",
       Then(Reported(kProofRepaints, 0, 20, false, true),
            Then({{Step::Owner, 3000, {}, false}},
                 Reported(kProofRepaints, 4000, 20, false, true)))},
  };
  for (const Case &c : cases) {
    // Each row starts unproven, with nothing awaited.
    CompositorProof proof;
    for (const Event &e : c.events) {
      switch (e.step) {
      case Step::Repaint:
        // A repaint that Checks turns down is never handed over. In the row with five repaints at
        // time 0 only the first is, so the wide report counts once: 1 and 3 more make 4, one short
        // of 5.
        if (proof.Checks(e.at))
          proof.Repainted(e.box, e.at);
        break;
      case Step::Report:
        proof.Reported(e.box, e.at);
        break;
      case Step::Owner:
        proof.OwnerChanged();
        break;
      // Does nothing but let the time pass, so the check below shows that an overdue report
      // withdraws the proof without any further call.
      case Step::Look:
        break;
      }
      EXPECT_EQ(proof.Proven(e.at), e.proven) << c.what << ", at " << e.at;
    }
  }
}

TEST(CompositorProof, ProvenItChecksOneRepaintInARecheckPeriod) {
  CompositorProof proof;
  // Repaints go in here without asking Checks first: each is reported after 20 ms, before the next
  // one comes at 100 ms.
  for (const Event &e : Reported(kProofRepaints, 0, 20, false, true))
    e.step == Step::Repaint ? proof.Repainted(e.box, e.at) : proof.Reported(e.box, e.at);
  const Millis last = 100 * (kProofRepaints - 1); // the last checked repaint
  ASSERT_TRUE(proof.Proven(last + 20));
  // The recheck period runs from the last checked repaint, so 100 ms later is too soon.
  EXPECT_FALSE(proof.Checks(last + 100));
  EXPECT_TRUE(proof.Checks(last + kRecheckPeriod));
  proof.Repainted(kPanel, last + kRecheckPeriod);
  // Awaiting that one's report, no other is checked; unreported, it is missed all the same.
  EXPECT_FALSE(proof.Checks(last + kRecheckPeriod + kReportBound / 2));
  EXPECT_FALSE(proof.Proven(last + kRecheckPeriod + kReportBound + 1));
  // Unproven, every repaint is checked.
  EXPECT_TRUE(proof.Checks(last + kRecheckPeriod + kReportBound + 2));
}

TEST(CompositorProof, EachEndedProofIsANewRun) {
  // What the tick read in an earlier run may have changed unreported since.
  CompositorProof proof;
  const unsigned first = proof.Run();
  for (const Event &e : Reported(kProofRepaints, 0, 20, false, true))
    e.step == Step::Repaint ? proof.Repainted(e.box, e.at) : proof.Reported(e.box, e.at);
  EXPECT_EQ(proof.Run(), first) << "proven";
  proof.Repainted(kPanel, 2000);
  // One millisecond past the bound, this report counts as a miss although its box is the panel
  // itself.
  proof.Reported(kPanel, 2000 + kReportBound + 1);
  const unsigned missed = proof.Run();
  EXPECT_NE(missed, first) << "after a miss";
  proof.OwnerChanged();
  // The miss had already ended the proof, yet a change of owner must still give a new run number.
  EXPECT_NE(proof.Run(), missed) << "after a new owner";
}

} // namespace
