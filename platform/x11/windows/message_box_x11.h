#pragma once
// The modal message: a dialog with the text and an OK button, transient for the main form. It
// runs a nested event loop; timers keep firing and other windows keep repainting, but their
// keyboard and pointer input is dropped until it closes.
#include <functional>
#include <memory>
#include <optional>

#include "platform/text.h"
#include "platform/x11/windows/accessible_x11.h"
#include "platform/x11/windows/session.h"
#include "platform/x11/windows/top_level.h"

namespace platform::x11 {

class ControlWindow;

class MessageBox final : private EventTarget {
public:
  // `owner`: the window it belongs to, or None.
  MessageBox(Session &session, Window owner, const Text &title, const Text &text);
  ~MessageBox();
  MessageBox(const MessageBox &) = delete;
  MessageBox &operator=(const MessageBox &) = delete;

  // Until the user closes it, or stop() holds.
  void Run(const std::function<bool()> &stop);
  Window Handle() const { return top_->Get(); }

private:
  void HandleEvent(XEvent &event) override;
  void Close() { closed_ = true; }

  Session &session_;
  Window owner_;
  std::optional<TopLevel> top_; // made once the text is measured
  std::unique_ptr<ControlWindow> text_, button_;
  // A dialog with its text and button, while an accessibility bus carries them.
  std::optional<AccessibleWindow> dialog_, textNode_, buttonNode_;
  bool closed_ = false;
  bool focused_ = false;
};

} // namespace platform::x11
