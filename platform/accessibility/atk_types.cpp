/*
 * Answers ATK's questions about the program's windows and controls from the tree of Accessible
 * objects. NewAtkObject makes a GObject that points back to its owner, and the callbacks read the
 * owner's node or tree links at the time of the call. Clients may keep a reference after the owner
 * has gone, so ForgetOwner clears the pointer and the callbacks test it before use. Actions are
 * queued and run later from the main loop.
 */
#include "platform/accessibility/atk_types.h"

#include <algorithm>

#include "platform/accessibility/accessible.h"

using platform::accessibility::Accessible;
using platform::accessibility::Extents;
using platform::accessibility::Role;

extern "C" {

// GObject treats a pointer to the instance as a pointer to its parent type, so parent must stay
// the first member.
struct MswAccessible {
  AtkObject parent;
  Accessible *owner;       // nullptr once the window or control is gone
  char *actionDescription; // the description last given out
};
struct MswAccessibleClass {
  AtkObjectClass parent;
};
// Adds no data: the type exists to carry the ATK window interface, which Accessible tests for
// before it emits "activate" or "deactivate".
struct MswWindowAccessible {
  MswAccessible parent;
};
struct MswWindowAccessibleClass {
  MswAccessibleClass parent;
};

static void msw_accessible_component_init(AtkComponentIface *iface);
static void msw_accessible_action_init(AtkActionIface *iface);

// The macro registers the type and defines msw_accessible_get_type and
// msw_accessible_parent_class. It expects the init functions under these exact names. The window
// type derives from this one and so inherits the component and action interfaces.
G_DEFINE_TYPE_WITH_CODE(MswAccessible, msw_accessible, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, msw_accessible_component_init)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, msw_accessible_action_init))
G_DEFINE_TYPE_WITH_CODE(MswWindowAccessible, msw_window_accessible, msw_accessible_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_WINDOW, nullptr))

} // extern "C"

