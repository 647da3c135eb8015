#include "platform/x11/clipboard/clipboard_x11.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/x11/core/selection_text.h"
#include "platform/x11/core/window_properties.h"
#include "platform/x11/core/x_errors.h"

namespace platform::x11 {

namespace {

// ERROR_ACCESS_DENIED, Windows' code for a clipboard that cannot be had.
constexpr unsigned kAccessDenied = 5;

// How long to wait for the server's answer that carries the time.
constexpr int kServerTimeLimitMs = 1000;

// Pairs of one MULTIPLE request that are converted; real clients ask for a handful. The rest
// are refused as unconvertible ones are, so that one request cannot freeze the program.
constexpr unsigned long kMaxMultiplePairs = 4096;

Window CreateOwnerWindow(const Connection &c) {
  const Window window = XCreateSimpleWindow(c.Dpy(), c.Root(), -10, -10, 1, 1, 0, 0, 0);
  XSelectInput(c.Dpy(), window, PropertyChangeMask);
  return window;
}

// The largest property one request can carry, with room for the request's own fields.
std::size_t MaxPropertyBytes(Display *display) {
  long units = XExtendedMaxRequestSize(display);
  if (units == 0)
    units = XMaxRequestSize(display);
  return static_cast<std::size_t>(units) * 4 - 64;
}

} // namespace

ClipboardOwner::ClipboardOwner(const Connection &connection, EventLoop &loop)
    : connection_(connection), loop_(loop),
      window_(connection.Dpy(), CreateOwnerWindow(connection)) {
  loop_.Register(window_.Get(), window_.Get(), *this);
}

ClipboardOwner::~ClipboardOwner() {
  loop_.Unregister(window_.Get());
}

void ClipboardOwner::Clear() {
  if (!text_)
    return;
  text_.reset();
  // Ignored by the server if another client has taken the selection since.
  XSetSelectionOwner(connection_.Dpy(), connection_.Names().clipboard, None, acquired_);
}

void ClipboardOwner::SetText(const Text &text) {
  Display *display = connection_.Dpy();
  const Atom clipboard = connection_.Names().clipboard;
  const auto acquire = [&](Time time) {
    XSetSelectionOwner(display, clipboard, window_.Get(), time);
    return XGetSelectionOwner(display, clipboard) == window_.Get();
  };
  // The time of the click that asked for the copy, as ICCCM wants; the server's time now if
  // that is older than the selection's last change.
  Time time = loop_.LastEventTime();
  if (time == CurrentTime || !acquire(time)) {
    time = ServerTime();
    if (!acquire(time)) {
      text_.reset();
      throw EOSError(kAccessDenied, "Cannot open clipboard: the X server did not give this "
                                    "program the CLIPBOARD selection");
    }
  }
  text_ = text;
  acquired_ = time;
  handoverDone_ = false;
}

Time ClipboardOwner::ServerTime() {
  Display *display = connection_.Dpy();
  const Atom property = connection_.Names().timestampProperty;
  // Appending nothing changes nothing, but the server still reports the change, with its time.
  XChangeProperty(display, window_.Get(), property, XA_INTEGER, 8, PropModeAppend, nullptr, 0);
  XFlush(display);
  struct Match {
    Window window;
    Atom property;
  } match{window_.Get(), property};
  const auto predicate = [](Display *, XEvent *event, XPointer argument) -> Bool {
    const auto *m = reinterpret_cast<const Match *>(argument);
    return event->type == PropertyNotify && event->xproperty.window == m->window &&
           event->xproperty.atom == m->property;
  };
  const Millis until = NowMs() + kServerTimeLimitMs;
  for (;;) {
    XEvent event;
    if (XCheckIfEvent(display, &event, predicate, reinterpret_cast<XPointer>(&match)))
      return event.xproperty.time;
    const int wait = WaitBefore(until, NowMs());
    if (wait == 0)
      return CurrentTime;
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    (void)poll(&fd, 1, wait);
  }
}

void ClipboardOwner::HandleEvent(XEvent &event) {
  const Atoms &atoms = connection_.Names();
  switch (event.type) {
  case SelectionRequest:
    Answer(event.xselectionrequest);
    break;
  case SelectionClear:
    // Giving the selection up in Clear() sends one too, which may arrive after the next
    // SetText has taken it back: only a current owner elsewhere ends this text.
    if (event.xselectionclear.selection == atoms.clipboard &&
        XGetSelectionOwner(connection_.Dpy(), atoms.clipboard) != window_.Get())
      text_.reset();
    break;
  case SelectionNotify:
    if (event.xselection.selection == atoms.clipboardManager)
      handoverDone_ = true;
    break;
  }
}

void ClipboardOwner::Answer(const XSelectionRequestEvent &request) {
  const Atoms &atoms = connection_.Names();
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = request.display;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.property = None; // refused, unless converted below
  reply.xselection.time = request.time;

  // Obsolete clients name no property: the target's name is used then.
  const Atom property = request.property != None ? request.property : request.target;
  // A request from before this program took the selection is not for this text.
  const bool current = request.time == CurrentTime || request.time >= acquired_;
  if (text_ && request.selection == atoms.clipboard && current) {
    const bool converted =
        request.target == atoms.multiple
            ? request.property != None && ConvertMultiple(request.requestor, request.property)
            : Convert(request.requestor, request.target, property);
    if (converted)
      reply.xselection.property = property;
  }
  // The requestor may be gone by now.
  const QuietRequests quiet(connection_.Dpy());
  XSendEvent(connection_.Dpy(), request.requestor, False, NoEventMask, &reply);
}

bool ClipboardOwner::Convert(Window requestor, Atom target, Atom property) {
  const Atoms &atoms = connection_.Names();
  const QuietRequests quiet(connection_.Dpy());
  if (target == atoms.targets) {
    SetLongs(connection_, requestor, property, XA_ATOM,
             {static_cast<long>(atoms.targets), static_cast<long>(atoms.multiple),
              static_cast<long>(atoms.timestamp), static_cast<long>(atoms.utf8String),
              static_cast<long>(atoms.string), static_cast<long>(atoms.text)});
    return true;
  }
  if (target == atoms.timestamp) {
    SetLongs(connection_, requestor, property, XA_INTEGER, {static_cast<long>(acquired_)});
    return true;
  }
  std::string bytes;
  Atom type = None;
  if (target == atoms.utf8String || (target == atoms.text && !FitsLatin1(*text_))) {
    bytes = ToUtf8(*text_);
    type = atoms.utf8String;
  } else if (target == atoms.string || target == atoms.text) {
    bytes = ToLatin1(*text_);
    type = XA_STRING;
  } else {
    return false;
  }
  // Larger texts would need the INCR protocol; this program's are a few characters.
  if (bytes.size() > MaxPropertyBytes(connection_.Dpy()))
    return false;
  SetBytes(connection_, requestor, property, type, bytes);
  return true;
}

bool ClipboardOwner::ConvertMultiple(Window requestor, Atom property) {
  Display *display = connection_.Dpy();
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char *data = nullptr;
  {
    const QuietRequests quiet(display);
    if (XGetWindowProperty(display, requestor, property, 0, LONG_MAX / 4, False, AnyPropertyType,
                           &type, &format, &count, &after, &data) != Success)
      return false;
  }
  const XMemoryOwner owner(nullptr, data);
  if (!data || format != 32 || count % 2 != 0)
    return false;
  // Pairs of (target, property); a pair that cannot be converted gets property None.
  const auto *pairs = reinterpret_cast<const long *>(data);
  std::vector<long> answered(pairs, pairs + count);
  for (unsigned long i = 0; i < count; i += 2) {
    const auto target = static_cast<Atom>(answered[i]);
    const auto into = static_cast<Atom>(answered[i + 1]);
    if (i / 2 >= kMaxMultiplePairs || into == None || target == connection_.Names().multiple ||
        !Convert(requestor, target, into))
      answered[i + 1] = None;
  }
  const QuietRequests quiet(display);
  SetLongs(connection_, requestor, property, connection_.Names().atomPair, answered);
  return true;
}

ClipboardOwner::HandOverResult ClipboardOwner::HandOver(int limitMs) {
  if (!text_ || handoverDone_)
    return HandOverResult::kNothingToHand;
  const Atoms &atoms = connection_.Names();
  Display *display = connection_.Dpy();
  if (XGetSelectionOwner(display, atoms.clipboardManager) == None)
    return HandOverResult::kNoManager;
  // The targets to keep: the texts. The manager then asks for each.
  SetLongs(connection_, window_.Get(), atoms.selectionProperty, XA_ATOM,
           {static_cast<long>(atoms.utf8String), static_cast<long>(atoms.string)});
  XConvertSelection(display, atoms.clipboardManager, atoms.saveTargets, atoms.selectionProperty,
                    window_.Get(), loop_.LastEventTime());
  EventLoop::Options options;
  options.timers = false;
  options.until = NowMs() + limitMs;
  const bool taken = loop_.RunUntil([this] { return handoverDone_; }, options);
  handoverDone_ = true; // answered or not, once is enough
  return taken ? HandOverResult::kTaken : HandOverResult::kGaveUp;
}

} // namespace platform::x11
