#pragma once
// The native tick's one owner on an X root: what a tick asks for the screen and the pointer, the
// side connection to the X server, the server's reports of what changed (screen_reports.h), and
// the one request parked for the next tick.
//
// The parked request is one tick's questions (tick_query.h) held on the server behind a SYNC
// wait: until the server's clock reaches its time, or the program's wake counter passes the
// value it was parked with. Awake, it is the next tick's questions, due at its slot on the
// grid; at rest, a look at the pointer once a second for what no report tells (a warped
// pointer); locked, nothing is parked. The wait holds back every request behind it on the side
// connection, but not the reports, which come at once: whatever needs the side connection now
// raises the wake counter from the windows' connection (one request, no reply).
//
// Where the server lacks SYNC, the ticks ask by the clock; where it lacks DAMAGE, XFixes or
// XInput 2, nothing is reported and the tick never rests.
#include <xcb/sync.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/screen.h"
#include "platform/x11/core/connection.h"
#include "platform/x11/core/x_handles.h"
#include "platform/x11/loop/event_loop.h"
#include "platform/x11/sampling/screen_reports.h"
#include "platform/x11/sampling/screen_x11.h"
#include "platform/x11/sampling/shared_pixels.h"
#include "platform/x11/sampling/tick_pacer.h"
#include "platform/x11/sampling/tick_query.h"

namespace platform::x11 {

class Sampler final : public RestListener, public TickAhead, private PollPartner {
public:
  // `side`: open the side connection; without it (a colormapped screen, whose colormap stores
  // send no report) every tick asks on the windows' connection by the clock.
  Sampler(const Connection &windows, const ScreenSize &size, EventLoop &loop, TickPacer &pacer,
          bool side);
  ~Sampler();
  Sampler(const Sampler &) = delete;
  Sampler &operator=(const Sampler &) = delete;

  // The tick's screen, with its questions asked (or answered ahead).
  std::unique_ptr<ScreenContext> Screen();
  // Where the pointer is: this tick's answer within a tick, asked at once outside one; nullopt
  // on another screen.
  std::optional<RootPoint> Pointer();

  // Whether requests can be parked (the server offers SYNC's clock and a counter).
  bool Parks() const { return parks_; }
  // Parks `guess`'s questions (side 0: the pointer alone), due `delay` ms from now; false when
  // none can be parked or one is out. A look (`look`) answers to the sampler itself; the next
  // tick's questions make the pacer run it.
  bool Park(const Square &guess, Millis delay, bool look = false);
  // Whether a request is parked, answered or not.
  bool Parked() const { return parked_ != nullptr; }
  // The parked tick questions, answered; nullptr when none are in.
  std::shared_ptr<TickQuery> Take();
  // Ends the parked wait now: its answer comes at once.
  void Wake();

  // RestListener
  bool Trusted() const override { return MayRest() && reports_->Trusted(); }
  bool MayRest() const override { return reports_ && !broken_; }
  void Rest(bool resting) override;
  bool LooksAtRest() const override { return parks_; }
  void Repainting(unsigned long window, int width, int height) override;

  // TickAhead
  bool SendAhead(Millis due, Millis now) override;
  void DropAhead() override;

private:
  int Prepare(std::vector<pollfd> &fds) override;
  void Dispatch(const pollfd *fds, std::size_t count) override;
  bool UsesWindowsConnection() const override { return false; }
  // Reads what came on the side connection and hands each event on.
  void Collect();
  void Handle(const xcb_generic_event_t &event);
  // The parked answer, if in: runs the tick, or looks again.
  void Arrived();
  // The server does not hold the parked requests: from now on the ticks ask by the clock.
  void ParkingLost();
  // The reports, where they can be trusted now; nullptr otherwise.
  ScreenReports *TrustedReports() const { return Trusted() ? reports_.get() : nullptr; }
  // Whether a tick reads pixels beside the pointer: not for a still pointer over pixels no
  // drawing touched since they were read.
  bool PixelsLikely(const ScreenReports &reports) const;
  // Under a compositing manager not yet proven to report its painting: a repaint to prove it by.
  void ProbeCompositor();

  const Connection &windows_;
  const ScreenSize &size_;
  EventLoop &loop_;
  TickPacer &pacer_;
  xcb_connection_t *side_ = nullptr;
  std::unique_ptr<ScreenReports> reports_;
  // Memory the server writes the ticks' pixels into: for questions asked on the windows'
  // connection, and for those parked on the side one.
  std::unique_ptr<SharedPixels> windowsShared_, sideShared_;
  bool parks_ = false;
  bool broken_ = false; // the side connection is gone
  xcb_sync_counter_t clock_ = 0, wake_ = 0;
  std::int64_t raised_ = 0; // how often the wake counter was raised

  std::shared_ptr<TickQuery> parked_;
  bool parkedIn_ = false, parkedLook_ = false, woken_ = false;
  Millis parkedAt_ = 0, parkedDelay_ = 0, lateAt_ = 0;
  xcb_generic_event_t *queued_ = nullptr; // read while waiting for a reply, not yet handled

  bool resting_ = false, looking_ = false;
  // The tick under way's questions, which its screen context owns; the square the next one
  // reads beside the pointer; the pointer as the last tick found it.
  std::weak_ptr<TickQuery> current_;
  Square guess_;
  std::optional<RootPoint> lastPointer_;
  // The window the last tick repainted, and what copies it onto itself.
  unsigned long shown_ = 0;
  int shownWidth_ = 0, shownHeight_ = 0;
  GcOwner probeGc_;
};

} // namespace platform::x11
