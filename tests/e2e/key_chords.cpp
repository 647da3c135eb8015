/*
 * Resolves key names to keycodes and sends them as separate fake key events, pressing modifiers in
 * list order and releasing them in reverse around the key's tap.
 */
#include "key_chords.h"

#include <X11/extensions/XTest.h>

#include <stdexcept>

namespace {

KeyCode Code(Display *dpy, const std::string &name) {
  const KeyCode code = XKeysymToKeycode(dpy, XStringToKeysym(name.c_str()));
  if (!code)
    throw std::runtime_error("no key for " + name);
  return code;
}

void Press(Display *dpy, KeyCode code, bool down) {
  XTestFakeKeyEvent(dpy, code, down, CurrentTime);
  // Xlib buffers requests, so without this sync the pause below would not space the events.
  XSync(dpy, False);
  SleepMs(20);
}

} // namespace

void TypeChord(XSession &x, const std::vector<std::string> &modifiers, const std::string &key) {
  Display *dpy = x.Dpy();
  for (const std::string &m : modifiers)
    Press(dpy, Code(dpy, m), true);
  const KeyCode code = Code(dpy, key);
  Press(dpy, code, true);
  Press(dpy, code, false);
  for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m)
    Press(dpy, Code(dpy, *m), false);
}
