/*
 * Opens the X display and gathers from it, once, the screen, root window, visual, colormap, depth,
 * channel masks and atoms that the accessors then hand out. The constructor does this in its
 * initialiser list, so a failed open throws before anything else is asked of the server. The atoms
 * come back from a single request, driven by a table that pairs a name with the member it fills.
 */
#include "platform/x11/core/connection.h"

#include <cstdlib>
#include <iterator>
#include <vector>

#include "platform/x11/core/x_errors.h"

namespace platform::x11 {

namespace {

Display *Open(const char *displayName) {
  const char *name = displayName ? displayName : std::getenv("DISPLAY");
  // An empty name counts as missing, so an empty DISPLAY gives the same message as an unset one.
  if (!name || !*name)
    throw DisplayUnavailable("no display (DISPLAY is not set)");
  // The handlers go in before the connection exists, so errors already meet them while the
  // constructor is still at work.
  InstallErrorHandlers();
  Display *display = XOpenDisplay(name);
  if (!display)
    throw DisplayUnavailable("cannot open display \"" + std::string(name) + "\"");
  return display;
}

Atoms InternAtoms(Display *display) {
  struct Name {
    const char *text;
    Atom Atoms::*member;
  };
  static const Name names[] = {{"WM_PROTOCOLS", &Atoms::wmProtocols},
                               {"WM_DELETE_WINDOW", &Atoms::wmDeleteWindow},
                               {"WM_STATE", &Atoms::wmState},
                               {"_NET_WM_PING", &Atoms::netWmPing},
                               {"_NET_WM_NAME", &Atoms::netWmName},
                               {"_NET_WM_ICON", &Atoms::netWmIcon},
                               {"_NET_WM_PID", &Atoms::netWmPid},
                               {"_NET_WM_WINDOW_TYPE", &Atoms::netWmWindowType},
                               {"_NET_WM_WINDOW_TYPE_DIALOG", &Atoms::netWmWindowTypeDialog},
                               {"_NET_WM_STATE", &Atoms::netWmState},
                               {"_NET_WM_STATE_MODAL", &Atoms::netWmStateModal},
                               {"UTF8_STRING", &Atoms::utf8String},
                               {"STRING", &Atoms::string},
                               {"TEXT", &Atoms::text},
                               {"TARGETS", &Atoms::targets},
                               {"MULTIPLE", &Atoms::multiple},
                               {"TIMESTAMP", &Atoms::timestamp},
                               {"ATOM_PAIR", &Atoms::atomPair},
                               {"INTEGER", &Atoms::integer},
                               {"ATOM", &Atoms::atom},
                               {"CLIPBOARD", &Atoms::clipboard},
                               {"CLIPBOARD_MANAGER", &Atoms::clipboardManager},
                               {"SAVE_TARGETS", &Atoms::saveTargets},
                               {"_MSW_CONTROL_NAME", &Atoms::controlName},
                               {"_MSW_SELECTION", &Atoms::selectionProperty},
                               {"_MSW_TIMESTAMP", &Atoms::timestampProperty}};
  constexpr int count = static_cast<int>(std::size(names));
  // This works because Atoms holds nothing but Atom members: one added without a row changes the
  // size and stops the build. It compares counts only, so the rows must name different members.
  static_assert(sizeof(Atoms) == count * sizeof(Atom), "every atom has a name");
  std::vector<char *> texts;
  for (const Name &name : names)
    texts.push_back(const_cast<char *>(name.text));
  Atom values[count] = {};
  // False makes the server create the atoms it does not know yet, instead of returning None for
  // them.
  XInternAtoms(display, texts.data(), count, False, values); // one round trip for all
  Atoms atoms{};
  for (int i = 0; i < count; ++i)
    atoms.*names[i].member = values[i];
  return atoms;
}

} // namespace

// Members are initialised in the order the class declares them: display_ comes first because the
// others read it, and visual_ must precede format_, which takes its masks.
Connection::Connection(const char *displayName)
    : display_(nullptr, Open(displayName)), screen_(DefaultScreen(display_.Get())),
      root_(RootWindow(display_.Get(), screen_)), visual_(DefaultVisual(display_.Get(), screen_)),
      colormap_(DefaultColormap(display_.Get(), screen_)),
      depth_(DefaultDepth(display_.Get(), screen_)),
      format_(visual_->red_mask, visual_->green_mask, visual_->blue_mask),
      atoms_(InternAtoms(display_.Get())) {}

// The body runs before the members are destroyed, so the display is still open here. Ranges left
// in the error bookkeeping would later be checked against a closed Display.
Connection::~Connection() {
  ForgetDisplay(display_.Get());
}

} // namespace platform::x11
