#pragma once
// A form as a top-level X window. The window manager places and frames it; the X window itself
// is the client area (see client_size.h).
#include <functional>
#include <memory>
#include <optional>

#include "platform/gui.h"
#include "platform/x11/input/keyboard.h"
#include "platform/x11/windows/accessible_x11.h"
#include "platform/x11/windows/session.h"
#include "platform/x11/windows/top_level.h"

namespace platform::x11 {

class FormWindow final : public FormPeer, private EventTarget {
public:
  // `owner`: the form this one belongs to (Backend::CreateOwnedForm), which outlives it.
  FormWindow(Session &session, const FormDef &def, FormEvents events,
             const FormWindow *owner = nullptr);
  ~FormWindow() override;
  FormWindow(const FormWindow &) = delete;
  FormWindow &operator=(const FormWindow &) = delete;

  void SetCaption(const Text &caption) override;
  std::unique_ptr<ControlPeer> CreateControl(const ControlDef &def,
                                             std::function<void()> onClick) override;
  std::unique_ptr<ControlPeer> CreateControlWithEvents(const ControlDef &def,
                                                       ControlEvents events) override;
  std::unique_ptr<TimerPeer> CreateTimer(const ControlDef &def,
                                         std::function<void()> onTimer) override;
  void Show() override;
  void Hide() override;
  void Announce(const Text &text) override;

  Window Handle() const { return top_.Get(); }

private:
  void HandleEvent(XEvent &event) override;
  void OnKeyPress(XKeyEvent &key);
  void OnFocusChange(const XFocusChangeEvent &focus);
  void OnClientMessage(XClientMessageEvent &message);
  void RequestClose();
  void PlaceBesideOwner();
  accessibility::Description Described(const std::string &control) const;

  Session &session_;
  FormEvents events_;
  const FormWindow *owner_;
  XSizeHints sizeHints_;
  Colour colour_;
  TopLevel top_;
  InputContext input_;
  Text caption_;
  std::optional<AccessibleWindow> accessible_; // while an accessibility bus carries it
};

} // namespace platform::x11
