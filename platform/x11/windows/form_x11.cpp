#include "platform/x11/windows/form_x11.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <algorithm>

#include "platform/x11/core/window_properties.h"
#include "platform/x11/input/command_keys.h"
#include "platform/x11/input/key_offer.h"
#include "platform/x11/windows/client_size.h"
#include "platform/x11/windows/controls_x11.h"
#include "platform/x11/windows/main_icon.h"
#include "platform/x11/windows/placement.h"

namespace platform::x11 {

namespace {

XSizeHints SizeHints(const ClientSize &client) {
  XSizeHints size{};
  if (client.minWidth > 0 || client.minHeight > 0) {
    size.flags |= PMinSize;
    size.min_width = std::max(client.minWidth, 1);
    size.min_height = std::max(client.minHeight, 1);
  }
  if (client.maxWidth > 0 || client.maxHeight > 0) {
    size.flags |= PMaxSize;
    size.max_width = client.maxWidth > 0 ? client.maxWidth : 32767;
    size.max_height = client.maxHeight > 0 ? client.maxHeight : 32767;
  }
  return size;
}

TopLevelArgs TopLevelOf(const FormDef &def) {
  const ClientSize client = ClientSizeOf(def);
  TopLevelArgs args;
  // At (0, 0) with no position hints: the window manager chooses where it goes.
  args.width = client.width;
  args.height = client.height;
  args.background = def.colour;
  // Releases and mapping for assistive technology: a reader hears both.
  args.eventMask = KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask;
  args.size = SizeHints(client);
  args.answersPing = true;
  return args;
}

// Paced: a tick that looks at the screen runs only as often as what it shows can change.
class FormTimer final : public TimerPeer {
public:
  FormTimer(EventLoop &loop, TickPacer &pacer, const ControlDef &def, std::function<void()> onTimer)
      : loop_(loop), id_(loop.Timers().Add(def.interval, [this, &pacer, onTimer] {
          pacer.TickStarts(id_, NowMs());
          struct Ended {
            TickPacer &pacer;
            TimerQueue::Id id;
            ~Ended() { pacer.TickEnded(id, NowMs()); }
          } ended{pacer, id_};
          onTimer();
        })) {
    SetEnabled(def.enabled);
  }
  ~FormTimer() override { loop_.Timers().Remove(id_); }
  FormTimer(const FormTimer &) = delete;
  FormTimer &operator=(const FormTimer &) = delete;

