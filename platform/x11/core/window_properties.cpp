/*
 * Writes properties on windows, replacing what was there before. The name setters go through
 * SetBytes, except that a title beyond Latin-1 is first offered to Xlib as compound text.
 */
#include "platform/x11/core/window_properties.h"

#include <X11/Xatom.h>

#include "platform/x11/core/selection_text.h"

namespace platform::x11 {

void SetBytes(const Connection &connection, Window window, Atom property, Atom type,
              std::string_view bytes) {
  XChangeProperty(connection.Dpy(), window, property, type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char *>(bytes.data()),
                  static_cast<int>(bytes.size()));
}

// The count is of longs, not bytes: Xlib steps through the array by sizeof(long) and sends 32 bits
// of each value.
void SetLongs(const Connection &connection, Window window, Atom property, Atom type,
              const std::vector<long> &values) {
  XChangeProperty(connection.Dpy(), window, property, type, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char *>(values.data()),
                  static_cast<int>(values.size()));
}

void SetWindowName(const Connection &connection, Window window, const Text &name) {
  const Atoms &atoms = connection.Names();
  const std::string utf8 = ToUtf8(name);
  SetBytes(connection, window, atoms.netWmName, atoms.utf8String, utf8);

  if (!FitsLatin1(name)) {
    char *list[] = {const_cast<char *>(utf8.c_str())};
    XTextProperty property{};
    if (Xutf8TextListToTextProperty(connection.Dpy(), list, 1, XCompoundTextStyle, &property) ==
        Success) {
      // Frees the converted text when the block is left, after XSetWMName has used it.
      const XMemoryOwner value(nullptr, property.value);
      XSetWMName(connection.Dpy(), window, &property);
      return;
    }
  }
  // Reached when the name fits Latin-1, or when the conversion did not return Success; in the
  // second case '?' stands for the characters Latin-1 lacks.
  SetBytes(connection, window, XA_WM_NAME, XA_STRING, ToLatin1(name));
}

void SetControlName(const Connection &connection, Window window, const std::string &name) {
  SetBytes(connection, window, connection.Names().controlName, XA_STRING, name);
}

} // namespace platform::x11
