#include "platform/x11/sampling/tick_query.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>
#include <xcb/xcbext.h>

#include <bit>
#include <cstdlib>
#include <cstring>

#include "platform/x11/core/xcb_reply.h"

namespace platform::x11 {

namespace {

// The largest sampled square is 21 pixels; 12 more on each side serve a pointer whose step
// changed that much since the last tick. A larger reply comes in more pieces, each a wake-up.
constexpr int kGuessMargin = 12;
constexpr int kSampledSide = 21;
// The most colormap entries asked for whole with a tick's pixels (an 8-bit screen's).
constexpr int kLargestTable = 256;

} // namespace

Square GuessAhead(const RootPoint &now, const std::optional<RootPoint> &before) {
  const bool still = before && before->x == now.x && before->y == now.y;
  const int half = kSampledSide / 2 + (still ? 0 : kGuessMargin);
  const int x = before ? 2 * now.x - before->x : now.x;
  const int y = before ? 2 * now.y - before->y : now.y;
  return Square{x - half, y - half, 2 * half + 1};
}

Square SampledAround(const RootPoint &pointer) {
  return Square{pointer.x - kSampledSide / 2, pointer.y - kSampledSide / 2, kSampledSide};
}

TickQuery::TickQuery(const Connection &connection, const Square &guess, int screenWidth,
                     int screenHeight, const SharedPixels *shared)
    : TickQuery(connection, XGetXCBConnection(connection.Dpy()), guess, screenWidth, screenHeight,
                shared) {}

TickQuery::TickQuery(const Connection &connection, xcb_connection_t *xcb, const Square &guess,
                     int screenWidth, int screenHeight, const SharedPixels *shared)
    : connection_(connection), xcb_(xcb), guess_(guess), screenWidth_(screenWidth),
      screenHeight_(screenHeight), shared_(shared && shared->Ready() ? shared : nullptr) {
  AskPixels();
  // Asked last: by the time its short answer is in, the pixels are too.
  pointerCookie_ = xcb_query_pointer(xcb_, connection_.Root());
  xcb_flush(xcb_);
}

bool TickQuery::ColoursByTable() const {
  // DirectColor's entries are per channel: those read as before, a colour query per read.
  const Visual *visual = connection_.Vis();
  return !connection_.DecodedByMasks() && visual->c_class != DirectColor &&
         visual->map_entries > 0 && visual->map_entries <= kLargestTable;
}

void TickQuery::AskPixels() {
  if (guess_.side > 0 && (connection_.DecodedByMasks() || ColoursByTable()))
    area_ = CaptureOnScreen(guess_.left, guess_.top, guess_.side, screenWidth_, screenHeight_);
  if (!area_)
    return;
  const auto x = static_cast<std::int16_t>(area_->sourceX);
  const auto y = static_cast<std::int16_t>(area_->sourceY);
  const auto width = static_cast<std::uint16_t>(area_->width);
  const auto height = static_cast<std::uint16_t>(area_->height);
  if (ColoursByTable()) {
    // With the whole colormap, as it is when the pixels are read: a store into it shows as the
    // screen shows it, and the pixels need no second round trip for their colours.
    imageCookie_ = xcb_get_image(xcb_, XCB_IMAGE_FORMAT_Z_PIXMAP, connection_.Root(), x, y, width,
                                 height, ~0u);
    std::vector<std::uint32_t> cells(static_cast<std::size_t>(connection_.Vis()->map_entries));
    for (std::size_t i = 0; i < cells.size(); ++i)
      cells[i] = static_cast<std::uint32_t>(i);
    coloursCookie_ = xcb_query_colors(xcb_, static_cast<xcb_colormap_t>(connection_.Cmap()),
                                      static_cast<std::uint32_t>(cells.size()), cells.data());
    return;
  }
  if (shared_ && shared_->Pixmap() && width <= shared_->Side() && height <= shared_->Side()) {
    // White where the copy writes nothing (a screen that shrank since its size was read), as
    // a capture starts; the server writes no more into the memory from earlier copies.
    AwaitCopy();
    const auto white = static_cast<std::uint32_t>(connection_.Format().Encode(kWhite));
    std::uint8_t *rows = shared_->Data();
    for (int column = 0; column < width; ++column)
      std::memcpy(rows + 4 * column, &white, 4);
    for (int row = 1; row < height; ++row)
      std::memcpy(rows + row * shared_->PixmapStride(), rows, 4u * width);
    xcb_copy_area(xcb_, connection_.Root(), shared_->Pixmap(), shared_->CopyGc(), x, y, 0, 0, width,
                  height);
    copied_ = copyPending_ = true;
    return;
  }
  // Four bytes a pixel is the most any depth the server offers takes.
  if (shared_ && static_cast<std::size_t>(width) * height * 4 <= shared_->Size())
    sharedCookie_ = xcb_shm_get_image(xcb_, connection_.Root(), x, y, width, height, ~0u,
                                      XCB_IMAGE_FORMAT_Z_PIXMAP, shared_->Segment(), 0);
  else
    imageCookie_ = xcb_get_image(xcb_, XCB_IMAGE_FORMAT_Z_PIXMAP, connection_.Root(), x, y, width,
                                 height, ~0u);
}

void TickQuery::DropPixels() {
  if (imageCookie_)
    xcb_discard_reply(xcb_, imageCookie_->sequence);
  if (sharedCookie_)
    xcb_discard_reply(xcb_, sharedCookie_->sequence);
  if (coloursCookie_)
    xcb_discard_reply(xcb_, coloursCookie_->sequence);
  imageCookie_.reset();
  sharedCookie_.reset();
  coloursCookie_.reset();
  copied_ = false; // the memory keeps being written until AwaitCopy()
}

std::vector<Colour> TickQuery::TakeColours() {
  std::vector<Colour> colours;
  if (!coloursCookie_)
    return colours;
  const xcb_query_colors_cookie_t cookie = *coloursCookie_;
  coloursCookie_.reset();
  xcb_generic_error_t *error = nullptr;
  const XcbReply<xcb_query_colors_reply_t> reply(xcb_query_colors_reply(xcb_, cookie, &error));
  std::free(error);
  if (!reply)
    return colours;
  const xcb_rgb_t *entries = xcb_query_colors_colors(reply.get());
  const int count = xcb_query_colors_colors_length(reply.get());
  for (int i = 0; i < count; ++i)
    colours.push_back(Rgb(entries[i].red >> 8, entries[i].green >> 8, entries[i].blue >> 8));
  return colours;
}

void TickQuery::AwaitCopy() {
  if (!copyPending_)
    return;
  Pointer(); // asked after the first copy
  if (fence_) {
    std::free(xcb_get_input_focus_reply(xcb_, *fence_, nullptr));
    fence_.reset();
  }
  copyPending_ = false;
}

void TickQuery::Ensure(const Square &square) {
  if (square.side <= 0 || ((imageCookie_ || sharedCookie_ || copied_) &&
                           SquareWithin(square.left, square.top, square.side, guess_)))
    return;
  // A read into shared memory asked again overwrites it before its reply comes: only the
  // last one's is read.
  DropPixels();
  area_.reset();
  guess_ = square;
  AskPixels();
  if (copied_)
    fence_ = xcb_get_input_focus(xcb_); // the pointer's answer came before this copy
  xcb_flush(xcb_);
}

void TickQuery::Abandon() {
  if (pointerCookie_)
    xcb_discard_reply(xcb_, pointerCookie_->sequence);
  pointerCookie_.reset();
  if (fence_)
    xcb_discard_reply(xcb_, fence_->sequence);
  fence_.reset();
  DropPixels();
  copyPending_ = false;
}

TickQuery::~TickQuery() {
  // The next questions write the shared memory: this one's copy must be done first.
  AwaitCopy();
  Abandon();
}

std::optional<RootPoint> TickQuery::Pointer() {
  if (pointerCookie_) {
    xcb_generic_error_t *error = nullptr;
    TakePointer(xcb_query_pointer_reply(xcb_, *pointerCookie_, &error), error);
  }
  return pointer_;
}

bool TickQuery::Arrived() {
  if (!pointerCookie_)
    return true;
  void *answer = nullptr;
  xcb_generic_error_t *error = nullptr;
  if (!xcb_poll_for_reply(xcb_, pointerCookie_->sequence, &answer, &error))
    return false;
  TakePointer(static_cast<xcb_query_pointer_reply_t *>(answer), error);
  return true;
}

void TickQuery::TakePointer(xcb_query_pointer_reply_t *answer, xcb_generic_error_t *error) {
  const XcbReply<xcb_query_pointer_reply_t> reply(answer);
  pointerCookie_.reset();
  std::free(error);
  if (reply && reply->same_screen)
    pointer_ = RootPoint{reply->root_x, reply->root_y};
  elsewhere_ = reply && !reply->same_screen;
}

std::unique_ptr<CaptureBuffer> TickQuery::Pixels(const Square &wanted) {
  if (!imageCookie_ && !sharedCookie_ && !copied_)
    return nullptr;
  if (wanted.side <= 0 || !SquareWithin(wanted.left, wanted.top, wanted.side, guess_)) {
    DropPixels();
    return nullptr;
  }
  if (copied_) {
    copied_ = false;
    AwaitCopy();
    return Decode(wanted, static_cast<std::uint8_t>(connection_.Depth()), shared_->Data(),
                  shared_->PixmapStride());
  }
  // The screen may have shrunk since its size was read: the error comes here, not to Xlib.
  xcb_generic_error_t *error = nullptr;
  if (sharedCookie_) {
    const xcb_shm_get_image_cookie_t cookie = *sharedCookie_;
    sharedCookie_.reset();
    const XcbReply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(xcb_, cookie, &error));
    std::free(error);
    if (!reply || reply->size > shared_->Size() || reply->size % area_->height != 0)
      return nullptr;
    return Decode(wanted, reply->depth, shared_->Data(),
                  static_cast<int>(reply->size / area_->height));
  }
  const xcb_get_image_cookie_t cookie = *imageCookie_;
  imageCookie_.reset();
  const XcbReply<xcb_get_image_reply_t> reply(xcb_get_image_reply(xcb_, cookie, &error));
  std::free(error);
  const bool byTable = coloursCookie_.has_value();
  const std::vector<Colour> colours = TakeColours();
  if (!reply || (byTable && colours.empty()))
    return nullptr;
  const int length = xcb_get_image_data_length(reply.get());
  if (length <= 0 || length % area_->height != 0)
    return nullptr;
  return Decode(wanted, reply->depth, xcb_get_image_data(reply.get()), length / area_->height,
                colours);
}

