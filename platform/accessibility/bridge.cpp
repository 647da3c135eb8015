#include "platform/accessibility/bridge.h"

#include <atk-bridge.h>
#include <atk/atk.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#include "identity.h"
#include "platform/accessibility/bus_check.h"
#include "platform/accessibility/key_listeners.h"

namespace platform::accessibility {

namespace {

Bridge *current = nullptr;

AtkObject *GetRoot() {
  return current ? current->Root().Object() : nullptr;
}

// The program is its own toolkit.
const gchar *GetToolkitName() {
  return MSW_PRODUCT_NAME;
}

const gchar *GetToolkitVersion() {
  return MSW_VERSION_TEXT;
}

// Listener id -> the signal and its hook (hook ids count per signal: ours count for all).
struct Hook {
  guint signal;
  gulong hook;
};
std::map<guint, Hook> &Hooks() {
  // Never destroyed: the bridge removes its listeners at exit, after function statics made
  // as late as the first client may already be gone.
  static auto *hooks = new std::map<guint, Hook>;
  return *hooks;
}

guint repeatSource = 0;

gboolean RepeatActivation(gpointer) {
  repeatSource = 0;
  if (current)
    current->Root().RepeatActivation();
  return G_SOURCE_REMOVE;
}

// The bridge listens to "Toolkit:Type:signal" (ATK's types, ours derive from them); any other
// kind of event it then asks for in that form. It starts listening only once the registry has
// told it of a client, after the window may have been activated and focused unheard: that is
// said again once it listens, as the last of its listeners is in place by the next idle turn.
guint AddGlobalEventListener(GSignalEmissionHook listener, const gchar *eventType) {
  static guint lastId = 0;
  if (Hooks().empty() && !repeatSource)
    repeatSource = g_idle_add(RepeatActivation, nullptr);
  gchar **parts = g_strsplit(eventType, ":", 3);
  guint id = 0;
  if (g_strv_length(parts) == 3) {
    const GType type = g_type_from_name(parts[1]);
    const guint signal = type ? g_signal_lookup(parts[2], type) : 0;
    if (signal) {
      const gulong hook =
          g_signal_add_emission_hook(signal, 0, listener, g_strdup(eventType), g_free);
      id = ++lastId;
      Hooks()[id] = {signal, hook};
    }
  }
  g_strfreev(parts);
  return id;
}

void RemoveGlobalEventListener(guint id) {
  const auto found = Hooks().find(id);
  if (found == Hooks().end())
    return;
  g_signal_remove_emission_hook(found->second.signal, found->second.hook);
  Hooks().erase(found);
}

void InstallToolkitHooks() {
  // The bridge finds the types it listens to by name, and their signals: both must exist
  // before it starts (held for good, as the hooks are).
  g_type_class_ref(ATK_TYPE_OBJECT);
  for (const GType type : {ATK_TYPE_WINDOW, ATK_TYPE_COMPONENT, ATK_TYPE_ACTION})
    g_type_default_interface_ref(type);
  auto *util = static_cast<AtkUtilClass *>(g_type_class_ref(ATK_TYPE_UTIL));
  util->get_root = GetRoot;
  util->get_toolkit_name = GetToolkitName;
  util->get_toolkit_version = GetToolkitVersion;
  util->add_global_event_listener = AddGlobalEventListener;
  util->remove_global_event_listener = RemoveGlobalEventListener;
  util->add_key_event_listener = AddKeyEventListener;
  util->remove_key_event_listener = RemoveKeyEventListener;
  // Held for good: the hooks live in the class.
}

bool Wanted() {
  // The switch GTK programs honour too.
  if (const char *off = std::getenv("NO_AT_BRIDGE"); off && std::strcmp(off, "1") == 0)
    return false;
  if (const char *direct = std::getenv("AT_SPI_BUS_ADDRESS"); direct && *direct)
    return true;
  const std::string session = SessionBusAddress();
  return !session.empty() && AccessibilityBusOffered(session);
}

} // namespace

std::unique_ptr<Bridge> Bridge::Start(const std::string &applicationName) {
  // Once a process: the bridge, never cleaned up (see ~Bridge), cannot start again.
  static bool started = false;
  if (started || !Wanted())
    return nullptr;
  started = true;
  InstallToolkitHooks();
  std::unique_ptr<Bridge> bridge(new Bridge(applicationName));
  current = bridge.get();
  if (atk_bridge_adaptor_init(nullptr, nullptr) != 0) {
    current = nullptr;
    return nullptr;
  }
  return bridge;
}

Bridge::Bridge(const std::string &applicationName)
    : application_(applicationName), root_(application_, nullptr) {}

void Bridge::Leave() {
  for (const auto &[id, hook] : Hooks())
    g_signal_remove_emission_hook(hook.signal, hook.hook);
  Hooks().clear();
}

Bridge::~Bridge() {
  // No atk_bridge_adaptor_cleanup(): before at-spi2-core 2.59 it unhooks its cache's weak
  // references from the table's values (NULL) instead of its keys, which prints a GLib critical
  // and leaks the records (Debian 13 ships 2.56). The bridge ends with the program, whose exit
  // closes its bus connection all the same; the registry then drops the application. Nothing
  // calls into the bridge afterwards: its main context is no longer run.
  current = nullptr;
  if (repeatSource)
    g_source_remove(std::exchange(repeatSource, 0));
}

} // namespace platform::accessibility
