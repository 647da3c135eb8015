/*
 * Draw checks the view, has Prepare build or reuse the server-side layers, uploads one pixel per
 * cell through Put, and composites the enlarged result onto the canvas. Grid lines go over the
 * cells and the outlines over both, so that order matters. The layers outlive a draw and are kept
 * for the side and zoom they were built for; Put takes its dimensions from that same state, so
 * Prepare must succeed first. Each failure return in Draw comes before anything reaches the
 * canvas.
 */
#include "platform/x11/windows/magnifier_x11.h"

#include "platform/magnified_picture.h"
#include "platform/x11/windows/painter.h"
#include "platform/x11/windows/picture_x11.h"

namespace platform::x11 {

MagnifierPainter::~MagnifierPainter() {
  Release();
}

// Zero handles are skipped and freed ones are reset, so this also works before the first Prepare
// and when called twice.
void MagnifierPainter::Release() {
  Display *display = connection_.Dpy();
  for (Layer *layer : {&cells_, &lines_, &columnMask_, &rowMask_}) {
    if (layer->picture)
      XRenderFreePicture(display, layer->picture);
    if (layer->pixmap)
      XFreePixmap(display, layer->pixmap);
    *layer = {};
  }
  side_ = zoom_ = 0;
}

bool MagnifierPainter::Prepare(int side, int zoom) {
  if (side == side_ && zoom == zoom_ && cells_.picture)
    return true;
  // The pixmaps depend on the side, the transform and masks on the zoom, so a change of either
  // rebuilds all four layers.
  Release();
  if (!connection_.DecodedByMasks())
    return false;
  Display *display = connection_.Dpy();
  const Window root = connection_.Root();
  XRenderPictFormat *format = XRenderFindVisualFormat(display, connection_.Vis());
  XRenderPictFormat *alpha = XRenderFindStandardFormat(display, PictStandardA8);
  if (!format || !alpha)
    return false;
  const auto depth = static_cast<unsigned>(connection_.Depth());
  // Each source pixel covers zoom x zoom device pixels: sampled at the nearest, unblended.
  XTransform scale{};
  // The transform maps target coordinates back to source ones, hence the inverse: at zoom 8,
  // target column 17 samples source column 2.
  scale.matrix[0][0] = scale.matrix[1][1] = XDoubleToFixed(1.0 / zoom);
  scale.matrix[2][2] = XDoubleToFixed(1.0);
  for (Layer *layer : {&cells_, &lines_}) {
    layer->pixmap = XCreatePixmap(display, root, static_cast<unsigned>(side),
                                  static_cast<unsigned>(side), depth);
    layer->picture = XRenderCreatePicture(display, layer->pixmap, format, 0, nullptr);
    XRenderSetPictureTransform(display, layer->picture, &scale);
    XRenderSetPictureFilter(display, layer->picture, FilterNearest, nullptr, 0);
  }
  // The masks: opaque at a cell's first column (or row), clear elsewhere, repeated.
  XRenderPictureAttributes repeat{};
  repeat.repeat = RepeatNormal;
  const XRenderColor clear{0, 0, 0, 0}, opaque{0, 0, 0, 0xFFFF};
  const struct {
    Layer *layer;
    int width, height;
  } masks[] = {{&columnMask_, zoom, 1}, {&rowMask_, 1, zoom}};
  for (const auto &m : masks) {
    m.layer->pixmap = XCreatePixmap(display, root, static_cast<unsigned>(m.width),
                                    static_cast<unsigned>(m.height), 8);
    m.layer->picture = XRenderCreatePicture(display, m.layer->pixmap, alpha, CPRepeat, &repeat);
    XRenderFillRectangle(display, PictOpSrc, m.layer->picture, &clear, 0, 0,
                         static_cast<unsigned>(m.width), static_cast<unsigned>(m.height));
    XRenderFillRectangle(display, PictOpSrc, m.layer->picture, &opaque, 0, 0, 1, 1);
  }
  side_ = side;
  zoom_ = zoom;
  return true;
}

void MagnifierPainter::Put(const Layer &layer, GC gc, const std::vector<Colour> &pixels) {
  // `pixels` must hold side_ * side_ colours; Draw checks this for the view and sizes the lines to
  // match.
  PutByMasks(connection_, layer.pixmap, gc, pixels.data(), side_, side_, memory_);
}

bool MagnifierPainter::Draw(XftDraw *canvas, GC gc, const MagnifiedView &view) {
  if (view.side <= 0 || view.zoom <= 0 ||
      view.pixels.size() != static_cast<std::size_t>(view.side) * view.side)
    return false;
  if (!Prepare(view.side, view.zoom))
    return false;
  Display *display = connection_.Dpy();
  const ::Picture target = XftDrawPicture(canvas);
  if (!target)
    return false;
  const auto size = static_cast<unsigned>(view.side * view.zoom);
  Put(cells_, gc, view.pixels);
  XRenderComposite(display, PictOpSrc, cells_.picture, None, target, 0, 0, 0, 0, 0, 0, size, size);
  if (view.grid && view.zoom > 1) {
    std::vector<Colour> lines(view.pixels.size());
    // One line colour per cell, taken from that cell's own pixel, so this layer enlarges exactly
    // as the cells do.
    for (std::size_t i = 0; i < lines.size(); ++i)
      lines[i] = GridLineColour(view.pixels[i]);
    Put(lines_, gc, lines);
    const int z = view.zoom;
    // Lines at the start of every cell but the first column and the first row.
    XRenderComposite(display, PictOpOver, lines_.picture, columnMask_.picture, target, z, 0, 0, 0,
                     z, 0, size - static_cast<unsigned>(z), size);
    XRenderComposite(display, PictOpOver, lines_.picture, rowMask_.picture, target, 0, z, 0, 0, 0,
                     z, size, size - static_cast<unsigned>(z));
  }
  const Painter painter(connection_, canvas);
  for (const Square &square : view.outlines) {
    const int left = square.left * view.zoom, top = square.top * view.zoom;
    const int side = square.side * view.zoom;
    // At zoom 8, a one-cell square at column 10 gets a black ring 8 wide from x = 80 and a white
    // one 6 wide from x = 81.
    painter.Ring({left, top, side, side}, kBlack);
    painter.Ring({left + 1, top + 1, side - 2, side - 2}, kWhite);
  }
  return true;
}

} // namespace platform::x11
