#pragma once
// A magnifier's picture drawn by the server: the square's pixels sent once at their own size
// (21 x 21 is 1.7 KB, the picture at zoom 8 would be 110 KB) and enlarged by XRender, the
// grid's lines the same way through a mask, the outlines as fills. The device pixels are
// exactly MagnifiedPicture's. Where XRender cannot take the visual (a colour-mapped one), the
// picture is drawn from the client instead (picture_x11.h).
#include <X11/Xft/Xft.h>
#include <X11/extensions/Xrender.h>

#include <vector>

#include "platform/gui.h"
#include "platform/x11/core/connection.h"

namespace platform::x11 {

class MagnifierPainter {
public:
  explicit MagnifierPainter(const Connection &connection) : connection_(connection) {}
  ~MagnifierPainter();
  MagnifierPainter(const MagnifierPainter &) = delete;
  MagnifierPainter &operator=(const MagnifierPainter &) = delete;

  // Draws `view` at the canvas's top left; false where it cannot (then draw the picture).
  bool Draw(XftDraw *canvas, GC gc, const MagnifiedView &view);

private:
  struct Layer {
    Pixmap pixmap = 0;
    ::Picture picture = 0;
  };
  bool Prepare(int side, int zoom);
  void Release();
  void Put(const Layer &layer, GC gc, const std::vector<Colour> &pixels);

  const Connection &connection_;
  int side_ = 0, zoom_ = 0;
  Layer cells_, lines_;        // side x side: the pixels, and the grid's colours
  Layer columnMask_, rowMask_; // zoom x 1 and 1 x zoom: the line at the start of a cell
  std::vector<char> memory_;
};

} // namespace platform::x11
