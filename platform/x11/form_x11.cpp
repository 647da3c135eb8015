/*
 * Creates the form's top-level X window, describes it to the window manager and turns its X events
 * into the form's callbacks. The constructor sets the window up completely and registers it with
 * the session's event loop, but it stays unmapped until Show. From then on the loop calls
 * HandleEvent, which passes key presses through the input context to onKeyPress and window manager
 * messages to OnClientMessage. Timers made here run on the same loop, so the session must outlive
 * them and the form.
 */
#include "platform/x11/form_x11.h"

#include <X11/Xatom.h>
#include <unistd.h>

#include <algorithm>

#include "platform/x11/colours.h"
#include "platform/x11/controls_x11.h"
#include "platform/x11/main_icon.h"
#include "platform/x11/window_properties.h"

namespace platform::x11 {

namespace {

// The client size held within the outer size constraints; there is no frame of our own.
int Constrained(int size, int minimum, int maximum) {
  // A limit of zero or less means no limit. The maximum is applied last, so it wins over a larger
  // minimum: size 50 with limits 200 and 100 becomes 100.
  if (minimum > 0)
    size = std::max(size, minimum);
  if (maximum > 0)
    size = std::min(size, maximum);
  // X refuses to create a window with a zero width or height.
  return std::max(size, 1);
}

XftColorOwner AllocateBackground(const Connection &c, Colour colour) {
  const Rgb16 rgb = ToRgb16(colour);
  const XRenderColor value{rgb.red, rgb.green, rgb.blue, 0xFFFF};
  return XftColorOwner(c.Dpy(), c.Vis(), c.Cmap(), value);
}

Window CreateTopLevel(const Connection &c, const FormDef &def, unsigned long background) {
  XSetWindowAttributes attributes{};
  attributes.background_pixel = background;
  // This mask serves until the constructor learns which further events the input method wants.
  attributes.event_mask = KeyPressMask | FocusChangeMask;
  // At (0, 0) with no position hints: the window manager chooses where it goes.
  return XCreateWindow(
      c.Dpy(), c.Root(), 0, 0,
      static_cast<unsigned>(Constrained(def.clientWidth, def.minWidth, def.maxWidth)),
      static_cast<unsigned>(Constrained(def.clientHeight, def.minHeight, def.maxHeight)), 0,
      CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
}

// Ties a timer queue entry to the lifetime of this object: added on construction, removed on
// destruction. It is not copyable, because two copies would remove the same id.
class FormTimer final : public TimerPeer {
public:
  FormTimer(EventLoop &loop, const ControlDef &def, std::function<void()> onTimer)
      : loop_(loop), id_(loop.Timers().Add(def.interval, std::move(onTimer))) {
    SetEnabled(def.enabled);
  }
  ~FormTimer() override { loop_.Timers().Remove(id_); }
  FormTimer(const FormTimer &) = delete;
  FormTimer &operator=(const FormTimer &) = delete;

  // The current time goes along with the state, as the queue keeps no clock of its own here.
  void SetEnabled(bool enabled) override { loop_.Timers().SetEnabled(id_, enabled, NowMs()); }

private:
  EventLoop &loop_;
  TimerQueue::Id id_;
};

} // namespace

// The initialisers build on one another: background_ supplies the pixel for window_, and input_
// needs the window's id, so the members must be declared in that order.
FormWindow::FormWindow(Session &session, const FormDef &def, FormEvents events)
    : session_(session), events_(std::move(events)), colour_(def.colour),
      background_(AllocateBackground(session.connection, def.colour)),
      window_(session.connection.Dpy(),
              CreateTopLevel(session.connection, def, background_.Pixel())),
      input_(session.inputMethod, window_.Get()) {
  if (const long imEvents = input_.EventMask()) {
    XSetWindowAttributes attributes{};
    // Setting an event mask replaces the old one, so the bits chosen at creation are repeated
    // here; without them the form would lose its key presses.
    attributes.event_mask = KeyPressMask | FocusChangeMask | imEvents;
    XChangeWindowAttributes(session_.connection.Dpy(), window_.Get(), CWEventMask, &attributes);
  }
  SetManagerProperties(def);
  SetCaption(def.caption);
  // The form is its own top level, which is the id that Blocked compares with the open modal
  // window.
  session_.loop.Register(window_.Get(), window_.Get(), *this);
  session_.forms.push_back(window_.Get());
}

// The body runs before the members are destroyed, so the window id is still there for both
// removals and the loop keeps no pointer to a dead form.
FormWindow::~FormWindow() {
  std::erase(session_.forms, window_.Get());
  session_.loop.Unregister(window_.Get());
}

void FormWindow::SetManagerProperties(const FormDef &def) {
  const Connection &c = session_.connection;
  const Atoms &atoms = c.Names();
  Display *display = c.Dpy();

  XSizeHints size{};
  if (def.minWidth > 0 || def.minHeight > 0) {
    size.flags |= PMinSize;
    size.min_width = def.minWidth;
    size.min_height = def.minHeight;
  }
  // The flag covers both axes, so an axis without a limit still needs a value: a maximum width of
  // 400 alone gives 400 by 32767.
  if (def.maxWidth > 0 || def.maxHeight > 0) {
    size.flags |= PMaxSize;
    size.max_width = def.maxWidth > 0 ? def.maxWidth : 32767;
    size.max_height = def.maxHeight > 0 ? def.maxHeight : 32767;
  }
  XWMHints wm{};
  wm.flags = InputHint | StateHint;
  wm.input = True;
  wm.initial_state = NormalState;
  // Writable arrays, because XClassHint holds pointers to non-const char.
  char name[] = "mswatchet", className[] = "mSwatchet";
  XClassHint classHint{name, className};
  // Also sets WM_CLIENT_MACHINE, which gives _NET_WM_PID its meaning.
  XSetWMProperties(display, window_.Get(), nullptr, nullptr, nullptr, 0, &size, &wm, &classHint);

  // The window manager sends these messages only to windows that list them; OnClientMessage
  // answers both.
  Atom protocols[] = {atoms.wmDeleteWindow, atoms.netWmPing};
  XSetWMProtocols(display, window_.Get(), protocols, 2);
  SetLongs(c, window_.Get(), atoms.netWmPid, XA_CARDINAL, {static_cast<long>(getpid())});
  SetLongs(c, window_.Get(), atoms.netWmIcon, XA_CARDINAL, MainIcon());
}

void FormWindow::SetCaption(const Text &caption) {
  SetWindowName(session_.connection, window_.Get(), caption);
}

std::unique_ptr<ControlPeer> FormWindow::CreateControl(const ControlDef &def,
                                                       std::function<void()> onClick) {
  return std::make_unique<ControlWindow>(session_, window_.Get(), window_.Get(),
                                         LookOf(def, colour_), std::move(onClick));
}

std::unique_ptr<TimerPeer> FormWindow::CreateTimer(const ControlDef &def,
                                                   std::function<void()> onTimer) {
  return std::make_unique<FormTimer>(session_.loop, def, std::move(onTimer));
}

void FormWindow::Show() {
  XMapWindow(session_.connection.Dpy(), window_.Get());
}

void FormWindow::HandleEvent(XEvent &event) {
  switch (event.type) {
  case KeyPress:
    OnKeyPress(event.xkey);
    break;
  case FocusIn:
    input_.Focus(true);
    break;
  case FocusOut:
    input_.Focus(false);
    break;
  case ClientMessage:
    OnClientMessage(event.xclient);
    break;
  }
}

void FormWindow::OnKeyPress(XKeyEvent &key) {
  // A key without a character gives empty text, and the handler is then not called at all.
  const Text units = input_.Characters(key);
  for (char16_t unit : units) {
    if (events_.onKeyPress)
      events_.onKeyPress(unit);
  }
}

void FormWindow::OnClientMessage(XClientMessageEvent &message) {
  const Atoms &atoms = session_.connection.Names();
  // Only format 32 messages carry their data as longs, which data.l below relies on.
  if (message.message_type != atoms.wmProtocols || message.format != 32)
    return;
  const auto protocol = static_cast<Atom>(message.data.l[0]);
  if (protocol == atoms.netWmPing) {
    // Answered to the root window, so the window manager knows the program is alive.
    XEvent reply{};
    // The reply is the ping itself with only the window changed, so the data that identifies the
    // ping goes back untouched.
    reply.xclient = message;
    reply.xclient.window = session_.connection.Root();
    XSendEvent(session_.connection.Dpy(), session_.connection.Root(), False,
               SubstructureNotifyMask | SubstructureRedirectMask, &reply);
    return;
  }
  // While a modal message is open the form cannot be closed, as on Windows.
  if (protocol != atoms.wmDeleteWindow || session_.loop.Blocked(window_.Get()))
    return;
  // Hidden at once; the window itself goes when its owner lets it go after the loop ends.
  XWithdrawWindow(session_.connection.Dpy(), window_.Get(), session_.connection.ScreenNumber());
  if (events_.onClose)
    events_.onClose();
}

} // namespace platform::x11
