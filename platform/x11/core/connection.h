#pragma once
// The connection to the X server: the display, its default screen and visual, and the atoms
// the back end uses. Opening it installs the process's X error handlers.
#include <stdexcept>
#include <string>

#include "platform/x11/core/pixel_format.h"
#include "platform/x11/core/x_handles.h"

namespace platform::x11 {

// No display to show the program on; what() is the one line to print after the product name.
class DisplayUnavailable : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct Atoms {
  Atom wmProtocols, wmDeleteWindow, wmState;
  Atom netWmPing, netWmName, netWmIcon, netWmPid;
  Atom netWmWindowType, netWmWindowTypeDialog, netWmState, netWmStateModal;
  Atom utf8String, string, text, targets, multiple, timestamp, atomPair, integer, atom;
  Atom clipboard, clipboardManager, saveTargets;
  Atom controlName;       // _MSW_CONTROL_NAME: a control's name, for reading from outside
  Atom selectionProperty; // where this program receives selection conversions
  Atom timestampProperty; // appended to, to learn the server time
};

class Connection {
public:
  // nullptr: the display $DISPLAY names. Throws DisplayUnavailable.
  explicit Connection(const char *displayName);
  ~Connection();
  Connection(const Connection &) = delete;
  Connection &operator=(const Connection &) = delete;

  Display *Dpy() const { return display_.Get(); }
  int ScreenNumber() const { return screen_; }
  Window Root() const { return root_; }
  Visual *Vis() const { return visual_; }
  Colormap Cmap() const { return colormap_; }
  int Depth() const { return depth_; }
  const PixelFormat &Format() const { return format_; }
  // Whether the screen's pixels are colormap cells that clients may store into (GrayScale,
  // PseudoColor, DirectColor): a store changes what the screen shows without drawing, so no
  // report of drawing tells it, and a pixel's colour is the colormap's, not its bits'.
  bool ColourMapped() const {
    return visual_->c_class == GrayScale || visual_->c_class == PseudoColor ||
           visual_->c_class == DirectColor;
  }
  // Whether a pixel's colour is its bits, read through the channel masks.
  bool DecodedByMasks() const { return format_.Valid() && !ColourMapped(); }
  const Atoms &Names() const { return atoms_; }

private:
  DisplayOwner display_;
  int screen_;
  Window root_;
  Visual *visual_;
  Colormap colormap_;
  int depth_;
  PixelFormat format_;
  Atoms atoms_{};
};

} // namespace platform::x11
