#pragma once
// What the X server reports of changes to the screen, so that a tick need not read what did not
// change and a still program can sleep: drawing into the root (DAMAGE, at its bounding-box
// level), pointer motion (XInput 2 raw motion, selected only while resting), and who owns the
// compositing manager's selection. Drawing is trusted only with no compositing manager: one that
// paints through OpenGL may draw without a report.
//
// The reports come on a connection of the watch's own, which waits in the loop's poll() beside
// the windows' one. On the windows' connection, whose tick asks through XCB, Xlib aborted now
// and then on a report's sequence number; and the windows' events never queue behind reports.
// The reports are re-armed on the windows' connection, just before the read they must follow,
// so the order needs no round trip. At rest the pointer look (pointer_look.h) watches for what
// is never reported.
#include <memory>
#include <optional>

#include "platform/capture_buffer.h"
#include "platform/x11/core/connection.h"
#include "platform/x11/core/x_handles.h"
#include "platform/x11/loop/event_loop.h"
#include "platform/x11/sampling/pointer_look.h"
#include "platform/x11/sampling/rest_rule.h"
#include "platform/x11/sampling/tick_pacer.h"

namespace platform::x11 {

class ScreenWatch final : public RestListener, private PollPartner {
public:
  ScreenWatch(const Connection &connection, EventLoop &loop, TickPacer &pacer);
  ~ScreenWatch();
  ScreenWatch(const ScreenWatch &) = delete;
  ScreenWatch &operator=(const ScreenWatch &) = delete;

  // The extensions are there and no compositing manager runs.
  bool Trusted() const override { return available_ && compositor_ == None; }
  void Rest(bool resting) override;
  bool MayRest() const override { return available_; }
  bool LooksAtRest() const override { return look_ && look_->Available(); }
  // Where the window now shows the pointer: a look at rest that finds it elsewhere wakes the
  // tick.
  void PointerShown(const std::optional<RootPoint> &pointer) {
    if (look_)
      look_->Shown(pointer);
  }

  // Takes the reports that have arrived and not yet been handled. The server sends them as the
  // drawing happens, on their own connection: one still on its way is taken by the loop when it
  // comes, and the next tick reads the square again.
  void Collect();
  // A copy of `square` as last read, when no drawing touched it since; nullptr otherwise.
  std::unique_ptr<CaptureBuffer> Serve(const Square &square) const;
  // The square last read, if any.
  std::optional<Square> LastSquare() const {
    return cached_ ? std::optional<Square>(cachedSquare_) : std::nullopt;
  }
  // Whether the square last read is still served.
  bool HoldsLast() const { return Trusted() && cached_ && !damaged_.Touches(cachedSquare_); }
  // Before `square` is read on the windows' connection: drawing reported over it must be
  // reported again when it comes. Not while it keeps changing (`changing`): each tick reads it
  // then anyway, and each re-armed report would only wake the program once more.
  void BeforeRead(const Square &square, bool changing);
  // Whether BeforeRead() would re-arm the reports: it must come before the read on the read's
  // own connection.
  bool Rearms(const Square &square, bool changing) const {
    return available_ && !changing && damaged_.Touches(square);
  }
  // `square` as just read; tells the pacer when it differs from the tick before.
  void Store(const Square &square, const CaptureBuffer &pixels);

private:
  int Prepare(std::vector<pollfd> &fds) override;
  void Dispatch(const pollfd *fds, std::size_t count) override;
  bool UsesWindowsConnection() const override { return false; }
  void Handle(int mode); // the reports queued, as XEventsQueued's `mode` finds them
  void HandleEvent(XEvent &event);
  void Trust(Window compositor);

  const Connection &connection_;
  DisplayOwner own_; // the reports' connection
  Window root_ = None;
  EventLoop &loop_;
  TickPacer &pacer_;
  bool available_ = false;
  int damageEvent_ = -1, fixesEvent_ = -1, inputOpcode_ = -1;
  unsigned long damage_ = 0; // the root's Damage object
  Atom compositorSelection_ = None;
  Window compositor_ = None;
  bool resting_ = false;
  DamageBox damaged_;
  std::unique_ptr<PointerLook> look_;
  Square cachedSquare_;
  std::unique_ptr<CaptureBuffer> cached_;
};

} // namespace platform::x11
