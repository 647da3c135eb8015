/*
 * Copies window data out of Xlib into standard containers. ReadProperty does the fetching and
 * sorts the data by format; the property readers after it narrow its result to one format or type
 * and give an empty value otherwise. Memory that Xlib allocates is freed before each function
 * returns.
 */
#include "x_property.h"

#include <X11/Xatom.h>

namespace test_support {

XProperty ReadProperty(Display *display, Window window, Atom property) {
  XProperty result;
  unsigned long count = 0, after = 0;
  unsigned char *data = nullptr;
  // 4 MiB: more than any property the tests look at (the largest is the window icon).
  if (XGetWindowProperty(display, window, property, 0, 1 << 20, False, AnyPropertyType,
                         &result.type, &result.format, &count, &after, &data) != Success)
    return {};
  // A property the window lacks comes back with format 0, matches no branch below and leaves the
  // result empty.
  if (data) {
    // The count is in items, not bytes. Xlib hands over format 32 as longs, which take eight bytes
    // on 64-bit Linux, so reading them as 32-bit integers would go wrong.
    if (result.format == 8)
      result.bytes.assign(reinterpret_cast<const char *>(data), count);
    else if (result.format == 16)
      result.items.assign(reinterpret_cast<const short *>(data),
                          reinterpret_cast<const short *>(data) + count);
    else if (result.format == 32)
      result.items.assign(reinterpret_cast<const long *>(data),
                          reinterpret_cast<const long *>(data) + count);
    XFree(data);
  }
  return result;
}

std::string PropertyBytes(Display *display, Window window, Atom property) {
  return ReadProperty(display, window, property).bytes;
}

std::vector<long> PropertyLongs(Display *display, Window window, Atom property) {
  XProperty p = ReadProperty(display, window, property);
  return p.format == 32 ? std::move(p.items) : std::vector<long>{};
}

std::vector<Atom> PropertyAtoms(Display *display, Window window, Atom property) {
  const XProperty p = ReadProperty(display, window, property);
  if (p.type != XA_ATOM || p.format != 32)
    return {};
  return std::vector<Atom>(p.items.begin(), p.items.end());
}

std::string AtomName(Display *display, Atom atom) {
  char *name = XGetAtomName(display, atom);
  const std::string result = name ? name : "";
  if (name)
    XFree(name);
  return result;
}

std::vector<Window> ChildWindows(Display *display, Window window) {
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  std::vector<Window> result;
  // The child list is null for a window without children.
  if (XQueryTree(display, window, &root, &parent, &children, &n) && children) {
    result.assign(children, children + n);
    XFree(children);
  }
  return result;
}

} // namespace test_support