namespace {

// Component and action pointers are the same instance under another type, so one cast serves them
// all. It holds just for objects of the types defined above.
Accessible *OwnerOf(gpointer object) {
  return reinterpret_cast<MswAccessible *>(object)->owner;
}

AtkRole AtkRoleOf(Role role) {
  switch (role) {
  case Role::Application:
    return ATK_ROLE_APPLICATION;
  case Role::Frame:
    return ATK_ROLE_FRAME;
  case Role::Dialog:
    return ATK_ROLE_DIALOG;
  case Role::Alert:
    return ATK_ROLE_ALERT;
  case Role::PushButton:
    return ATK_ROLE_PUSH_BUTTON;
  case Role::Label:
    return ATK_ROLE_LABEL;
  }
  return ATK_ROLE_UNKNOWN;
}

// The string belongs to the owner and lasts until the next ask or the owner's end. Asking also
// marks the name as given, and from then on CheckName reports changes.
const gchar *GetName(AtkObject *object) {
  Accessible *owner = OwnerOf(object);
  return owner ? owner->GivenName() : nullptr;
}

AtkRole GetRole(AtkObject *object) {
  Accessible *owner = OwnerOf(object);
  return owner ? AtkRoleOf(owner->GetNode().Describe().role) : ATK_ROLE_INVALID;
}

gint GetNChildren(AtkObject *object) {
  Accessible *owner = OwnerOf(object);
  return owner ? static_cast<gint>(owner->Children().size()) : 0;
}

// The caller gets a reference of its own to release. A negative index must be refused before the
// cast, which would turn it into a huge one.
AtkObject *RefChild(AtkObject *object, gint index) {
  Accessible *owner = OwnerOf(object);
  if (!owner || index < 0 || static_cast<std::size_t>(index) >= owner->Children().size())
    return nullptr;
  return ATK_OBJECT(g_object_ref(owner->Children()[static_cast<std::size_t>(index)]->Object()));
}

// The root, having no parent, answers -1, and so does an object whose owner has gone.
gint GetIndexInParent(AtkObject *object) {
  Accessible *owner = OwnerOf(object);
  if (!owner || !owner->Parent())
    return -1;
  const auto &siblings = owner->Parent()->Children();
  const auto found = std::find(siblings.begin(), siblings.end(), owner);
  return found == siblings.end() ? -1 : static_cast<gint>(found - siblings.begin());
}

AtkStateSet *RefStateSet(AtkObject *object) {
  AtkStateSet *states = atk_state_set_new();
  Accessible *owner = OwnerOf(object);
  if (!owner) {
    // A gone object has this one state; the rest would need the owner.
    atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
    return states;
  }
  atk_state_set_add_state(states, ATK_STATE_ENABLED);
  atk_state_set_add_state(states, ATK_STATE_SENSITIVE);
  // What clients were told as the windows mapped, not a fresh look: a reader keeps what it heard.
  if (!owner->Parent() || owner->Shown()) {
    // The root has no window to map, so it counts as showing whatever its own flag says.
    atk_state_set_add_state(states, ATK_STATE_VISIBLE);
    atk_state_set_add_state(states, ATK_STATE_SHOWING);
  }
  if (owner->Active())
    atk_state_set_add_state(states, ATK_STATE_ACTIVE);
  if (owner->GetNode().Describe().role == Role::PushButton) {
    atk_state_set_add_state(states, ATK_STATE_FOCUSABLE);
    // While focused its name changes without a word (see Accessible::CheckName): clients must
    // not keep the one they were given.
    atk_state_set_add_state(states, ATK_STATE_TRANSIENT);
  }
  if (owner->Focused())
    atk_state_set_add_state(states, ATK_STATE_FOCUSED);
  return states;
}

// Runs when the last reference goes, which may be long after the owner has, so it touches nothing
// but the object's own memory. The parent's finalize must come last, as it frees what the base
// type holds.
void FinalizeObject(GObject *object) {
  g_free(reinterpret_cast<MswAccessible *>(object)->actionDescription);
  G_OBJECT_CLASS(msw_accessible_parent_class)->finalize(object);
}

// --- Component: where it is, in the coordinates the client asks for ------------------------

// The origin `coords` counts from, in screen pixels.
bool OriginOf(Accessible &owner, AtkCoordType coords, int &x, int &y) {
  x = y = 0;
  if (coords == ATK_XY_SCREEN)
    return true;
  // This is the answer for parent coordinates; the window case replaces it below.
  Accessible *base = owner.Parent();
  // The walk stops short of the root, so base ends as the root's child: the window for a button in
  // it, or the window itself when that is asked about. For the root the loop does not run and base
  // stays null.
  if (coords == ATK_XY_WINDOW) // the top-level that holds it
    for (Accessible *a = &owner; a && a->Parent(); a = a->Parent())
      base = a;
  if (!base)
    return true;
  const auto extents = base->GetNode().ScreenExtents();
  if (!extents)
    return base->Parent() == nullptr; // the application has no place: screen coordinates
  // With a window at 300, 200 and its button at 340, 260, the button's window coordinates come out
  // as 40, 60.
  x = extents->x;
  y = extents->y;
  return true;
}

// All four results are set to -1 first, and stay so when the owner has gone, is off the screen or
// has no origin to count from.
void GetExtents(AtkComponent *component, gint *x, gint *y, gint *width, gint *height,
                AtkCoordType coords) {
  *x = *y = *width = *height = -1;
  Accessible *owner = OwnerOf(component);
  if (!owner)
    return;
  const auto extents = owner->GetNode().ScreenExtents();
  int ox = 0, oy = 0;
  if (!extents || !OriginOf(*owner, coords, ox, oy))
    return;
  *x = extents->x - ox;
  *y = extents->y - oy;
  *width = extents->width;
  *height = extents->height;
}

// The right and bottom edges lie outside: left 10 with width 5 covers 10 to 14. The -1 size of a
// failed GetExtents fails the first test, so such an object contains no point.
gboolean Contains(AtkComponent *component, gint x, gint y, AtkCoordType coords) {
  gint left, top, width, height;
  GetExtents(component, &left, &top, &width, &height, coords);
  return width > 0 && height > 0 && x >= left && x < left + width && y >= top && y < top + height;
}

// Looks at direct children, not deeper, and the one that joined first wins where two overlap. The
// caller owns the reference returned.
AtkObject *RefAccessibleAtPoint(AtkComponent *component, gint x, gint y, AtkCoordType coords) {
  Accessible *owner = OwnerOf(component);
  if (!owner)
    return nullptr;
  for (Accessible *child : owner->Children())
    if (Contains(ATK_COMPONENT(child->Object()), x, y, coords))
      return ATK_OBJECT(g_object_ref(child->Object()));
  return nullptr;
}

// A child of the root is a window, by the same test Accessible uses when it picks the object's
// type. A gone object falls to the widget layer.
AtkLayer GetLayer(AtkComponent *component) {
  Accessible *owner = OwnerOf(component);
  return owner && owner->Parent() && !owner->Parent()->Parent() ? ATK_LAYER_WINDOW
                                                                : ATK_LAYER_WIDGET;
}

// --- Action: the one a click does ---------------------------------------------------------

gint GetNActions(AtkAction *action) {
  Accessible *owner = OwnerOf(action);
  return owner && !owner->GetNode().Describe().action.empty() ? 1 : 0;
}

// Named as a push button's, the name readers look for ("click"); what it does is its description.
const gchar *GetActionName(AtkAction *action, gint index) {
  return index == 0 && GetNActions(action) == 1 ? "click" : nullptr;
}

const gchar *GetActionDescription(AtkAction *action, gint index) {
  // ATK hands the pointer on without freeing it, so the text must outlive this call. The copy
  // stays in the object until the next successful ask or finalize.
  auto *self = reinterpret_cast<MswAccessible *>(action);
  if (!self->owner || index != 0)
    return nullptr;
  const std::string described = self->owner->GetNode().Describe().action;
  if (described.empty())
    return nullptr;
  g_free(self->actionDescription);
  self->actionDescription = g_strdup(described.c_str());
  return self->actionDescription;
}

gboolean ActLater(gpointer object) {
  // The owner is looked up again because it may have gone between the request and this idle call.
  if (Accessible *owner = OwnerOf(object))
    owner->GetNode().Act();
  // Ends the source, so one request acts once.
  return G_SOURCE_REMOVE;
}

// The client's call returns first: an action may open a modal message, which would hold the
// reply (and the client) until the user closes it.
gboolean DoAction(AtkAction *action, gint index) {
  if (index != 0 || GetNActions(action) != 1)
    return FALSE;
  // The queued call holds its own reference, so the object is still there when it runs; GLib
  // releases it through g_object_unref once the source is removed. TRUE therefore means accepted,
  // not done.
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, ActLater, g_object_ref(action), g_object_unref);
  return TRUE;
}

} // namespace

