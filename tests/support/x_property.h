#pragma once
// Reading windows from another client's side, as a window manager or a clipboard client
// would: properties with their type and format, atom names, the window tree.
#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace test_support {

struct XProperty {
  Atom type = None;        // None: the window has no such property
  int format = 0;          // 8, 16 or 32
  std::string bytes;       // format 8
  std::vector<long> items; // format 16 or 32, one long each as Xlib hands them over
};

XProperty ReadProperty(Display *display, Window window, Atom property);
// An 8-bit property's data; empty for any other format.
std::string PropertyBytes(Display *display, Window window, Atom property);
// A 32-bit property's data (cardinals, windows, atoms); empty for any other format.
std::vector<long> PropertyLongs(Display *display, Window window, Atom property);
// A property of type ATOM; empty for any other type.
std::vector<Atom> PropertyAtoms(Display *display, Window window, Atom property);

std::string AtomName(Display *display, Atom atom); // "" for an unknown atom
std::vector<Window> ChildWindows(Display *display, Window window);

} // namespace test_support
