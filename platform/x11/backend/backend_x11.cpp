#include "platform/x11/backend/backend_x11.h"

#include <X11/Xlib-xcb.h>

#include <algorithm>
#include <string>

#include "platform/os.h"
#include "platform/screencast/token_file.h"
#include "platform/title.h"
#include "platform/x11/core/stderr_line.h"
#include "platform/x11/sampling/screen_choice.h"
#include "platform/x11/sampling/screen_x11.h"
#include "platform/x11/windows/form_x11.h"
#include "platform/x11/windows/message_box_x11.h"

namespace platform::x11 {

namespace {

// Long enough for a clipboard manager to take a few short texts, short enough that closing
// the program never seems to hang.
constexpr int kHandOverLimitMs = 1000;
// Room for the largest square a tick's flight reads (45 x 45).
constexpr int kSharedPixelSide = 64;

} // namespace

X11Backend::X11Backend(const char *displayName) : session_(displayName) {
  session_.loop.WakeOn(signals_.WakeFd());
  const Connection &connection = session_.connection;
  const bool wayland = screencast::WaylandSession();
  // An X11 session pays no round trips for the question.
  if (UseScreencast(wayland, wayland && XwaylandServer(connection),
                    [&connection] { return RootReadable(connection); })) {
    screencast_ =
        std::make_unique<screencast::ScreencastSource>(screencast::TokenPath(), WriteLine);
    castWatch_ = std::make_unique<CastWatch>(screencast_->Store(), session_.loop, session_.pacer);
  } else if (connection.ColourMapped()) {
    // A store into the colormap changes the screen and sends no report: every tick reads it.
    // Nothing watches for reports, then, and nothing is asked ahead.
  } else {
    watch_ = std::make_unique<ScreenWatch>(connection, session_.loop, session_.pacer);
    shared_ = std::make_unique<SharedPixels>(XGetXCBConnection(connection.Dpy()), connection.Root(),
                                             kSharedPixelSide);
    ahead_ = std::make_unique<FlightAhead>(connection, session_.loop, kSharedPixelSide,
                                           [this] { session_.pacer.Answered(NowMs()); });
    // Without the server's clock it would hold a connection for nothing.
    if (ahead_->Available())
      session_.pacer.SetAhead(this);
    else
      ahead_.reset();
  }
  accessibility_ = accessibility::Bridge::Start(ToUtf8(DefaultTitle()));
  if (accessibility_) {
    glib_ = std::make_unique<GlibPartner>(g_main_context_default());
    session_.loop.AddPartner(*glib_);
    session_.accessibleRoot = &accessibility_->Root();
  }
}

X11Backend::~X11Backend() {
  session_.pacer.SetAhead(nullptr);
  // The copied colour outlives the program when a clipboard manager keeps it.
  session_.clipboard.HandOver(kHandOverLimitMs);
  if (glib_)
    session_.loop.RemovePartner(*glib_);
  session_.accessibleRoot = nullptr;
}

std::unique_ptr<FormPeer> X11Backend::CreateForm(const FormDef &def, FormEvents events) {
  // Every top-level window gets its own taskbar entry from the window manager; there is no
  // hidden application window to share one with.
  return std::make_unique<FormWindow>(session_, def, std::move(events));
}

std::unique_ptr<FormPeer> X11Backend::CreateOwnedForm(const FormDef &def, FormEvents events,
                                                      FormPeer &owner) {
  return std::make_unique<FormWindow>(session_, def, std::move(events),
                                      &dynamic_cast<const FormWindow &>(owner));
}

void X11Backend::Run() {
  session_.loop.RunUntil([this] { return Quitting(); });
  // The windows go after this, and the program with them.
  if (accessibility_)
    accessibility_->Leave();
  quit_ = false;
  signals_.Reset();
  session_.clipboard.HandOver(kHandOverLimitMs);
}

std::unique_ptr<ScreenContext> X11Backend::GetDesktopDC() {
  session_.pacer.Looked();
  if (screencast_) {
    castWatch_->BeforeRead();
    return std::make_unique<screencast::StreamContext>(screencast_->Store());
  }
  ScreenWatch *watch = TrustedWatch();
  // Asked ahead, and answered at this tick's time.
  std::shared_ptr<PointerFlight> flight =
      ahead_ && session_.pacer.OnAnswer() ? ahead_->Take() : nullptr;
  if (!flight) {
    Square guess = guess_;
    if (watch) {
      // The loop handled the reports that came before this tick. A still pointer over
      // unchanged pixels needs none read: ask for the pointer alone. So does the safety look at
      // rest, which is there for a warped pointer: drawing is reported.
      if (!PixelsLikely(*watch))
        guess = {};
      else
        watch->BeforeRead(guess, session_.pacer.Moving());
    }
    flight =
        std::make_shared<PointerFlight>(session_.connection, guess, session_.screenSize.Width(),
                                        session_.screenSize.Height(), shared_.get());
  }
  flight_ = flight;
  return std::make_unique<DesktopContext>(session_.connection, session_.screenSize,
                                          std::move(flight), watch, session_.pacer.Moving());
}

ScreenWatch *X11Backend::TrustedWatch() const {
  return watch_ && watch_->Trusted() ? watch_.get() : nullptr;
}

bool X11Backend::PixelsLikely(const ScreenWatch &watch) const {
  return session_.pacer.Moving() || !watch.HoldsLast();
}

bool X11Backend::SendAhead(Millis due, Millis now) {
  if (!ahead_)
    return false;
  Square guess = guess_;
  // Untrusted (a compositing manager paints), every tick reads its square and nothing is
  // re-armed: the questions go ahead as they are.
  if (ScreenWatch *watch = TrustedWatch()) {
    if (!PixelsLikely(*watch))
      guess = {};
    else if (watch->Rearms(guess, session_.pacer.Moving()))
      return false; // the re-arm goes before the read on one connection: that tick asks itself
  }
  return ahead_->Send(guess, std::max<Millis>(due - now, 0), session_.screenSize.Width(),
                      session_.screenSize.Height());
}

void X11Backend::DropAhead() {
  if (ahead_)
    ahead_->Drop();
}

bool X11Backend::GetPhysicalCursorPos(Point &position) {
  if (screencast_) {
    const auto pointer = screencast_->Store().Pointer();
    if (pointer) {
      position.x = pointer->x;
      position.y = pointer->y;
    }
    return pointer.has_value();
  }
  // Within a tick its flight has asked already; outside one, a flight of its own.
  std::shared_ptr<PointerFlight> flight = flight_.lock();
  if (!flight)
    flight = std::make_shared<PointerFlight>(session_.connection, Square{}, 0, 0);
  const auto pointer = flight->Pointer();
  std::optional<RootPoint> before;
  if (flight == flight_.lock()) { // this tick's
    before = lastPointer_;
    // On another screen tick after tick is no change: the tick rests there.
    if (pointer != lastPointer_) {
      session_.pacer.Changed();
      if (pointer)
        flight->Ensure(SampledAround(*pointer));
    }
    lastPointer_ = pointer;
    if (watch_)
      watch_->PointerShown(pointer);
  }
  if (!pointer) // on another screen
    return false;
  position.x = pointer->x;
  position.y = pointer->y;
  guess_ = GuessAhead(*pointer, before);
  return true;
}

bool X11Backend::MovePointerBy(int dx, int dy) {
  // A Wayland compositor lets no client move the pointer without remote-desktop permission.
  if (screencast_)
    return false;
  // From wherever it is now, in one request: no round trip to learn the place first. The
  // server keeps the pointer within the root window.
  Display *display = session_.connection.Dpy();
  XWarpPointer(display, None, None, 0, 0, 0, 0, dx, dy);
  XFlush(display);
  // A warp sends no motion report: a resting tick must not wait for its safety look.
  session_.pacer.Report(NowMs());
  return true;
}

void X11Backend::ClipboardClear() {
  session_.clipboard.Clear();
}

void X11Backend::ClipboardSetText(const Text &text) {
  session_.clipboard.SetText(text);
}

void X11Backend::ShowMessage(const Text &title, const Text &text) {
  const Window owner = session_.forms.empty() ? None : session_.forms.front();
  MessageBox box(session_, owner, title, text);
  // Terminate() while it is open closes it too, as a quit message ends a Windows message box.
  box.Run([this] { return Quitting(); });
}

Text X11Backend::DefaultTitle() {
  return TitleFromModulePath(ModuleFileName());
}

} // namespace platform::x11

// Fontconfig leaks a few hundred bytes while it parses its configuration, once per process.
// The leak checker's fast unwinder stops inside the library, so only the library's name can
// match. This program never calls fontconfig itself (Xft does), so nothing of its own hides.
extern "C" const char *__lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
// ... and quietly, so a clean exit prints nothing.
extern "C" const char *__lsan_default_options() {
  return "print_suppressions=0";
}

namespace platform {

Backend &DefaultBackend() {
  static x11::X11Backend backend;
  return backend;
}

void ReportFatalError(const std::string &message) noexcept {
  x11::WriteLine(message);
}

} // namespace platform
