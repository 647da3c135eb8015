#include "platform/x11/sampling/screen_x11.h"

#include <algorithm>

#include "platform/x11/core/x_errors.h"
#include "platform/x11/sampling/capture_area.h"

namespace platform::x11 {

ScreenSize::ScreenSize(const Connection &connection, EventLoop &loop)
    : connection_(connection), loop_(loop) {
  // The root's size follows screen changes, which the display's cached size does not: read it
  // once, then follow its ConfigureNotify events.
  Window root;
  int x, y;
  unsigned width = 0, height = 0, border, depth;
  if (XGetGeometry(connection_.Dpy(), connection_.Root(), &root, &x, &y, &width, &height, &border,
                   &depth)) {
    width_ = static_cast<int>(width);
    height_ = static_cast<int>(height);
  }
  XSelectInput(connection_.Dpy(), connection_.Root(), StructureNotifyMask);
  loop_.Register(connection_.Root(), connection_.Root(), *this);
}

ScreenSize::~ScreenSize() {
  loop_.Unregister(connection_.Root());
}

void ScreenSize::HandleEvent(XEvent &event) {
  // Any client may send a ConfigureNotify for the root; only the server's own tell its size.
  if (event.type == ConfigureNotify && !event.xconfigure.send_event &&
      event.xconfigure.window == connection_.Root()) {
    width_ = event.xconfigure.width;
    height_ = event.xconfigure.height;
  }
}

DesktopContext::DesktopContext(const Connection &connection, const ScreenSize &size,
                               std::shared_ptr<TickQuery> query, ScreenReports *reports,
                               bool changing)
    : connection_(connection), size_(size), query_(std::move(query)), reports_(reports),
      changing_(changing) {}

std::unique_ptr<CaptureImage> DesktopContext::NewCapture(int side) {
  return std::make_unique<CaptureBuffer>(side);
}

bool DesktopContext::PointerElsewhere() const {
  // This tick's pointer is on another screen: every sample stays white, as where the pointer
  // cannot be found, and shows no real pixel of a place it is not.
  return query_ && query_->OnAnotherScreen();
}

void DesktopContext::Expect(const Square &square) {
  if (PointerElsewhere())
    return;
  expected_ = square;
  snapshot_ = query_ ? query_->Pixels(square) : nullptr;
  if (!reports_)
    return;
  if (!snapshot_) {
    // The pointer's answer is in: so is every report of drawing made before it.
    reports_->Collect();
    if ((snapshot_ = reports_->LastRead(square)))
      return;
    reports_->BeforeRead(square, changing_); // the first copy reads it
    return;
  }
  reports_->Store(square, *snapshot_);
}

bool DesktopContext::Copy(CaptureImage &image, int left, int top) {
  auto *capture = dynamic_cast<CaptureBuffer *>(&image);
  if (!capture)
    return false; // not one of ours: nothing to copy into
  if (PointerElsewhere())
    return false;
  if (!SquareWithin(left, top, capture->Side(), expected_))
    return Read(*capture, left, top);
  if (!snapshot_) {
    auto snapshot = std::make_unique<CaptureBuffer>(expected_.side);
    if (!Read(*snapshot, expected_.left, expected_.top)) {
      expected_ = {}; // from now on, as if nothing had been expected
      return Read(*capture, left, top);
    }
    snapshot_ = std::move(snapshot);
    if (reports_)
      reports_->Store(expected_, *snapshot_);
  }
  // Only pixels on the screen are copied: the others keep what the capture held, as a read
  // of its own would leave them.
  const auto area = CaptureOnScreen(left, top, capture->Side(), size_.Width(), size_.Height());
  if (!area)
    return false;
  // The on-screen part lies inside the expected square, which was read whole.
  for (int row = 0; row < area->height; ++row)
    std::copy_n(snapshot_->Row(area->sourceY + row - expected_.top) +
                    (area->sourceX - expected_.left),
                area->width, capture->Row(area->targetY + row) + area->targetX);
  return true;
}

bool DesktopContext::Read(CaptureBuffer &capture, int left, int top) const {
  const auto area = CaptureOnScreen(left, top, capture.Side(), size_.Width(), size_.Height());
  if (!area)
    return false;

  ImageOwner pixels;
  {
    // The screen may have shrunk since its size was read: XGetImage then fails with BadMatch.
    QuietRequests quiet(connection_.Dpy());
    pixels =
        ImageOwner(nullptr, XGetImage(connection_.Dpy(), connection_.Root(), area->sourceX,
                                      area->sourceY, static_cast<unsigned>(area->width),
                                      static_cast<unsigned>(area->height), AllPlanes, ZPixmap));
  }
  if (!pixels)
    return false;

  XImage &data = *pixels.Get();
  if (!connection_.DecodedByMasks()) {
    DecodeColourMapped(data, capture, area->targetX, area->targetY);
    return true;
  }
  for (int row = 0; row < area->height; ++row)
    for (int column = 0; column < area->width; ++column)
      capture.Set(area->targetX + column, area->targetY + row,
                  connection_.Format().Decode(XGetPixel(&data, column, row)));
  return true;
}

void DesktopContext::DecodeColourMapped(XImage &image, CaptureBuffer &capture, int targetX,
                                        int targetY) const {
  // Pixel values are colormap indices here (one per channel on DirectColor, which the query
  // takes apart itself): one query for the whole square.
  std::vector<XColor> colours(static_cast<std::size_t>(image.width) * image.height);
  for (int row = 0; row < image.height; ++row)
    for (int column = 0; column < image.width; ++column)
      colours[static_cast<std::size_t>(row) * image.width + column].pixel =
          XGetPixel(&image, column, row);
  XQueryColors(connection_.Dpy(), connection_.Cmap(), colours.data(),
               static_cast<int>(colours.size()));
  for (int row = 0; row < image.height; ++row)
    for (int column = 0; column < image.width; ++column) {
      const XColor &c = colours[static_cast<std::size_t>(row) * image.width + column];
      capture.Set(targetX + column, targetY + row, Rgb(c.red >> 8, c.green >> 8, c.blue >> 8));
    }
}

bool RootReadable(const Connection &connection) {
  QuietRequests quiet(connection.Dpy());
  const ImageOwner pixel(
      nullptr, XGetImage(connection.Dpy(), connection.Root(), 0, 0, 1, 1, AllPlanes, ZPixmap));
  return static_cast<bool>(pixel);
}

} // namespace platform::x11
