/*
 * Creates a window on the root and sets its window manager properties in the constructor. Nothing
 * here maps it, so the properties are in place before it can be shown. Client messages go through
 * Decode, and one that comes back as Ping is handed to AnswerPing.
 */
#include "platform/x11/windows/top_level.h"

#include <X11/Xatom.h>
#include <unistd.h>

#include <algorithm>

#include "identity.h"

#include "platform/x11/core/window_properties.h"
#include "platform/x11/windows/painter.h"

namespace platform::x11 {

namespace {

Window Create(const Connection &c, const TopLevelArgs &args, unsigned long background) {
  XSetWindowAttributes attributes{};
  attributes.background_pixel = background;
  attributes.event_mask = args.eventMask;
  // X refuses a window with a zero side, hence the minimum of 1.
  return XCreateWindow(c.Dpy(), c.Root(), args.x, args.y,
                       static_cast<unsigned>(std::max(args.width, 1)),
                       static_cast<unsigned>(std::max(args.height, 1)), 0, CopyFromParent,
                       InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
}

} // namespace

// The background is initialised before the window because Create needs its pixel value.
TopLevel::TopLevel(const Connection &connection, const TopLevelArgs &args)
    : connection_(connection), background_(AllocateColour(connection, args.background)),
      window_(connection.Dpy(), Create(connection, args, background_.Pixel())) {
  Display *display = connection_.Dpy();
  const Atoms &atoms = connection_.Names();
  XSizeHints size = args.size;
  XWMHints wm{};
  wm.flags = InputHint | StateHint;
  wm.input = True;
  wm.initial_state = NormalState;
  // XClassHint takes non-const pointers, so the literals are copied into arrays.
  char name[] = MSW_PRODUCT_ID, className[] = MSW_PRODUCT_NAME;
  XClassHint classHint{name, className};
  // Also sets WM_CLIENT_MACHINE, which gives _NET_WM_PID its meaning.
  XSetWMProperties(display, Get(), nullptr, nullptr, nullptr, 0, &size, &wm, &classHint);
  // The close protocol comes first, so a count of 1 announces it alone.
  Atom protocols[] = {atoms.wmDeleteWindow, atoms.netWmPing};
  XSetWMProtocols(display, Get(), protocols, args.answersPing ? 2 : 1);
  SetLongs(connection_, Get(), atoms.netWmPid, XA_CARDINAL, {static_cast<long>(getpid())});
}

WmRequest TopLevel::Decode(const XClientMessageEvent &message) const {
  const Atoms &atoms = connection_.Names();
  if (message.message_type != atoms.wmProtocols || message.format != 32)
    return WmRequest::Other;
  // The format check above matters here: data.l holds the message's values only in format 32.
  const auto protocol = static_cast<Atom>(message.data.l[0]);
  if (protocol == atoms.wmDeleteWindow)
    return WmRequest::Close;
  return protocol == atoms.netWmPing ? WmRequest::Ping : WmRequest::Other;
}

void TopLevel::AnswerPing(const XClientMessageEvent &ping) const {
  XEvent reply{};
  // The ping goes back as it came except for its window, so the data that identifies it to the
  // window manager is kept.
  reply.xclient = ping;
  reply.xclient.window = connection_.Root();
  XSendEvent(connection_.Dpy(), connection_.Root(), False,
             SubstructureNotifyMask | SubstructureRedirectMask, &reply);
}

} // namespace platform::x11
