#pragma once
// Drawing of controls with Xft into an off-screen buffer, then copied to the window whole, so
// a change never shows half drawn.
#include <vector>

#include "platform/gui.h"
#include "platform/x11/core/connection.h"
#include "platform/x11/windows/text_layout.h"

namespace platform::x11 {

struct Box {
  int x = 0, y = 0, width = 0, height = 0;
};

// An Xft colour for `colour`, system colours resolved.
XftColorOwner AllocateColour(const Connection &connection, Colour colour);

// A colour kept for drawing until another is asked for: a control mostly repaints in the
// colours it had, and making an Xft colour costs about as much as drawing a short text.
class HeldColour {
public:
  // Null when the colour cannot be had (a full colormap).
  const XftColor *Get(const Connection &connection, Colour colour) {
    if (!owner_ || colour != colour_) {
      owner_ = AllocateColour(connection, colour);
      colour_ = colour;
    }
    return owner_.Get();
  }

private:
  Colour colour_ = 0;
  XftColorOwner owner_;
};

// The pixels of one window, kept between paints so an Expose is a plain copy.
class BackBuffer {
public:
  BackBuffer(const Connection &connection, Window window)
      : connection_(connection), window_(window) {}
  // A drawable of the given size; its pixels are undefined after a size change.
  XftDraw *Canvas(int width, int height);
  void Present(GC gc) const;

private:
  const Connection &connection_;
  Window window_;
  PixmapOwner pixmap_;
  XftDrawOwner draw_;
  int width_ = 0, height_ = 0;
};

class Painter {
public:
  Painter(const Connection &connection, XftDraw *canvas)
      : connection_(connection), canvas_(canvas) {}

  // Null colours draw nothing.
  void Fill(const Box &box, const XftColor *colour) const;
  void Fill(const Box &box, Colour colour) const;
  // The box's outermost pixels in one colour.
  void Ring(const Box &box, Colour colour) const;
  // A one-pixel frame: `topLeft` along the top and left edges, `bottomRight` along the others.
  void Frame(const Box &box, const XftColor *topLeft, const XftColor *bottomRight) const;
  // Each line of `text` (laid out in `font`) aligned in the box, from its top or centred
  // vertically as a block.
  void Lines(XftFont *font, const TextLayout &text, const Box &box, Alignment alignment,
             bool centreVertically, const XftColor *colour) const;

private:
  const Connection &connection_;
  XftDraw *canvas_;
};

} // namespace platform::x11
