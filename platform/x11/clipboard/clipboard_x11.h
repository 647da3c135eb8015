#pragma once
// The CLIPBOARD selection, owned through a window of its own. X keeps no clipboard data: the
// owner answers each request for it, so the text lives here until another client takes the
// selection, and is handed to a clipboard manager when the program ends.
#include <optional>

#include "platform/text.h"
#include "platform/x11/core/connection.h"
#include "platform/x11/loop/event_loop.h"

namespace platform::x11 {

class ClipboardOwner final : private EventTarget {
public:
  ClipboardOwner(const Connection &connection, EventLoop &loop);
  ~ClipboardOwner();
  ClipboardOwner(const ClipboardOwner &) = delete;
  ClipboardOwner &operator=(const ClipboardOwner &) = delete;

  // Gives the text up; the clipboard is empty if it was ours.
  void Clear();
  // Throws EOSError when the server does not give this program the selection.
  void SetText(const Text &text);
  bool Owns() const { return text_.has_value(); }

  enum class HandOverResult { kNothingToHand, kNoManager, kTaken, kGaveUp };
  // If a clipboard manager runs, asks it to keep a copy of the text, answering its requests for
  // at most `limitMs`. Once: later calls have nothing to hand.
  HandOverResult HandOver(int limitMs);

  Window Handle() const { return window_.Get(); }

private:
  void HandleEvent(XEvent &event) override;
  void Answer(const XSelectionRequestEvent &request);
  bool Convert(Window requestor, Atom target, Atom property);
  bool ConvertMultiple(Window requestor, Atom property);
  Time ServerTime();

  const Connection &connection_;
  EventLoop &loop_;
  WindowOwner window_;
  std::optional<Text> text_;
  Time acquired_ = CurrentTime;
  bool handoverDone_ = false;
};

} // namespace platform::x11