std::unique_ptr<CaptureBuffer> TickQuery::Decode(const Square &wanted, std::uint8_t depth,
                                                 std::uint8_t *data, int stride,
                                                 const std::vector<Colour> &colours) const {
  // An XImage over the server's bytes: XGetPixel knows every layout the server may use.
  XImage *image = XCreateImage(connection_.Dpy(), connection_.Vis(), depth, ZPixmap, 0,
                               reinterpret_cast<char *>(data), static_cast<unsigned>(area_->width),
                               static_cast<unsigned>(area_->height), 32, stride);
  if (!image)
    return nullptr;
  auto capture = std::make_unique<CaptureBuffer>(wanted.side);
  // 32-bit pixels in this machine's byte order, the usual case, are read as they lie.
  constexpr int kNativeOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  const bool plain =
      colours.empty() && image->bits_per_pixel == 32 && image->byte_order == kNativeOrder;
  const PixelFormat &format = connection_.Format();
  if (const auto part =
          CaptureOnScreen(wanted.left, wanted.top, wanted.side, screenWidth_, screenHeight_))
    for (int row = 0; row < part->height; ++row) {
      const int y = part->sourceY + row - area_->sourceY;
      const int x = part->sourceX - area_->sourceX;
      Colour *to = capture->Row(part->targetY + row) + part->targetX;
      if (plain) {
        const std::uint8_t *from = data + static_cast<std::ptrdiff_t>(y) * stride + 4 * x;
        for (int column = 0; column < part->width; ++column, from += 4) {
          std::uint32_t value;
          std::memcpy(&value, from, 4);
          to[column] = format.Decode(value);
        }
      } else if (!colours.empty()) {
        for (int column = 0; column < part->width; ++column) {
          const unsigned long cell = XGetPixel(image, x + column, y);
          to[column] = cell < colours.size() ? colours[cell] : kWhite;
        }
      } else {
        for (int column = 0; column < part->width; ++column)
          to[column] = format.Decode(XGetPixel(image, x + column, y));
      }
    }
  image->data = nullptr; // not the image's to free
  XDestroyImage(image);
  return capture;
}

} // namespace platform::x11
