#pragma once
// The X11 back end: forms and controls as X windows, the root window as the screen, the
// CLIPBOARD selection and message boxes, all driven by one event loop.
#include <memory>

#include "platform/accessibility/bridge.h"
#include "platform/gui.h"
#include "platform/screencast/screencast_source.h"
#include "platform/x11/loop/glib_partner.h"
#include "platform/x11/loop/stop_signals.h"
#include "platform/x11/sampling/cast_watch.h"
#include "platform/x11/sampling/flight_ahead.h"
#include "platform/x11/sampling/pointer_flight.h"
#include "platform/x11/sampling/screen_watch.h"
#include "platform/x11/sampling/shared_pixels.h"
#include "platform/x11/windows/session.h"

namespace platform::x11 {

class X11Backend final : public Backend, private TickAhead {
public:
  // nullptr: the display $DISPLAY names. Throws DisplayUnavailable.
  explicit X11Backend(const char *displayName = nullptr);
  ~X11Backend() override;

  std::unique_ptr<FormPeer> CreateForm(const FormDef &def, FormEvents events) override;
  std::unique_ptr<FormPeer> CreateOwnedForm(const FormDef &def, FormEvents events,
                                            FormPeer &owner) override;
  void Run() override;
  void Terminate() override { quit_ = true; }
  std::unique_ptr<ScreenContext> GetDesktopDC() override;
  bool GetPhysicalCursorPos(Point &position) override;
  bool MovePointerBy(int dx, int dy) override;
  void ClipboardClear() override;
  void ClipboardSetText(const Text &text) override;
  void ShowMessage(const Text &title, const Text &text) override;
  Text DefaultTitle() override;

  Session &GetSession() { return session_; }

private:
  bool Quitting() const { return quit_ || signals_.Received(); }
  bool SendAhead(Millis due, Millis now) override;
  void DropAhead() override;
  // The watch, where its reports can be trusted now; nullptr otherwise.
  ScreenWatch *TrustedWatch() const;
  // Whether a tick reads pixels beside the pointer: not for a still pointer over pixels no
  // drawing touched since they were read.
  bool PixelsLikely(const ScreenWatch &watch) const;

  Session session_;
  StopSignals signals_; // end the loop as Terminate() does
  // On a Wayland session (Xwayland, or a root that cannot be read): the screen and pointer
  // instead.
  std::unique_ptr<screencast::ScreencastSource> screencast_;
  // Its news, for the tick at rest; gone before the cast it listens to.
  std::unique_ptr<CastWatch> castWatch_;
  // Otherwise: the server's reports of what changed on the screen, and memory it writes the
  // ticks' pixels into.
  std::unique_ptr<ScreenWatch> watch_;
  std::unique_ptr<SharedPixels> shared_;
  // The next tick's questions, asked ahead for the server to answer when it is due.
  std::unique_ptr<FlightAhead> ahead_;
  // The flight of the tick under way, which its screen context owns; and the square the next
  // one reads beside the pointer.
  std::weak_ptr<PointerFlight> flight_;
  Square guess_;
  std::optional<RootPoint> lastPointer_; // as the last tick found it
  // Assistive technology's view of the windows, when an accessibility bus is there.
  std::unique_ptr<accessibility::Bridge> accessibility_;
  std::unique_ptr<GlibPartner> glib_;
  bool quit_ = false;
};

} // namespace platform::x11
