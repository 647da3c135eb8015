#include "platform/x11/windows/picture_x11.h"

#include <cstdlib>
#include <map>

#include "platform/x11/windows/painter.h"

namespace platform::x11 {

namespace {

void DrawByMasks(const Connection &connection, Drawable drawable, GC gc, const Picture &picture) {
  Display *display = connection.Dpy();
  // XDestroyImage frees the data with free().
  XImage *image = XCreateImage(display, connection.Vis(), static_cast<unsigned>(connection.Depth()),
                               ZPixmap, 0, nullptr, static_cast<unsigned>(picture.width),
                               static_cast<unsigned>(picture.height), 32, 0);
  if (!image)
    return;
  const ImageOwner owner(display, image);
  image->data = static_cast<char *>(
      std::malloc(static_cast<std::size_t>(image->bytes_per_line) * picture.height));
  if (!image->data)
    return;
  const PixelFormat &format = connection.Format();
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      XPutPixel(image, x, y, static_cast<unsigned long>(format.Encode(picture.At(x, y))));
  XPutImage(display, drawable, gc, image, 0, 0, 0, 0, static_cast<unsigned>(picture.width),
            static_cast<unsigned>(picture.height));
}

void DrawByRuns(const Connection &connection, XftDraw *canvas, const Picture &picture) {
  std::map<Colour, XftColorOwner> colours;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width;) {
      const Colour c = picture.At(x, y);
      int end = x + 1;
      while (end < picture.width && picture.At(end, y) == c)
        ++end;
      auto found = colours.find(c);
      if (found == colours.end())
        found = colours.emplace(c, AllocateColour(connection, c)).first;
      if (found->second)
        XftDrawRect(canvas, found->second.Get(), x, y, static_cast<unsigned>(end - x), 1);
      x = end;
    }
}

} // namespace

void DrawPicture(const Connection &connection, XftDraw *canvas, GC gc, const Picture &picture) {
  if (picture.width <= 0 || picture.height <= 0)
    return;
  if (connection.DecodedByMasks())
    DrawByMasks(connection, XftDrawDrawable(canvas), gc, picture);
  else
    DrawByRuns(connection, canvas, picture);
}

} // namespace platform::x11
