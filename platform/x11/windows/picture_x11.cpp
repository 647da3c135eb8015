/*
 * DrawPicture picks one of two routes by the kind of visual. PutByMasks encodes the pixels into a
 * client-side image and sends it with one XPutImage call, while DrawByRuns fills a one-pixel-high
 * rectangle for each horizontal run of a colour.
 */
#include "platform/x11/windows/picture_x11.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <map>

#include "platform/x11/windows/painter.h"

namespace platform::x11 {

// Width and height must be at least 1, because colours[0] is read before the loops; DrawPicture
// turns empty pictures away first.
void PutByMasks(const Connection &connection, Drawable drawable, GC gc, const Colour *colours,
                int width, int height, std::vector<char> &scratch) {
  Display *display = connection.Dpy();
  XImage *image =
      XCreateImage(display, connection.Vis(), static_cast<unsigned>(connection.Depth()), ZPixmap, 0,
                   nullptr, static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
  if (!image)
    return;
  // Xlib has worked out the row stride, padded to 32 bits: 3 pixels of 16 bits fill 6 bytes but
  // take 8.
  scratch.resize(static_cast<std::size_t>(image->bytes_per_line) * height);
  image->data = scratch.data();
  const PixelFormat &format = connection.Format();
  // Cells are runs of one colour: each run is encoded once.
  Colour last = colours[0];
  auto value = static_cast<std::uint32_t>(format.Encode(last));
  constexpr int kNativeOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  // Four-byte pixels in this machine's byte order can be copied as they stand; XPutPixel handles
  // other sizes and orders, at a call per pixel.
  const bool plain = image->bits_per_pixel == 32 && image->byte_order == kNativeOrder;
  for (int y = 0; y < height; ++y) {
    const Colour *from = &colours[static_cast<std::size_t>(y) * width];
    char *to = image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line;
    for (int x = 0; x < width; ++x) {
      if (from[x] != last) {
        last = from[x];
        value = static_cast<std::uint32_t>(format.Encode(last));
      }
      if (plain)
        std::memcpy(to + 4 * x, &value, 4);
      else
        XPutPixel(image, x, y, value);
    }
  }
  XPutImage(display, drawable, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width),
            static_cast<unsigned>(height));
  // XDestroyImage would otherwise free memory that the vector owns.
  image->data = nullptr; // the scratch's
  XDestroyImage(image);
}

namespace {

void DrawByRuns(const Connection &connection, XftDraw *canvas, const Picture &picture) {
  std::map<Colour, XftColorOwner> colours;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width;) {
      const Colour c = picture.At(x, y);
      int end = x + 1;
      while (end < picture.width && picture.At(end, y) == c)
        ++end;
      // A colour that could not be allocated stays in the map as an empty owner, so it is not
      // requested again and its runs stay undrawn.
      auto found = colours.find(c);
      if (found == colours.end())
        found = colours.emplace(c, AllocateColour(connection, c)).first;
      if (found->second)
        XftDrawRect(canvas, found->second.Get(), x, y, static_cast<unsigned>(end - x), 1);
      x = end;
    }
}

} // namespace

void DrawPicture(const Connection &connection, XftDraw *canvas, GC gc, const Picture &picture,
                 std::vector<char> &scratch) {
  if (picture.width <= 0 || picture.height <= 0)
    return;
  if (connection.DecodedByMasks())
    PutByMasks(connection, XftDrawDrawable(canvas), gc, picture.pixels.data(), picture.width,
               picture.height, scratch);
  else
    DrawByRuns(connection, canvas, picture);
}

} // namespace platform::x11
