#include "platform/x11/windows/painter.h"

#include <algorithm>
#include <string>

#include "platform/x11/windows/colours.h"

namespace platform::x11 {

namespace {

int Advance(Display *display, XftFont *font, const std::string &utf8) {
  if (utf8.empty())
    return 0;
  XGlyphInfo extents{};
  XftTextExtentsUtf8(display, font, reinterpret_cast<const FcChar8 *>(utf8.data()),
                     static_cast<int>(utf8.size()), &extents);
  return extents.xOff;
}

int LineHeight(XftFont *font) {
  return font->ascent + font->descent;
}

// The UTF-16 units of the character starting at `i`: two for a surrogate pair.
std::size_t CharacterLength(const Text &text, std::size_t i) {
  const bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() &&
                    text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
  return pair ? 2 : 1;
}

} // namespace

XftColorOwner AllocateColour(const Connection &connection, Colour colour) {
  const Rgb16 rgb = ToRgb16(colour);
  const XRenderColor value{rgb.red, rgb.green, rgb.blue, 0xFFFF};
  return XftColorOwner(connection.Dpy(), connection.Vis(), connection.Cmap(), value);
}

TextExtent MeasureLines(Display *display, XftFont *font, const std::vector<TextLine> &lines) {
  TextExtent extent;
  for (const TextLine &line : lines)
    extent.width = std::max(extent.width, Advance(display, font, ToUtf8(line.text)));
  extent.height = LineHeight(font) * static_cast<int>(lines.size());
  return extent;
}

XftDraw *BackBuffer::Canvas(int width, int height) {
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

void Painter::Fill(const Box &box, Colour colour) const {
  const XftColorOwner c = AllocateColour(connection_, colour);
  if (c && box.width > 0 && box.height > 0)
    XftDrawRect(canvas_, c.Get(), box.x, box.y, static_cast<unsigned>(box.width),
                static_cast<unsigned>(box.height));
}

void Painter::Frame(const Box &box, Colour topLeft, Colour bottomRight) const {
  if (box.width <= 0 || box.height <= 0)
    return;
  Fill({box.x, box.y, box.width, 1}, topLeft);
  Fill({box.x, box.y, 1, box.height}, topLeft);
  Fill({box.x, box.y + box.height - 1, box.width, 1}, bottomRight);
  Fill({box.x + box.width - 1, box.y, 1, box.height}, bottomRight);
}

void Painter::Lines(XftFont *font, const std::vector<TextLine> &lines, const Box &box,
                    Alignment alignment, bool centreVertically, Colour colour) const {
  const XftColorOwner c = AllocateColour(connection_, colour);
  if (!c || !font)
    return;
  Display *display = connection_.Dpy();
  const int lineHeight = LineHeight(font);
  int top = box.y;
  if (centreVertically)
    top += (box.height - lineHeight * static_cast<int>(lines.size())) / 2;

  for (const TextLine &line : lines) {
    const std::string utf8 = ToUtf8(line.text);
    const int width = Advance(display, font, utf8);
    const int left = alignment == Alignment::Center ? box.x + (box.width - width) / 2 : box.x;
    const int baseline = top + font->ascent;
    if (!utf8.empty())
      XftDrawStringUtf8(canvas_, c.Get(), font, left, baseline,
                        reinterpret_cast<const FcChar8 *>(utf8.data()),
                        static_cast<int>(utf8.size()));
    for (const std::size_t i : line.underlined) {
      const int before = Advance(display, font, ToUtf8(line.text.substr(0, i)));
      const int span =
          Advance(display, font, ToUtf8(line.text.substr(i, CharacterLength(line.text, i))));
      if (span > 0)
        XftDrawRect(canvas_, c.Get(), left + before, baseline + 1, static_cast<unsigned>(span), 1);
    }
    top += lineHeight;
  }
}

} // namespace platform::x11
