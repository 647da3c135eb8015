#pragma once
// What the X server reports of changes to the screen, so that a tick need not read what did not
// change and a still program can sleep: drawing into the root (DAMAGE, at its bounding-box
// level), pointer motion (XInput 2 raw motion, selected only while resting), and who owns the
// compositing manager's selection. Drawing is trusted only with no compositing manager: one that
// paints through OpenGL may draw without a report.
#include <memory>
#include <optional>

#include "platform/capture_buffer.h"
#include "platform/x11/connection.h"
#include "platform/x11/event_loop.h"
#include "platform/x11/rest_rule.h"
#include "platform/x11/tick_pacer.h"

namespace platform::x11 {

class ScreenWatch final : public RestListener, private EventTarget {
public:
  ScreenWatch(const Connection &connection, EventLoop &loop, TickPacer &pacer);
  ~ScreenWatch();
  ScreenWatch(const ScreenWatch &) = delete;
  ScreenWatch &operator=(const ScreenWatch &) = delete;

  // The extensions are there and no compositing manager runs.
  bool Trusted() const override { return available_ && compositor_ == None; }
  void Rest(bool resting) override;
  // Not yet: with raw motion selected, Xlib 1.8 at times aborts on an event's sequence number
  // ("Unknown sequence number while processing queue"), seen under the end-to-end clicks.
  bool MayRest() const override { return false; }

  // Takes the reports that have arrived and not yet been handled. After a reply has been read,
  // that is every report the server sent before it answered.
  void Collect();
  // A copy of `square` as last read, when no drawing touched it since; nullptr otherwise.
  std::unique_ptr<CaptureBuffer> Serve(const Square &square) const;
  // The square last read, if any.
  std::optional<Square> LastSquare() const {
    return cached_ ? std::optional<Square>(cachedSquare_) : std::nullopt;
  }
  // Whether the square last read is still served.
  bool HoldsLast() const { return Trusted() && cached_ && !damaged_.Touches(cachedSquare_); }
  // Before `square` is read: drawing reported over it must be reported again when it comes.
  // Not while it keeps changing (`changing`): each tick reads it then anyway, and each re-armed
  // report would only wake the program once more.
  void BeforeRead(const Square &square, bool changing);
  // `square` as just read; tells the pacer when it differs from the tick before.
  void Store(const Square &square, const CaptureBuffer &pixels);

private:
  void HandleEvent(XEvent &event) override;
  void Trust(Window compositor);

  const Connection &connection_;
  EventLoop &loop_;
  TickPacer &pacer_;
  bool available_ = false;
  int damageEvent_ = -1, fixesEvent_ = -1, inputOpcode_ = -1;
  unsigned long damage_ = 0; // the root's Damage object
  Atom compositorSelection_ = None;
  Window compositor_ = None;
  bool resting_ = false;
  DamageBox damaged_;
  Square cachedSquare_;
  std::unique_ptr<CaptureBuffer> cached_;
};

} // namespace platform::x11
