#include "platform/x11/sampling/sampler.h"

#include <X11/Xlib-xcb.h>
#include <xcb/sync.h>

#include <algorithm>
#include <cstdlib>

#include "platform/x11/core/x_errors.h"
#include "platform/x11/sampling/rest_trace.h"
#include "platform/x11/sampling/server_clock.h"

namespace platform::x11 {

namespace {

// Room for the largest square a tick's questions read (45 x 45).
constexpr int kSharedPixelSide = 64;
// Below this, an early answer cannot be told from one on time.
constexpr Millis kShortestCheckedDelay = 20;
// Past its time by this much on the program's own clock, a look is late (the server's clock
// runs slow): room for a loaded machine, within what a warped pointer may wait.
constexpr Millis kLateBy = 200;

} // namespace

Sampler::Sampler(const Connection &windows, const ScreenSize &size, EventLoop &loop,
                 TickPacer &pacer, bool side)
    : windows_(windows), size_(size), loop_(loop), pacer_(pacer) {
  if (!side)
    return;
  side_ = xcb_connect(DisplayString(windows_.Dpy()), nullptr);
  if (xcb_connection_has_error(side_)) {
    xcb_disconnect(side_);
    side_ = nullptr;
    return;
  }
  clock_ = FindServerClock(side_);
  wake_ = clock_ != 0 ? CreateWakeCounter(side_) : 0;
  parks_ = wake_ != 0;
  reports_ = ScreenReports::Start(side_, windows_, pacer_, [this] { Collect(); });
  windowsShared_ = std::make_unique<SharedPixels>(XGetXCBConnection(windows_.Dpy()),
                                                  windows_.Root(), kSharedPixelSide);
  if (!parks_ && !reports_) {
    // Nothing to carry: no connection held for nothing.
    xcb_disconnect(side_);
    side_ = nullptr;
    return;
  }
  if (parks_) {
    sideShared_ = std::make_unique<SharedPixels>(side_, windows_.Root(), kSharedPixelSide);
    pacer_.SetAhead(this);
  }
  if (reports_)
    pacer_.SetListener(this);
  xcb_flush(side_);
  loop_.AddPartner(*this);
}

Sampler::~Sampler() {
  if (!side_)
    return;
  pacer_.SetAhead(nullptr);
  pacer_.SetListener(nullptr);
  loop_.RemovePartner(*this);
  // A request still parked on the server goes with the connection, unanswered.
  if (parked_)
    parked_->Abandon();
  parked_.reset();
  std::free(queued_);
  sideShared_.reset();
  reports_.reset();
  xcb_disconnect(side_);
}

std::unique_ptr<ScreenContext> Sampler::Screen() {
  ScreenReports *reports = TrustedReports();
  // Parked, and answered at this tick's time.
  std::shared_ptr<TickQuery> query = pacer_.OnAnswer() ? Take() : nullptr;
  if (!query) {
    Square guess = guess_;
    if (reports) {
      // The loop handled the reports that came before this tick. A still pointer over
      // unchanged pixels needs none read: ask for the pointer alone. So does the look at rest,
      // which is there for a warped pointer: drawing is reported.
      if (!PixelsLikely(*reports))
        guess = {};
      else
        reports->BeforeRead(guess, pacer_.Moving());
    }
    query = std::make_shared<TickQuery>(windows_, guess, size_.Width(), size_.Height(),
                                        windowsShared_.get());
  }
  current_ = query;
  ProbeCompositor();
  return std::make_unique<DesktopContext>(windows_, size_, std::move(query), reports,
                                          pacer_.Moving());
}

std::optional<RootPoint> Sampler::Pointer() {
  // Within a tick its questions have asked already; outside one, a question of its own.
  std::shared_ptr<TickQuery> query = current_.lock();
  const bool tick = query != nullptr;
  if (!tick)
    query = std::make_shared<TickQuery>(windows_, Square{}, 0, 0);
  const auto pointer = query->Pointer();
  std::optional<RootPoint> before;
  if (tick) {
    before = lastPointer_;
    // On another screen tick after tick is no change: the tick rests there.
    if (pointer != lastPointer_) {
      pacer_.Changed();
      if (pointer)
        query->Ensure(SampledAround(*pointer));
    }
    lastPointer_ = pointer;
  }
  if (pointer)
    guess_ = GuessAhead(*pointer, before);
  return pointer;
}

bool Sampler::PixelsLikely(const ScreenReports &reports) const {
  return pacer_.Moving() || !reports.HoldsLast();
}

bool Sampler::Park(const Square &guess, Millis delay, bool look) {
  if (!parks_ || parked_)
    return false;
  AwaitServerTimeOrWake(side_, clock_, delay, wake_, raised_ + 1);
  parked_ = std::make_shared<TickQuery>(windows_, side_, guess, size_.Width(), size_.Height(),
                                        sideShared_.get());
  parkedIn_ = woken_ = false;
  parkedLook_ = look;
  parkedAt_ = NowMs();
  parkedDelay_ = delay;
  lateAt_ = parkedAt_ + delay + kLateBy;
  return true;
}

std::shared_ptr<TickQuery> Sampler::Take() {
  if (!parked_ || !parkedIn_ || parkedLook_)
    return nullptr;
  parkedIn_ = false;
  return std::move(parked_);
}

void Sampler::Wake() {
  if (!parked_ || parkedIn_ || woken_)
    return;
  RaiseWakeCounter(XGetXCBConnection(windows_.Dpy()), wake_);
  ++raised_;
  woken_ = true;
}

void Sampler::Rest(bool resting) {
  if (resting == resting_ || !reports_)
    return;
  resting_ = resting;
  TraceRest(resting);
  looking_ = resting && parks_;
  if (!resting)
    Wake(); // the look parked: the deselection below waits behind it
  // Awake, the tick asks for the pointer itself: motion reports would only wake it more.
  reports_->SelectMotion(resting);
  if (looking_)
    Park(Square{}, kSafetyLook, true); // or once the questions still parked are answered
}

void Sampler::Repainting(unsigned long window, int width, int height) {
  // One the tick repaints is the main window's, shown while the tick runs.
  if (!current_.expired()) {
    if (window != shown_)
      probeGc_.Reset();
    shown_ = window;
    shownWidth_ = width;
    shownHeight_ = height;
  }
  // Only under a compositing manager, and only a repaint it checks: the place is a round trip.
  if (!reports_ || broken_ || !reports_->ChecksRepaint())
    return;
  const QuietRequests quiet(windows_.Dpy()); // a window that is going
  int x = 0, y = 0;
  ::Window child = 0;
  if (!XTranslateCoordinates(windows_.Dpy(), window, windows_.Root(), 0, 0, &x, &y, &child))
    return; // on another screen
  reports_->BeforeOwnRepaint({x, y, width, height});
}

void Sampler::ProbeCompositor() {
  // Unproven, a still program repaints nothing to prove it by: one of its windows is copied
  // onto itself, which changes no pixel but is drawing the compositing manager paints.
  if (!shown_ || !reports_ || broken_ || reports_->Trusted() || !reports_->ChecksRepaint())
    return;
  Display *dpy = windows_.Dpy();
  const QuietRequests quiet(dpy);
  if (!probeGc_) {
    XGCValues values{};
    values.graphics_exposures = False; // nothing hidden to redraw: the copy is its own
    probeGc_ = GcOwner(dpy, XCreateGC(dpy, shown_, GCGraphicsExposures, &values));
  }
  Repainting(shown_, shownWidth_, shownHeight_);
  XCopyArea(dpy, shown_, shown_, probeGc_.Get(), 0, 0, static_cast<unsigned>(shownWidth_),
            static_cast<unsigned>(shownHeight_), 0, 0);
}

bool Sampler::SendAhead(Millis due, Millis now) {
  Square guess = guess_;
  // Untrusted (a compositing manager paints), every tick reads its square and nothing is
  // re-armed: the questions go ahead as they are.
  if (ScreenReports *reports = TrustedReports()) {
    if (!PixelsLikely(*reports))
      guess = {};
    else if (reports->Rearms(guess, pacer_.Moving()))
      return false; // the re-arm goes before the read on one connection: that tick asks itself
  }
  return Park(guess, std::max<Millis>(due - now, 0));
}

void Sampler::DropAhead() {
  if (!parked_ || parkedLook_)
    return;
  if (parkedIn_) {
    // Answered: its copy is done, and the memory free for the next.
    parked_.reset();
    parkedIn_ = false;
  } else {
    Wake(); // no tick waits for it: its answer comes now, and is dropped
  }
}

int Sampler::Prepare(std::vector<pollfd> &fds) {
  if (broken_)
    return -1;
  fds.push_back({xcb_get_file_descriptor(side_), POLLIN, 0});
  // What a wait for a reply read already, the socket no longer tells.
  if (!queued_)
    queued_ = xcb_poll_for_queued_event(side_);
  if (queued_ || (parked_ && !parkedIn_ && parked_->Arrived()))
    return 0;
  return parked_ && parkedLook_ && !woken_ ? WaitBefore(lateAt_, NowMs()) : -1;
}

void Sampler::Dispatch(const pollfd *fds, std::size_t count) {
  if (queued_) {
    xcb_generic_event_t *event = queued_;
    queued_ = nullptr;
    Handle(*event);
    std::free(event);
  }
  // Read only when something came: each read that finds nothing is a system call for naught.
  if (count > 0 && fds[0].revents != 0)
    Collect();
  Arrived();
  if (parked_ && parkedLook_ && !parkedIn_ && !woken_ && NowMs() >= lateAt_) {
    // The server's clock runs slow: the resting tick looks itself, and the look ends now.
    pacer_.LookNow(NowMs());
    Wake();
  }
  if (looking_ && !parked_)
    Park(Square{}, kSafetyLook, true);
}

void Sampler::Collect() {
  if (broken_)
    return;
  while (xcb_generic_event_t *event = xcb_poll_for_event(side_)) {
    Handle(*event);
    std::free(event);
  }
  if (xcb_connection_has_error(side_))
    ParkingLost(); // the reports are gone with it: the tick keeps its grid
}

void Sampler::Handle(const xcb_generic_event_t &event) {
  if (event.response_type == 0) {
    // A wait the server refused comes as an error; so would one of a counter gone.
    const auto &error = reinterpret_cast<const xcb_generic_error_t &>(event);
    const auto *sync = xcb_get_extension_data(side_, &xcb_sync_id);
    if (sync && sync->present && error.major_code == sync->major_opcode)
      ParkingLost();
    return;
  }
  if (reports_ && reports_->Handle(event))
    pacer_.Report(NowMs());
}

void Sampler::Arrived() {
  if (!parked_ || parkedIn_ || !parked_->Arrived())
    return;
  parkedIn_ = true;
  const Millis now = NowMs();
  // An answer long before its time, unwoken: the server does not hold the requests, and they
  // would follow one another without pause.
  if (!woken_ && parkedDelay_ >= kShortestCheckedDelay && now - parkedAt_ < parkedDelay_ / 2) {
    ParkingLost();
    return;
  }
  if (!parkedLook_) {
    pacer_.Answered(now);
    return;
  }
  const auto pointer = parked_->Pointer();
  parked_.reset();
  parkedIn_ = false;
  if (!looking_)
    return;
  if (pointer != lastPointer_) {
    looking_ = false;
    pacer_.Report(now);
    return;
  }
  Park(Square{}, kSafetyLook, true);
}

void Sampler::ParkingLost() {
  const bool wasParking = parks_;
  parks_ = false;
  looking_ = false;
  // Never sent again: nothing reads the memory, so nothing need wait for a copy into it.
  if (parked_)
    parked_->Abandon();
  parked_.reset();
  parkedIn_ = false;
  // Gone, it reports nothing more: the tick keeps its grid. The reports stay, for the screen
  // context of a tick under way.
  broken_ = broken_ || xcb_connection_has_error(side_);
  if (!wasParking)
    return;
  // A tick waiting for an answer runs now and asks itself; a resting one looks by the clock.
  pacer_.Answered(NowMs());
  pacer_.SetAhead(nullptr);
  pacer_.LookNow(NowMs());
}

} // namespace platform::x11
