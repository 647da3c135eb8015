#pragma once
// Whether a compositing manager's painting is reported, as a pure rule over the program's own
// repaints and the root's DAMAGE reports. Under a compositing manager the program's windows
// reach the screen only through its painting, so a report over a window the program just
// repainted, soon after, shows that this compositing manager's painting is reported. Several
// in a row prove it; one repaint left unreported withdraws it at once, and a new owner of the
// selection (or none) starts afresh.
#include <optional>

#include "platform/x11/loop/timer_schedule.h"

namespace platform::x11 {

// How soon after the program's own repaint the compositing manager's report must come: a few
// of its frames, with room for a loaded machine's software GL.
inline constexpr Millis kReportBound = 300;
// Own repaints reported in a row before the reports count as proof.
inline constexpr int kProofRepaints = 5;
// One repaint is checked at a time (each check costs a round trip for its place, and a report
// a wake-up); once proven, one in this long.
inline constexpr Millis kRecheckPeriod = 5000;

// A rectangle on the root, in pixels.
struct RootBox {
  int x = 0, y = 0, width = 0, height = 0;
};

class CompositorProof {
public:
  // The selection changed hands, or its owner left: nothing shown before counts.
  void OwnerChanged();
  // Whether the repaint about to happen is to be checked (its report re-armed and awaited).
  bool Checks(Millis now) const;
  // A checked repaint of `box`, just before it is drawn.
  void Repainted(const RootBox &box, Millis now);
  // A report of drawing on the root over `box`.
  void Reported(const RootBox &box, Millis now);
  // Whether the compositing manager's painting is, as far as the program can tell, reported.
  bool Proven(Millis now) const;
  // Counts the proofs ended: what was read in an earlier one may have changed unreported.
  unsigned Run() const { return run_; }

private:
  struct Awaited {
    RootBox box;
    Millis at;
  };
  bool Overdue(Millis now) const;
  // A repaint whose report did not come in time ends the proof.
  void Settle(Millis now);

  std::optional<Awaited> awaited_;
  int reported_ = 0; // checked repaints reported in a row
  unsigned run_ = 0;
  Millis lastChecked_ = 0;
};

} // namespace platform::x11
