#include "platform/x11/sampling/screen_watch.h"

#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>

#include <poll.h>

#include <string>

#include "platform/x11/core/x_errors.h"

namespace platform::x11 {

namespace {

bool SamePixels(const CaptureBuffer &a, const CaptureBuffer &b) {
  if (a.Side() != b.Side())
    return false;
  for (int row = 0; row < a.Side(); ++row)
    for (int column = 0; column < a.Side(); ++column)
      if (a.Pixel(column, row) != b.Pixel(column, row))
        return false;
  return true;
}

bool SameSquare(const Square &a, const Square &b) {
  return a.left == b.left && a.top == b.top && a.side == b.side;
}

void SelectRawMotion(Display *display, Window root, bool on) {
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  if (on)
    XISetMask(bits, XI_RawMotion);
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
  XISelectEvents(display, root, &mask, 1);
}

} // namespace

ScreenWatch::ScreenWatch(const Connection &connection, EventLoop &loop, TickPacer &pacer)
    : connection_(connection), own_(nullptr, XOpenDisplay(DisplayString(connection.Dpy()))),
      loop_(loop), pacer_(pacer) {
  Display *display = own_.Get();
  if (!display)
    return;
  root_ = RootWindow(display, connection_.ScreenNumber());
  int damageError, fixesError, event, error;
  int major = 2, minor = 2;
  if (!XDamageQueryExtension(display, &damageEvent_, &damageError) ||
      !XFixesQueryExtension(display, &fixesEvent_, &fixesError) ||
      !XQueryExtension(display, "XInputExtension", &inputOpcode_, &event, &error) ||
      XIQueryVersion(display, &major, &minor) != Success || major < 2 ||
      (major == 2 && minor < 1)) // raw events reach every client from 2.1 on
    return;
  int damageMajor = 0, damageMinor = 0, fixesMajor = 0, fixesMinor = 0;
  XDamageQueryVersion(display, &damageMajor, &damageMinor);
  XFixesQueryVersion(display, &fixesMajor, &fixesMinor);
  if (damageMajor < 1 || fixesMajor < 2)
    return;

  const std::string selection = "_NET_WM_CM_S" + std::to_string(connection_.ScreenNumber());
  compositorSelection_ = XInternAtom(display, selection.c_str(), False);
  XFixesSelectSelectionInput(display, root_, compositorSelection_,
                             XFixesSetSelectionOwnerNotifyMask |
                                 XFixesSelectionWindowDestroyNotifyMask |
                                 XFixesSelectionClientCloseNotifyMask);
  // Asked after the selection above, so that no change of owner falls between.
  compositor_ = XGetSelectionOwner(display, compositorSelection_);
  damage_ = XDamageCreate(display, root_, XDamageReportBoundingBox);
  // The windows' connection empties it: the library must know the extension there too.
  int mainEvent, mainError;
  available_ = damage_ != 0 && XDamageQueryExtension(connection_.Dpy(), &mainEvent, &mainError);
  if (!available_)
    return;
  XFlush(display);
  look_ = std::make_unique<PointerLook>(
      DisplayString(display), root_, loop_, kSafetyLook, [this] { pacer_.Report(NowMs()); },
      [this] { pacer_.LookNow(NowMs()); });
  if (!look_->Available())
    look_.reset(); // the resting tick looks by the clock: no connection held for nothing
  loop_.AddPartner(*this);
  pacer_.SetListener(this);
}

ScreenWatch::~ScreenWatch() {
  // Closing the connection frees the Damage object and the selections on the server.
  if (!available_)
    return;
  pacer_.SetListener(nullptr);
  loop_.RemovePartner(*this);
}

void ScreenWatch::Rest(bool resting) {
  if (resting == resting_ || !available_)
    return;
  resting_ = resting;
  // While awake the tick asks for the pointer itself: motion reports would only wake it more.
  SelectRawMotion(own_.Get(), root_, resting);
  XFlush(own_.Get());
  if (!look_)
    return;
  if (resting)
    look_->Start();
  else
    look_->Stop();
}

int ScreenWatch::Prepare(std::vector<pollfd> &fds) {
  // Each request made here is flushed as it is made: a flush reads too, and would cost a
  // system call a round.
  Display *display = own_.Get();
  fds.push_back({ConnectionNumber(display), POLLIN, 0});
  return XEventsQueued(display, QueuedAlready) > 0 ? 0 : -1;
}

void ScreenWatch::Dispatch(const pollfd *fds, std::size_t count) {
  // Read only when something came: each read that finds nothing is a system call for naught.
  if (count > 0 && fds[0].revents != 0)
    Collect();
  else
    Handle(QueuedAlready); // those a call for something else read
}

void ScreenWatch::Collect() {
  // What has come, without waiting for more.
  Handle(QueuedAfterReading);
}

void ScreenWatch::Handle(int mode) {
  if (!available_)
    return;
  Display *display = own_.Get();
  while (XEventsQueued(display, mode) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    HandleEvent(event);
  }
}

std::unique_ptr<CaptureBuffer> ScreenWatch::Serve(const Square &square) const {
  if (!Trusted() || !cached_ || !SameSquare(square, cachedSquare_) || damaged_.Touches(square))
    return nullptr;
  return std::make_unique<CaptureBuffer>(*cached_);
}

void ScreenWatch::BeforeRead(const Square &square, bool changing) {
  // Unsubtracted, the box still touches the square: nothing read now is served later.
  if (!Rearms(square, changing))
    return;
  Collect();
  // Emptied by the windows' connection, in order before its read: drawing after the read is
  // reported anew. A report still on its way was sent before, for drawing the read sees; it
  // only makes the next tick read once more.
  XDamageSubtract(connection_.Dpy(), damage_, None, None);
  damaged_.Clear();
}

void ScreenWatch::Store(const Square &square, const CaptureBuffer &pixels) {
  const bool same = cached_ && SameSquare(square, cachedSquare_) && SamePixels(pixels, *cached_);
  if (!same)
    pacer_.Changed();
  if (!Trusted())
    return;
  cachedSquare_ = square;
  cached_ = std::make_unique<CaptureBuffer>(pixels);
}

void ScreenWatch::HandleEvent(XEvent &event) {
  if (event.type == damageEvent_ + XDamageNotify) {
    const auto &notify = reinterpret_cast<const XDamageNotifyEvent &>(event);
    damaged_.Add(notify.area.x, notify.area.y, notify.area.width, notify.area.height);
    if (cached_ && damaged_.Touches(cachedSquare_))
      pacer_.Report(NowMs());
  } else if (event.type == fixesEvent_ + XFixesSelectionNotify) {
    const auto &notify = reinterpret_cast<const XFixesSelectionNotifyEvent &>(event);
    if (notify.selection == compositorSelection_)
      Trust(notify.subtype == XFixesSetSelectionOwnerNotify ? notify.owner : None);
  } else if (event.type == GenericEvent && event.xcookie.extension == inputOpcode_ &&
             event.xcookie.evtype == XI_RawMotion) {
    pacer_.Report(NowMs());
  }
}

void ScreenWatch::Trust(Window compositor) {
  compositor_ = compositor;
  // What was read before may have been drawn since without a report.
  cached_.reset();
  pacer_.Report(NowMs());
}

} // namespace platform::x11
