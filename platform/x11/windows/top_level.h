#pragma once
// A top-level window as the form and the message box both make it: a child of the root filled
// with a background colour, described to the window manager by the program's class, its
// process id and the protocols it speaks.
#include <X11/Xutil.h>

#include "platform/screen.h"
#include "platform/x11/core/connection.h"

namespace platform::x11 {

struct TopLevelArgs {
  int x = 0, y = 0, width = 1, height = 1;
  Colour background = 0;
  long eventMask = 0;
  XSizeHints size{};        // WM_NORMAL_HINTS
  bool answersPing = false; // _NET_WM_PING among the protocols
};

// What a client message from the window manager asks of the window.
enum class WmRequest { Other, Close, Ping };

class TopLevel {
public:
  TopLevel(const Connection &connection, const TopLevelArgs &args);

  Window Get() const { return window_.Get(); }

  WmRequest Decode(const XClientMessageEvent &message) const;
  // Sent back to the root, so the window manager knows the program is alive.
  void AnswerPing(const XClientMessageEvent &ping) const;

private:
  const Connection &connection_;
  XftColorOwner background_; // outlives the window that shows it
  WindowOwner window_;
};

} // namespace platform::x11
