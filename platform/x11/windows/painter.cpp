/*
 * Colours become Xft colours here, and boxes, frames and laid-out text are drawn with them into a
 * pixmap the size of the window. A paint asks BackBuffer for its canvas, draws on it through a
 * Painter and then calls Present, which copies the pixmap in one request. Painter only borrows the
 * canvas, so it must not outlive a Canvas call that changes the size, since that call destroys the
 * old one.
 */
#include "platform/x11/windows/painter.h"

#include <algorithm>

#include "platform/x11/windows/colours.h"

namespace platform::x11 {

// Full alpha makes the colour opaque, which is what lets Frame fill with PictOpSrc and match
// XftDrawRect.
XftColorOwner AllocateColour(const Connection &connection, Colour colour) {
  const Rgb16 rgb = ToRgb16(colour);
  const XRenderColor value{rgb.red, rgb.green, rgb.blue, 0xFFFF};
  return XftColorOwner(connection.Dpy(), connection.Vis(), connection.Cmap(), value);
}

XftDraw *BackBuffer::Canvas(int width, int height) {
  // X rejects a pixmap with a zero side, so 0 x 20 becomes 1 x 20. Clamping before the comparison
  // lets the same empty size, asked for again, reuse the buffer.
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (!draw_ || width != width_ || height != height_) {
    draw_.Reset(); // before the pixmap it draws on
    Display *display = connection_.Dpy();
    pixmap_ = PixmapOwner(display, XCreatePixmap(display, window_, static_cast<unsigned>(width),
                                                 static_cast<unsigned>(height),
                                                 static_cast<unsigned>(connection_.Depth())));
    draw_ = XftDrawOwner(
        display, XftDrawCreate(display, pixmap_.Get(), connection_.Vis(), connection_.Cmap()));
    width_ = width;
    height_ = height;
  }
  return draw_.Get();
}

void BackBuffer::Present(GC gc) const {
  if (pixmap_)
    XCopyArea(connection_.Dpy(), pixmap_.Get(), window_, gc, 0, 0, static_cast<unsigned>(width_),
              static_cast<unsigned>(height_), 0, 0);
}

void Painter::Fill(const Box &box, const XftColor *colour) const {
  if (colour && box.width > 0 && box.height > 0)
    XftDrawRect(canvas_, colour, box.x, box.y, static_cast<unsigned>(box.width),
                static_cast<unsigned>(box.height));
}

void Painter::Fill(const Box &box, Colour colour) const {
  // Allocated and released within this call; repeated drawing in one colour is cheaper through the
  // other overload with a HeldColour.
  const XftColorOwner c = AllocateColour(connection_, colour);
  Fill(box, c.Get());
}

void Painter::Ring(const Box &box, Colour colour) const {
  const XftColorOwner c = AllocateColour(connection_, colour);
  Frame(box, c.Get(), c.Get());
}

void Painter::Frame(const Box &box, const XftColor *topLeft, const XftColor *bottomRight) const {
  if (box.width <= 0 || box.height <= 0)
    return;
  // The order matters: the first two edges take topLeft, the last two bottomRight, and the later
  // pair wins the corners they share. For a 10 x 5 box at (0, 0) the pixels (9, 0) and (0, 4) come
  // out in bottomRight.
  const Box edges[] = {{box.x, box.y, box.width, 1},
                       {box.x, box.y, 1, box.height},
                       {box.x, box.y + box.height - 1, box.width, 1},
                       {box.x + box.width - 1, box.y, 1, box.height}};
  // Two edges a request where the canvas renders (opaque colours: as XftDrawRect fills).
  if (const ::Picture picture = XftDrawPicture(canvas_)) {
    const XftColor *colours[] = {topLeft, bottomRight};
    for (int side = 0; side < 2; ++side) {
      if (!colours[side])
        continue;
      XRectangle rectangles[2];
      for (int i = 0; i < 2; ++i) {
        const Box &edge = edges[side * 2 + i];
        rectangles[i] = {static_cast<short>(edge.x), static_cast<short>(edge.y),
                         static_cast<unsigned short>(edge.width),
                         static_cast<unsigned short>(edge.height)};
      }
      XRenderFillRectangles(connection_.Dpy(), PictOpSrc, picture, &colours[side]->color,
                            rectangles, 2);
    }
    return;
  }
  for (int i = 0; i < 4; ++i)
    Fill(edges[i], i < 2 ? topLeft : bottomRight);
}

void Painter::Lines(XftFont *font, const TextLayout &text, const Box &box, Alignment alignment,
                    bool centreVertically, const XftColor *colour) const {
  if (!colour || !font)
    return;
  // A block taller than the box sticks out equally at both ends: 16 pixels of text in a box of 10
  // start 3 above it.
  int top = box.y;
  if (centreVertically)
    top += (box.height - text.Height()) / 2;
  for (const LaidLine &line : text.lines) {
    const int left = alignment == Alignment::Center ? box.x + (box.width - line.width) / 2 : box.x;
    // Xft places glyphs by their baseline, not their top, so the first line starts one ascent
    // down.
    const int baseline = top + text.ascent;
    if (!line.glyphs.empty())
      XftDrawGlyphs(canvas_, colour, font, left, baseline, line.glyphs.data(),
                    static_cast<int>(line.glyphs.size()));
    for (const Underline &underline : line.underlines)
      XftDrawRect(canvas_, colour, left + underline.left, baseline + 1,
                  static_cast<unsigned>(underline.width), 1);
    top += text.lineHeight;
  }
}

} // namespace platform::x11