extern "C" {

static void msw_accessible_class_init(MswAccessibleClass *klass) {
  G_OBJECT_CLASS(klass)->finalize = FinalizeObject;
  AtkObjectClass *atk = ATK_OBJECT_CLASS(klass);
  atk->get_name = GetName;
  atk->get_role = GetRole;
  atk->get_n_children = GetNChildren;
  atk->ref_child = RefChild;
  atk->get_index_in_parent = GetIndexInParent;
  atk->ref_state_set = RefStateSet;
}

// GObject hands out zeroed instances, so owner and actionDescription already start as null.
static void msw_accessible_init(MswAccessible *) {}

static void msw_window_accessible_class_init(MswWindowAccessibleClass *) {}
static void msw_window_accessible_init(MswWindowAccessible *) {}

static void msw_accessible_component_init(AtkComponentIface *iface) {
  iface->get_extents = GetExtents;
  iface->contains = Contains;
  iface->ref_accessible_at_point = RefAccessibleAtPoint;
  iface->get_layer = GetLayer;
}

static void msw_accessible_action_init(AtkActionIface *iface) {
  iface->get_n_actions = GetNActions;
  iface->get_name = GetActionName;
  // The localized name is the same untranslated "click".
  iface->get_localized_name = GetActionName;
  iface->get_description = GetActionDescription;
  iface->do_action = DoAction;
}

} // extern "C"

namespace platform::accessibility {

AtkObject *NewAtkObject(Accessible &owner, bool window) {
  const GType type = window ? msw_window_accessible_get_type() : msw_accessible_get_type();
  auto *object = static_cast<MswAccessible *>(g_object_new(type, nullptr));
  // Set before atk_object_initialize, since with a null owner the callbacks would answer as for a
  // gone object. The reference from g_object_new passes to the caller; Accessible drops it in its
  // destructor.
  object->owner = &owner;
  AtkObject *atk = ATK_OBJECT(object);
  atk_object_initialize(atk, nullptr);
  return atk;
}

void ForgetOwner(AtkObject *object) {
  // Cleared before the notification, so a listener that asks back at once is answered as for a
  // gone object and does not reach an owner in the middle of its destructor.
  reinterpret_cast<MswAccessible *>(object)->owner = nullptr;
  atk_object_notify_state_change(object, ATK_STATE_DEFUNCT, TRUE);
}

void EmitAnnouncement(AtkObject *object, const std::string &text) {
  // ATK 2.46 and later carry it to the bus as an Announcement event.
  g_signal_emit_by_name(object, "announcement", text.c_str());
}

} // namespace platform::accessibility
