/*
 * Fills in a format 32 client message and sends it, either to the window it is about or to the
 * root window; the close request is one such message.
 */
#include "tests/support/x_message.h"

#include <stdexcept>

namespace test_support {

void SendClientMessage(Display *display, Window window, const char *type,
                       std::initializer_list<long> data, bool toRoot) {
  // Zeroed first, so items the caller leaves out are sent as 0.
  XEvent e{};
  if (data.size() > 5)
    throw std::invalid_argument("a client message holds five items at most");
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(display, type, False);
  e.xclient.format = 32;
  int i = 0;
  for (const long item : data)
    e.xclient.data.l[i++] = item;
  if (toRoot)
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &e);
  else
    XSendEvent(display, window, False, NoEventMask, &e);
  // XSendEvent only queues the request; the sync returns once the server has processed it.
  XSync(display, False);
}

void SendDeleteWindow(Display *display, Window window) {
  const long deleteWindow = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  SendClientMessage(display, window, "WM_PROTOCOLS", {deleteWindow, CurrentTime});
}

} // namespace test_support
