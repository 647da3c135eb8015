/*
 * Finds the open screen-cast sessions by walking the D-Bus object trees of two services and
 * gathering matching object paths in one set. Two such sets, taken before and after an event, are
 * then compared to see which sessions are new.
 */
#include "cast_sessions.h"

#include <algorithm>
#include <iterator>
#include <memory>

namespace {

struct NodeInfoUnref {
  void operator()(GDBusNodeInfo *n) const noexcept { g_dbus_node_info_unref(n); }
};

// Walks the object tree under `path` by introspection, collecting the objects that carry
// `interface`. An object that goes while it is walked counts as gone.
void Collect(BusConnection &bus, const char *service, const std::string &path,
             const char *interface, std::set<std::string> &found) {
  std::string xml;
  try {
    const VariantPtr reply = bus.Call(service, path.c_str(), "org.freedesktop.DBus.Introspectable",
                                      "Introspect", nullptr, "(s)");
    // "&s" lends a pointer into the reply, so the text is copied while the reply still lives.
    const char *text = nullptr;
    g_variant_get(reply.get(), "(&s)", &text);
    xml = text;
  } catch (const std::runtime_error &) {
    return;
  }
  const std::unique_ptr<GDBusNodeInfo, NodeInfoUnref> node(
      g_dbus_node_info_new_for_xml(xml.c_str(), nullptr));
  // XML that does not parse gives null, and this branch of the tree adds nothing.
  if (!node)
    return;
  if (g_dbus_node_info_lookup_interface(node.get(), interface))
    found.insert(path);
  // The child list ends with a null entry. Child names are relative, so "u3" under ".../Session"
  // becomes ".../Session/u3".
  for (GDBusNodeInfo **child = node->nodes; child && *child; ++child)
    if ((*child)->path)
      Collect(bus, service, path + "/" + (*child)->path, interface, found);
}

} // namespace

std::set<std::string> OpenCastSessions(BusConnection &bus) {
  std::set<std::string> found;
  const struct {
    const char *service, *root, *interface;
  } trees[] = {
      {"org.gnome.Mutter.ScreenCast", "/org/gnome/Mutter/ScreenCast/Session",
       "org.gnome.Mutter.ScreenCast.Session"},
      {"org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop/session",
       "org.freedesktop.portal.Session"},
  };
  // A service without an owner is skipped, so its tree is never asked for.
  for (const auto &t : trees)
    if (bus.NameHasOwner(t.service))
      Collect(bus, t.service, t.root, t.interface, found);
  return found;
}

std::set<std::string> NewSince(const std::set<std::string> &before,
                               const std::set<std::string> &now) {
  std::set<std::string> added;
  // Needs both ranges sorted, which std::set provides. With {a, b} before and {b, c} now the
  // result is {c}; the vanished a is not reported.
  std::set_difference(now.begin(), now.end(), before.begin(), before.end(),
                      std::inserter(added, added.end()));
  return added;
}
