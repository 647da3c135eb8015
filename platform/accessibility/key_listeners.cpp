#include "platform/accessibility/key_listeners.h"

#include <map>
#include <vector>

namespace platform::accessibility {

namespace {

struct Listener {
  AtkKeySnoopFunc call;
  gpointer data;
};

std::map<guint, Listener> &Listeners() {
  // Never destroyed: the bridge may remove its listener at exit, after statics are gone.
  static auto *listeners = new std::map<guint, Listener>;
  return *listeners;
}

} // namespace

guint AddKeyEventListener(AtkKeySnoopFunc listener, gpointer data) {
  static guint lastId = 0;
  if (!listener)
    return 0;
  Listeners()[++lastId] = {listener, data};
  return lastId;
}

void RemoveKeyEventListener(guint id) {
  Listeners().erase(id);
}

bool OfferKey(const KeyEvent &key) {
  if (Listeners().empty())
    return false;
  std::string text = key.text; // the struct's string is not const
  AtkKeyEventStruct event{};
  event.type = key.press ? ATK_KEY_EVENT_PRESS : ATK_KEY_EVENT_RELEASE;
  event.state = key.modifiers;
  event.keyval = key.keyval;
  event.length = static_cast<gint>(text.size());
  event.string = text.data();
  event.keycode = static_cast<guint16>(key.keycode);
  event.timestamp = key.timestamp;
  // Every listener hears it, as ATK's own snooper list does; a listener may remove itself.
  std::vector<Listener> listeners;
  for (const auto &[id, listener] : Listeners())
    listeners.push_back(listener);
  bool consumed = false;
  for (const Listener &listener : listeners)
    consumed = listener.call(&event, listener.data) != 0 || consumed;
  return consumed;
}

} // namespace platform::accessibility
