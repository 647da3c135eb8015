#include "platform/x11/windows/message_box_x11.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <algorithm>

#include "platform/x11/core/window_properties.h"
#include "platform/x11/core/x_errors.h"
#include "platform/x11/input/key_offer.h"
#include "platform/x11/windows/controls_x11.h"

namespace platform::x11 {

namespace {

constexpr int kMargin = 12, kButtonWidth = 75, kButtonHeight = 23, kMinTextWidth = 120;

struct Layout {
  Box text, button;
  int width = 0, height = 0;
};

Layout Arrange(Session &session, const Font &font, const Text &text) {
  const TextLayout extent = LayOut(session.fonts.Get(font), SplitLines(MarkedText{text, {}}));
  Layout layout;
  const int textWidth = std::max({extent.width, kMinTextWidth, kButtonWidth});
  layout.width = textWidth + 2 * kMargin;
  layout.text = {kMargin, kMargin, textWidth, std::max(extent.Height(), 1)};
  layout.button = {(layout.width - kButtonWidth) / 2, layout.text.y + layout.text.height + kMargin,
                   kButtonWidth, kButtonHeight};
  layout.height = layout.button.y + kButtonHeight + kMargin;
  return layout;
}

// Centred on the owner where there is one; window managers may place it themselves.
void CentreOn(const Connection &c, Window owner, const Layout &layout, int &x, int &y) {
  x = y = 0;
  if (!owner)
    return;
  Window root, child;
  int ox, oy;
  unsigned width, height, border, depth;
  if (!XGetGeometry(c.Dpy(), owner, &root, &ox, &oy, &width, &height, &border, &depth) ||
      !XTranslateCoordinates(c.Dpy(), owner, c.Root(), 0, 0, &ox, &oy, &child))
    return;
  x = std::max(0, ox + (static_cast<int>(width) - layout.width) / 2);
  y = std::max(0, oy + (static_cast<int>(height) - layout.height) / 2);
}

TopLevelArgs TopLevelOf(const Layout &layout, int x, int y) {
  TopLevelArgs args;
  args.x = x;
  args.y = y;
  args.width = layout.width;
  args.height = layout.height;
  args.background = kClBtnFace;
  args.eventMask = KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask;
  args.size.flags = PPosition | PMinSize | PMaxSize;
  args.size.x = x;
  args.size.y = y;
  args.size.min_width = args.size.max_width = layout.width;
  args.size.min_height = args.size.max_height = layout.height;
  return args;
}

} // namespace

MessageBox::MessageBox(Session &session, Window owner, const Text &title, const Text &text)
    : session_(session), owner_(owner) {
  const Connection &c = session_.connection;
  const Atoms &atoms = c.Names();
  const Font font; // Tahoma, character height 11
  const Layout layout = Arrange(session_, font, text);
  int x = 0, y = 0;
  {
    QuietRequests quiet(c.Dpy()); // the owner may be gone
    CentreOn(c, owner_, layout, x, y);
  }
  top_.emplace(c, TopLevelOf(layout, x, y));
  const Window w = top_->Get();
  if (owner_)
    XSetTransientForHint(c.Dpy(), w, owner_);
  SetLongs(c, w, atoms.netWmWindowType, XA_ATOM, {static_cast<long>(atoms.netWmWindowTypeDialog)});
  SetLongs(c, w, atoms.netWmState, XA_ATOM, {static_cast<long>(atoms.netWmStateModal)});
  SetWindowName(c, w, title);

  ControlLook message;
  message.name = "MessageText";
  message.box = layout.text;
  message.text = text;
  message.font = font;
  message.accelerators = false; // message text shows '&' as it is
  text_ = std::make_unique<ControlWindow>(session_, w, w, message, nullptr);

  ControlLook ok;
  ok.name = "OK";
  ok.kind = ControlKind::Panel;
  ok.box = layout.button;
  ok.text = u"OK";
  ok.font = font;
  ok.alignment = Alignment::Center;
  ok.accelerators = false;
  ok.pushButton = true;
  button_ = std::make_unique<ControlWindow>(session_, w, w, ok, [this] { Close(); });

  if (session_.accessibleRoot) {
    using accessibility::Description;
    using accessibility::Role;
    dialog_.emplace(
        c, w,
        [name = ToUtf8(title)] {
          // As a toolkit's message dialog: readers speak an alert's text as it opens.
          return Description{Role::Alert, name, {}};
        },
        nullptr, *session_.accessibleRoot);
    textNode_.emplace(
        c, text_->Handle(),
        [said = ToUtf8(text)] {
          return Description{Role::Label, said, {}};
        },
        nullptr, dialog_->accessible);
    buttonNode_.emplace(
        c, button_->Handle(),
        [] {
          return Description{Role::PushButton, "OK", "Click"};
        },
        [this] { Close(); }, dialog_->accessible);
    dialog_->accessible.MoveFocus(false); // to OK, as the button that takes Enter
  }

  session_.loop.Register(w, w, *this);
  XMapRaised(c.Dpy(), w);
}

MessageBox::~MessageBox() {
  buttonNode_.reset();
  textNode_.reset();
  dialog_.reset();
  session_.loop.Unregister(top_->Get());
  button_.reset();
  text_.reset();
  Display *display = session_.connection.Dpy();
  if (focused_ && owner_) {
    // The keyboard goes back to the form it was taken from.
    QuietRequests quiet(display);
    XSetInputFocus(display, owner_, RevertToParent, session_.loop.LastEventTime());
  }
  top_.reset();
  XFlush(display);
}

void MessageBox::Run(const std::function<bool()> &stop) {
  const EventLoop::Modal modal(session_.loop, top_->Get());
  session_.loop.RunUntil([&] { return closed_ || stop(); });
}

void MessageBox::HandleEvent(XEvent &event) {
  switch (event.type) {
  case MapNotify: {
    // Keys must reach the dialog even without a window manager to give it the focus. Now: an
    // accessible action opens it with no event of the user's to date the request by, and an
    // older time than the last focus change is refused.
    QuietRequests quiet(session_.connection.Dpy());
    XSetInputFocus(session_.connection.Dpy(), top_->Get(), RevertToParent, CurrentTime);
    focused_ = true;
    if (dialog_)
      dialog_->accessible.SetShown(true);
    break;
  }
  case UnmapNotify:
    if (dialog_)
      dialog_->accessible.SetShown(false);
    break;
  case FocusIn:
  case FocusOut:
    // The OK button takes the focus with the dialog (the only one that takes it).
    if (dialog_ && !FocusChangeOfGrab(event.xfocus))
      dialog_->accessible.SetActive(event.type == FocusIn);
    break;
  case KeyRelease:
    if (dialog_)
      KeyTakenByAssistiveTechnology(event.xkey);
    break;
  case KeyPress: {
    if (dialog_ && KeyTakenByAssistiveTechnology(event.xkey))
      break;
    KeySym keysym = NoSymbol;
    char ignored[8];
    XLookupString(&event.xkey, ignored, sizeof ignored, &keysym, nullptr);
    if (keysym == XK_Return || keysym == XK_KP_Enter || keysym == XK_space || keysym == XK_Escape)
      Close();
    break;
  }
  case ClientMessage:
    if (top_->Decode(event.xclient) == WmRequest::Close)
      Close();
    break;
  }
}

} // namespace platform::x11
