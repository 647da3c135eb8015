#pragma once
// The X11 back end's windows and controls as assistive technology sees them: each node reads
// its place from its X window when a client asks, and its name and action from the portable
// form's description.
#include <functional>
#include <memory>
#include <optional>

#include "platform/accessibility/accessible.h"
#include "platform/gui.h"
#include "platform/x11/core/connection.h"

namespace platform::x11 {

// Where the window shows on the screen; nothing while it is not viewable or gone.
std::optional<accessibility::Extents> ScreenExtentsOf(const Connection &connection, Window window);

// A node whose place is an X window's.
class WindowNode final : public accessibility::Node {
public:
  using Describer = std::function<accessibility::Description()>;
  WindowNode(const Connection &connection, Window window, Describer describe,
             std::function<void()> act = nullptr)
      : connection_(connection), window_(window), describe_(std::move(describe)),
        act_(std::move(act)) {}

  accessibility::Description Describe() const override { return describe_(); }
  std::optional<accessibility::Extents> ScreenExtents() const override {
    return ScreenExtentsOf(connection_, window_);
  }
  void Act() override {
    if (act_)
      act_();
  }

private:
  const Connection &connection_;
  Window window_;
  Describer describe_;
  std::function<void()> act_;
};

// A node and its place in the tree, made and dropped together.
struct AccessibleWindow {
  AccessibleWindow(const Connection &connection, Window window, WindowNode::Describer describe,
                   std::function<void()> act, accessibility::Accessible &parent)
      : node(connection, window, std::move(describe), std::move(act)), accessible(node, &parent) {}
  WindowNode node;
  accessibility::Accessible accessible;
};

// A control's peer that also stands for it in the tree: a click's action, the form's names.
class AccessibleControl final : public ControlPeer {
public:
  // `checkOnChange`: clients hear a new name as soon as the control changes, for forms whose
  // names change outside the tick that checks the main form's.
  AccessibleControl(std::unique_ptr<ControlPeer> control, const Connection &connection,
                    Window window, WindowNode::Describer describe, std::function<void()> act,
                    accessibility::Accessible &parent, bool checkOnChange = false)
      : control_(std::move(control)),
        window_(connection, window, std::move(describe), std::move(act), parent),
        checkOnChange_(checkOnChange) {}

  void SetText(const Text &text) override {
    control_->SetText(text);
    Changed();
  }
  void SetColour(Colour colour) override { control_->SetColour(colour); }
  void SetFontColour(Colour colour) override { control_->SetFontColour(colour); }
  void SetMagnified(const MagnifiedView &view) override {
    control_->SetMagnified(view);
    Changed();
  }

private:
  void Changed() {
    if (checkOnChange_)
      window_.accessible.CheckName();
  }

  std::unique_ptr<ControlPeer> control_;
  AccessibleWindow window_; // leaves the tree before the control's window goes
  bool checkOnChange_;
};

accessibility::Role RoleOf(AccessibleRole role);

} // namespace platform::x11