  void SetEnabled(bool enabled) override { loop_.Timers().SetEnabled(id_, enabled, NowMs()); }

private:
  EventLoop &loop_;
  TimerQueue::Id id_;
};

} // namespace

FormWindow::FormWindow(Session &session, const FormDef &def, FormEvents events,
                       const FormWindow *owner)
    : session_(session), events_(std::move(events)), owner_(owner),
      sizeHints_(TopLevelOf(def).size), colour_(def.colour),
      top_(session.connection, TopLevelOf(def)), input_(session.inputMethod, top_.Get()) {
  if (const long imEvents = input_.EventMask()) {
    XSetWindowAttributes attributes{};
    attributes.event_mask =
        KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask | imEvents;
    XChangeWindowAttributes(session_.connection.Dpy(), top_.Get(), CWEventMask, &attributes);
  }
  SetLongs(session_.connection, top_.Get(), session_.connection.Names().netWmIcon, XA_CARDINAL,
           MainIcon());
  SetCaption(def.caption);
  // Kept above the owner, iconified with it, and no taskbar entry of its own.
  if (owner_)
    XSetTransientForHint(session_.connection.Dpy(), top_.Get(), owner_->Handle());
  if (session_.accessibleRoot)
    accessible_.emplace(
        session_.connection, top_.Get(),
        [this] {
          return accessibility::Description{accessibility::Role::Frame, ToUtf8(caption_), {}};
        },
        nullptr, *session_.accessibleRoot);
  session_.loop.Register(top_.Get(), top_.Get(), *this);
  session_.forms.push_back(top_.Get());
}

FormWindow::~FormWindow() {
  std::erase(session_.forms, top_.Get());
  session_.loop.Unregister(top_.Get());
}

void FormWindow::SetCaption(const Text &caption) {
  caption_ = caption;
  SetWindowName(session_.connection, top_.Get(), caption);
  if (accessible_)
    accessible_->accessible.CheckName();
}

std::unique_ptr<ControlPeer> FormWindow::CreateControl(const ControlDef &def,
                                                       std::function<void()> onClick) {
  return CreateControlWithEvents(def, {std::move(onClick), nullptr});
}

std::unique_ptr<ControlPeer> FormWindow::CreateControlWithEvents(const ControlDef &def,
                                                                 ControlEvents events) {
  std::function<void()> onClick = events.onClick;
  auto control = std::make_unique<ControlWindow>(session_, top_.Get(), top_.Get(),
                                                 LookOf(def, colour_), std::move(events));
  if (!accessible_)
    return control;
  const Window window = control->Handle();
  // While a modal message is open the action is refused, as a click is.
  auto act = [this, onClick = std::move(onClick)] {
    if (onClick && !session_.loop.Blocked(top_.Get()))
      onClick();
  };
  // An owned form has no tick of its own to check its names after: each change does.
  return std::make_unique<AccessibleControl>(
      std::move(control), session_.connection, window,
      [this, name = def.name] { return Described(name); }, std::move(act), accessible_->accessible,
      owner_ != nullptr);
}

accessibility::Description FormWindow::Described(const std::string &control) const {
  if (!events_.describe)
    return {};
  const AccessibleInfo info = events_.describe(control);
  return {RoleOf(info.role), ToUtf8(info.name), ToUtf8(info.action)};
}

std::unique_ptr<TimerPeer> FormWindow::CreateTimer(const ControlDef &def,
                                                   std::function<void()> onTimer) {
  if (!accessible_)
    return std::make_unique<FormTimer>(session_.loop, session_.pacer, def, std::move(onTimer));
  // What a tick changed may change the names a client was given.
  return std::make_unique<FormTimer>(session_.loop, session_.pacer, def,
                                     [this, onTimer = std::move(onTimer)] {
                                       onTimer();
                                       accessible_->accessible.CheckChildNames();
                                     });
}

void FormWindow::Announce(const Text &text) {
  if (accessible_)
    accessible_->accessible.Announce(ToUtf8(text));
}

void FormWindow::Show() {
  if (owner_) {
    PlaceBesideOwner();
    XMapRaised(session_.connection.Dpy(), top_.Get());
    XFlush(session_.connection.Dpy());
    return;
  }
  XMapWindow(session_.connection.Dpy(), top_.Get());
}

void FormWindow::Hide() {
  XWithdrawWindow(session_.connection.Dpy(), top_.Get(), session_.connection.ScreenNumber());
  XFlush(session_.connection.Dpy());
}

void FormWindow::PlaceBesideOwner() {
  const Connection &c = session_.connection;
  Display *display = c.Dpy();
  XWindowAttributes owner{}, own{};
  Window child = None;
  int x = 0, y = 0;
  if (!XGetWindowAttributes(display, owner_->Handle(), &owner) ||
      !XGetWindowAttributes(display, top_.Get(), &own) ||
      !XTranslateCoordinates(display, owner_->Handle(), c.Root(), 0, 0, &x, &y, &child))
    return;
  FrameExtents extents;
  const Atom frameExtents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char *data = nullptr;
  if (XGetWindowProperty(display, owner_->Handle(), frameExtents, 0, 4, False, XA_CARDINAL, &type,
                         &format, &count, &after, &data) == Success &&
      data) {
    if (format == 32 && count == 4) {
      const long *values = reinterpret_cast<const long *>(data);
      extents = {static_cast<int>(values[0]), static_cast<int>(values[1]),
                 static_cast<int>(values[2]), static_cast<int>(values[3])};
    }
    XFree(data);
  }
  const Box place = PlaceBeside(
      {x, y, owner.width, owner.height}, extents, own.width, own.height,
      {0, 0, DisplayWidth(display, c.ScreenNumber()), DisplayHeight(display, c.ScreenNumber())});
  XMoveWindow(display, top_.Get(), place.x, place.y);
  // Asked by the program, as a user's choice would be: window managers keep it.
  XSizeHints hints = sizeHints_;
  hints.flags |= USPosition | PPosition;
  hints.x = place.x;
  hints.y = place.y;
  XSetWMNormalHints(display, top_.Get(), &hints);
}

void FormWindow::HandleEvent(XEvent &event) {
  switch (event.type) {
  case KeyPress:
    if (!accessible_ || !KeyTakenByAssistiveTechnology(event.xkey))
      OnKeyPress(event.xkey);
    break;
  case KeyRelease:
    if (accessible_)
      KeyTakenByAssistiveTechnology(event.xkey);
    break;
  case FocusIn:
  case FocusOut:
    OnFocusChange(event.xfocus);
    break;
  case MapNotify:
  case UnmapNotify:
    if (accessible_)
      accessible_->accessible.SetShown(event.type == MapNotify);
    // Opened from the main window's keys, it takes them over (a window manager would too).
    if (owner_ && event.type == MapNotify)
      XSetInputFocus(session_.connection.Dpy(), top_.Get(), RevertToParent, CurrentTime);
    break;
  case ClientMessage:
    OnClientMessage(event.xclient);
    break;
  }
}

void FormWindow::OnFocusChange(const XFocusChangeEvent &focus) {
  // A reader's command key grabs the keyboard for a moment: the window keeps its focus.
  if (FocusChangeOfGrab(focus))
    return;
  const bool in = focus.type == FocusIn;
  input_.Focus(in);
  if (accessible_)
    accessible_->accessible.SetActive(in);
}

void FormWindow::OnKeyPress(XKeyEvent &key) {
  // Tab also moves the focus a reader follows; the character is typed all the same.
  if (accessible_ && !(key.state & (ControlMask | Mod1Mask | Mod4Mask))) {
    const KeySym keysym = XLookupKeysym(&key, 0);
    if (keysym == XK_Tab || keysym == XK_ISO_Left_Tab)
      accessible_->accessible.MoveFocus((key.state & ShiftMask) != 0 || keysym == XK_ISO_Left_Tab);
  }
  const Text units = input_.Characters(key);
  for (char16_t unit : units) {
    if (events_.onKeyPress)
      events_.onKeyPress(unit);
  }
  // After the character, as Windows sends WM_CHAR before the program sees the key's command.
  const KeySym unshifted = XLookupKeysym(&key, 0);
  if (IsCloseKey(unshifted, key.state))
    return RequestClose();
  if (!events_.onCommandKey)
    return;
  if (const auto stroke = CommandKeyOf(unshifted, XLookupKeysym(&key, 1), key.state))
    events_.onCommandKey(*stroke);
}

void FormWindow::RequestClose() {
  // While a modal message is open the form cannot be closed, as on Windows.
  if (session_.loop.Blocked(top_.Get()))
    return;
  // Hidden at once; the window itself goes when its owner lets it go after the loop ends.
  XWithdrawWindow(session_.connection.Dpy(), top_.Get(), session_.connection.ScreenNumber());
  if (events_.onClose)
    events_.onClose();
}

void FormWindow::OnClientMessage(XClientMessageEvent &message) {
  switch (top_.Decode(message)) {
  case WmRequest::Ping:
    top_.AnswerPing(message);
    break;
  case WmRequest::Close:
    RequestClose();
    break;
  case WmRequest::Other:
    break;
  }
}

} // namespace platform::x11
