/*
 * Counts the program's own repaints that were reported in time. Repainted sets the one awaited
 * box, and an overlapping Reported clears it and adds to the count. A wait longer than
 * kReportBound resets the count and raises run_, but only at the next Repainted or Reported: the
 * const queries just test for the lapse.
 */
#include "platform/x11/sampling/compositor_proof.h"

namespace platform::x11 {

namespace {

bool Overlap(const RootBox &a, const RootBox &b) {
  if (a.width <= 0 || a.height <= 0 || b.width <= 0 || b.height <= 0)
    return false;
  const long aRight = static_cast<long>(a.x) + a.width, aBottom = static_cast<long>(a.y) + a.height;
  const long bRight = static_cast<long>(b.x) + b.width, bBottom = static_cast<long>(b.y) + b.height;
  // Strict comparisons, so boxes that merely share an edge do not overlap.
  return a.x < bRight && b.x < aRight && a.y < bBottom && b.y < aBottom;
}

} // namespace

void CompositorProof::OwnerChanged() {
  awaited_.reset();
  reported_ = 0;
  ++run_;
}

bool CompositorProof::Checks(Millis now) const {
  if (Overdue(now))
    return true; // missed: the proof starts afresh with this one
  if (awaited_)
    return false;
  return !Proven(now) || now - lastChecked_ >= kRecheckPeriod;
}

void CompositorProof::Repainted(const RootBox &box, Millis now) {
  Settle(now);
  if (box.width <= 0 || box.height <= 0)
    return;
  awaited_ = Awaited{box, now};
  lastChecked_ = now;
}

void CompositorProof::Reported(const RootBox &box, Millis now) {
  // Settling first drops an overdue wait, so a late report finds nothing awaited and cannot count.
  Settle(now);
  if (!awaited_ || !Overlap(awaited_->box, box))
    return;
  awaited_.reset();
  ++reported_;
}

bool CompositorProof::Proven(Millis now) const {
  return reported_ >= kProofRepaints && !Overdue(now);
}

bool CompositorProof::Overdue(Millis now) const {
  return awaited_ && now - awaited_->at > kReportBound;
}

void CompositorProof::Settle(Millis now) {
  if (!Overdue(now))
    return;
  awaited_.reset();
  reported_ = 0;
  ++run_;
}

} // namespace platform::x11
