#pragma once
// What every window of the back end shares: the connection, the event loop, fonts, the input
// method, the hand cursor, and the clipboard. Members are destroyed in reverse order, the
// connection last.
#include <vector>

#include "platform/x11/clipboard/clipboard_x11.h"
#include "platform/x11/core/connection.h"
#include "platform/x11/input/keyboard.h"
#include "platform/x11/loop/event_loop.h"
#include "platform/x11/sampling/screen_x11.h"
#include "platform/x11/sampling/tick_pacer.h"
#include "platform/x11/windows/fonts.h"

namespace platform::accessibility {
class Accessible;
}

namespace platform::x11 {

class Session {
public:
  explicit Session(const char *displayName);

  Connection connection;
  EventLoop loop;
  TickPacer pacer;
  ScreenSize screenSize;
  FontCache fonts;
  InputMethod inputMethod;
  GcOwner copyGc; // copies back buffers to windows
  CursorOwner handCursor;
  ClipboardOwner clipboard;
  // Top-level windows of the open forms, oldest first: the first is the main form's.
  std::vector<Window> forms;
  // The application in assistive technology's tree, while a bus carries it; else nullptr.
  accessibility::Accessible *accessibleRoot = nullptr;
};

} // namespace platform::x11
