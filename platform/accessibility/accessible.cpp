#include "platform/accessibility/accessible.h"

#include <atk/atk.h>

#include <algorithm>
#include <utility>

#include "platform/accessibility/atk_types.h"

namespace platform::accessibility {

Accessible::Accessible(Node &node, Accessible *parent)
    : node_(node), parent_(parent),
      // Top-levels are the root's children: to clients they are windows.
      object_(NewAtkObject(*this, parent && !parent->parent_)) {
  if (!parent_)
    return;
  atk_object_set_parent(object_, parent_->object_);
  parent_->children_.push_back(this);
  g_signal_emit_by_name(parent_->object_, "children-changed::add",
                        static_cast<guint>(parent_->children_.size() - 1), object_);
}

Accessible::~Accessible() {
  // Children normally go first, as the windows that hold them do; any left stand alone.
  for (Accessible *child : children_)
    child->parent_ = nullptr;
  if (parent_) {
    if (parent_->focusedChild_ == this)
      parent_->focusedChild_ = nullptr;
    auto &siblings = parent_->children_;
    const auto found = std::find(siblings.begin(), siblings.end(), this);
    if (found != siblings.end()) {
      const auto index = static_cast<guint>(found - siblings.begin());
      siblings.erase(found);
      g_signal_emit_by_name(parent_->object_, "children-changed::remove", index, object_);
    }
  }
  ForgetOwner(object_);
  g_object_unref(object_);
}

const char *Accessible::GivenName() {
  given_ = node_.Describe().name;
  nameGiven_ = true;
  return given_.c_str();
}

void Accessible::CheckName() {
  // A reader speaks every new name of the focused object: a panel's changes with each tick the
  // pointer moves. It reads that one afresh instead (see the transient state).
  if (!nameGiven_ || Focused())
    return;
  if (node_.Describe().name == given_)
    return;
  // ATK turns the notification into a property change, asking for the name again.
  g_object_notify(G_OBJECT(object_), "accessible-name");
}

void Accessible::CheckChildNames() {
  for (Accessible *child : children_)
    child->CheckName();
}

void Accessible::Announce(const std::string &text) {
  EmitAnnouncement(object_, text);
}

namespace {

void NotifyFocused(Accessible *child, bool focused) {
  if (!child)
    return;
  atk_object_notify_state_change(child->Object(), ATK_STATE_FOCUSED, focused);
  if (!focused)
    child->CheckName(); // what changed while it had the focus
}

} // namespace

bool Accessible::Focused() const {
  return parent_ && parent_->focusedChild_ == this && parent_->Active();
}

void Accessible::SetShown(bool shown) {
  const bool wasActive = Active();
  if (shown != shown_) {
    shown_ = shown;
    // As a toolkit's widgets say it when they map and unmap.
    atk_object_notify_state_change(object_, ATK_STATE_VISIBLE, shown);
    atk_object_notify_state_change(object_, ATK_STATE_SHOWING, shown);
  }
  for (Accessible *child : children_)
    child->SetShown(shown);
  if (Active() != wasActive)
    ActivationChanged();
}

void Accessible::SetActive(bool active) {
  const bool wasActive = Active();
  focused_ = active;
  if (Active() != wasActive)
    ActivationChanged();
}

// A reader takes the window first, then the object in it that has the focus; the focus leaves
// the object before the window goes.
void Accessible::ActivationChanged() {
  const bool active = Active();
  if (!active)
    NotifyFocused(focusedChild_, false);
  if (active && !focusedChild_) {
    // A reader that finds the window itself focused looks for the focus on its own, and then
    // keeps quiet when the program tells it (Orca 48 at the first Tab).
    const auto order = FocusOrder();
    focusedChild_ = order.empty() ? nullptr : order.front();
  }
  atk_object_notify_state_change(object_, ATK_STATE_ACTIVE, active);
  if (ATK_IS_WINDOW(object_))
    g_signal_emit_by_name(object_, active ? "activate" : "deactivate");
  if (active)
    NotifyFocused(focusedChild_, true);
}

void Accessible::RepeatActivation() {
  for (Accessible *window : children_) {
    if (!window->Active())
      continue;
    atk_object_notify_state_change(window->object_, ATK_STATE_ACTIVE, true);
    if (ATK_IS_WINDOW(window->object_))
      g_signal_emit_by_name(window->object_, "activate");
    NotifyFocused(window->focusedChild_, true);
  }
}

std::vector<Accessible *> Accessible::FocusOrder() const {
  std::vector<std::pair<int, Accessible *>> placed;
  for (Accessible *child : children_) {
    if (child->node_.Describe().role != Role::PushButton)
      continue;
    const auto extents = child->node_.ScreenExtents();
    placed.emplace_back(extents ? extents->x : 0, child);
  }
  std::stable_sort(placed.begin(), placed.end(),
                   [](const auto &a, const auto &b) { return a.first < b.first; });
  std::vector<Accessible *> order;
  for (const auto &[x, child] : placed)
    order.push_back(child);
  return order;
}

void Accessible::MoveFocus(bool backwards) {
  const auto order = FocusOrder();
  if (order.empty())
    return;
  const auto at = std::find(order.begin(), order.end(), focusedChild_);
  std::size_t index = backwards ? order.size() - 1 : 0;
  if (at != order.end()) {
    const auto here = static_cast<std::size_t>(at - order.begin());
    index = backwards ? (here + order.size() - 1) % order.size() : (here + 1) % order.size();
  }
  Focus(order[index]);
}

void Accessible::Focus(Accessible *child) {
  if (child == focusedChild_)
    return;
  Accessible *was = focusedChild_;
  focusedChild_ = child;
  if (!Active())
    return;
  NotifyFocused(was, false);
  NotifyFocused(focusedChild_, true);
}

} // namespace platform::accessibility
