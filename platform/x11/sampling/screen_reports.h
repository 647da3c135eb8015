#pragma once
// What the X server reports of changes to the screen, so that a tick need not read what did not
// change and a still program can sleep: drawing into the root (DAMAGE, at its bounding-box
// level), pointer motion (XInput 2 raw motion, selected only while resting), and who owns the
// compositing manager's selection. Drawing is trusted with no compositing manager, and under one
// only once its painting of the program's own repaints is seen reported (compositor_proof.h):
// one that paints through OpenGL may draw without a report.
//
// The reports come on the sampler's side connection (sampler.h), never on the windows' one,
// whose ticks ask through XCB: there Xlib aborted now and then on a report's sequence number.
// They are re-armed on the windows' connection, just before the read they must follow, so the
// order needs no round trip.
#include <xcb/xcb.h>

#include <functional>
#include <memory>
#include <optional>

#include "platform/capture_buffer.h"
#include "platform/x11/core/connection.h"
#include "platform/x11/sampling/compositor_proof.h"
#include "platform/x11/sampling/rest_rule.h"
#include "platform/x11/sampling/tick_pacer.h"

namespace platform::x11 {

class ScreenReports {
public:
  // Asks for the reports on `side`; nullptr where DAMAGE 1, XFixes 2 or XInput 2.1 are missing.
  // `collect`: reads what has come on `side` and hands each event to Handle().
  static std::unique_ptr<ScreenReports> Start(xcb_connection_t *side, const Connection &windows,
                                              TickPacer &pacer, std::function<void()> collect);
  ScreenReports(const ScreenReports &) = delete;
  ScreenReports &operator=(const ScreenReports &) = delete;

  // No compositing manager runs, or its painting is seen reported.
  bool Trusted() const;
  // A compositing manager owns the selection.
  bool Composited() const { return compositor_ != XCB_NONE; }
  // Before the program repaints `box` of the root under a compositing manager, where that
  // repaint is to be checked: drawing over it must be reported anew.
  bool ChecksRepaint() const;
  void BeforeOwnRepaint(const RootBox &box);
  // One event from the side connection; true when it may change what a resting tick would find.
  bool Handle(const xcb_generic_event_t &event);
  // Pointer motion reports, wanted only while resting: awake, the tick follows the pointer.
  void SelectMotion(bool on);

  // Takes the reports that have arrived and not yet been handled. One still on its way is taken
  // by the loop when it comes, and the next tick reads the square again.
  void Collect() { collect_(); }
  // A copy of `square` as last read, when no drawing touched it since; nullptr otherwise.
  std::unique_ptr<CaptureBuffer> LastRead(const Square &square) const;
  // Whether the square last read still holds.
  // Not one read before a compositing manager's repaint went unreported: drawing since may not
  // have been.
  bool HoldsLast() const {
    return Trusted() && last_ && lastRun_ == proof_.Run() && !damaged_.Touches(lastSquare_);
  }
  // Before `square` is read on the windows' connection: drawing reported over it must be
  // reported again when it comes. Not while it keeps changing (`changing`): each tick reads it
  // then anyway, and each re-armed report would only wake the program once more.
  void BeforeRead(const Square &square, bool changing);
  // Whether BeforeRead() would re-arm the reports: it must come before the read on the read's
  // own connection.
  bool Rearms(const Square &square, bool changing) const {
    return !changing && damaged_.Touches(square);
  }
  // `square` as just read; tells the pacer when it differs from the tick before.
  void Store(const Square &square, const CaptureBuffer &pixels);

private:
  ScreenReports(xcb_connection_t *side, const Connection &windows, TickPacer &pacer,
                std::function<void()> collect);
  bool Setup();

  xcb_connection_t *side_;
  const Connection &windows_;
  TickPacer &pacer_;
  std::function<void()> collect_;
  std::uint8_t damageEvent_ = 0, fixesEvent_ = 0, inputOpcode_ = 0;
  std::uint32_t damage_ = 0; // the root's Damage object
  xcb_atom_t compositorSelection_ = XCB_NONE;
  xcb_window_t compositor_ = XCB_NONE;
  CompositorProof proof_;
  DamageBox damaged_;
  Square lastSquare_;
  std::unique_ptr<CaptureBuffer> last_;
  unsigned lastRun_ = 0; // the proof's run it was read in
};

} // namespace platform::x11
