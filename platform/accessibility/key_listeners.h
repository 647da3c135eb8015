#pragma once
// Keys offered to assistive technology before the program handles them, as a toolkit offers
// them: readers that do not watch the keyboard themselves (Orca before 45) hear keys only so,
// and take their own command keys from there.
#include <atk/atk.h>

#include <string>

namespace platform::accessibility {

struct KeyEvent {
  bool press = true;
  unsigned modifiers = 0; // the X state mask at the time
  unsigned keyval = 0;    // the keysym the modifiers make of it
  std::string text;       // what it types, UTF-8; empty for keys that type nothing
  unsigned keycode = 0;   // the hardware key
  unsigned timestamp = 0; // the server's time, in ms
};

// True when a listener consumed the key: the program must then leave it alone.
bool OfferKey(const KeyEvent &key);

// AtkUtilClass's hooks.
guint AddKeyEventListener(AtkKeySnoopFunc listener, gpointer data);
void RemoveKeyEventListener(guint id);

} // namespace platform::accessibility
