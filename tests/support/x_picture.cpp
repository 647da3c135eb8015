/*
 * Turns a colour function into a window that shows the picture. The colours go into a client-side
 * image in the visual's own pixel layout, then into a pixmap on the server, which becomes the
 * window's background. The image, context and pixmap are released on the way, so the caller owns
 * only the window.
 */
#include "x_picture.h"

#include <X11/Xutil.h>

#include <cstdlib>

namespace test_support {

int MaskShift(unsigned long mask) {
  int s = 0;
  // A mask of 0 would never reach a set bit, so it ends at once with 0; 0xFF00 gives 8.
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  return s;
}

Window CreatePictureWindow(Display *display, int width, int height,
                           const std::function<std::uint32_t(int x, int y)> &colourAt) {
  const int screen = DefaultScreen(display);
  Visual *visual = DefaultVisual(display, screen);
  const int depth = DefaultDepth(display, screen);
  const Window root = RootWindow(display, screen);

  const Pixmap pixmap = XCreatePixmap(display, root, width, height, depth);
  XImage *image = XCreateImage(display, visual, depth, ZPixmap, 0, nullptr, width, height, 32, 0);
  // Allocated with malloc because XDestroyImage frees the data along with the image.
  image->data = static_cast<char *>(malloc(static_cast<size_t>(image->bytes_per_line) * height));
  const int rs = MaskShift(visual->red_mask), gs = MaskShift(visual->green_mask),
            bs = MaskShift(visual->blue_mask);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint32_t c = colourAt(x, y);
      XPutPixel(image, x, y,
                (static_cast<unsigned long>(c & 0xFF) << rs) |
                    (static_cast<unsigned long>((c >> 8) & 0xFF) << gs) |
                    (static_cast<unsigned long>((c >> 16) & 0xFF) << bs));
    }
  const GC gc = XCreateGC(display, pixmap, 0, nullptr);
  XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, width, height);
  XFreeGC(display, gc);
  XDestroyImage(image);

  XSetWindowAttributes attributes{};
  attributes.background_pixmap = pixmap;
  attributes.override_redirect = True;
  const Window window = XCreateWindow(display, root, 0, 0, width, height, 0, depth, InputOutput,
                                      visual, CWBackPixmap | CWOverrideRedirect, &attributes);
  // The server keeps the pixmap's contents while the window's background uses them.
  XFreePixmap(display, pixmap);
  return window;
}

} // namespace test_support
