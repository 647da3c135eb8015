#include "platform/accessibility/accessible.h"

#include <atk/atk.h>

#include <algorithm>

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
  if (!nameGiven_)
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

void Accessible::SetActive(bool active) {
  if (active == active_)
    return;
  active_ = active;
  atk_object_notify_state_change(object_, ATK_STATE_ACTIVE, active);
  if (ATK_IS_WINDOW(object_))
    g_signal_emit_by_name(object_, active ? "activate" : "deactivate");
}

} // namespace platform::accessibility
