#include "platform/x11/pointer_flight.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>

#include <cstdlib>

namespace platform::x11 {

namespace {

// The largest sampled square is 21 pixels; 12 more on each side serve a pointer whose step
// changed that much since the last tick. A larger reply comes in more pieces, each a wake-up.
constexpr int kGuessMargin = 12;
constexpr int kSampledSide = 21;

struct ReplyFree {
  void operator()(void *reply) const { std::free(reply); }
};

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

PointerFlight::PointerFlight(const Connection &connection, const Square &guess, int screenWidth,
                             int screenHeight)
    : connection_(connection), xcb_(XGetXCBConnection(connection.Dpy())), guess_(guess),
      screenWidth_(screenWidth), screenHeight_(screenHeight) {
  AskPixels();
  // Asked last: by the time its short answer is in, the pixels are too.
  pointerCookie_ = xcb_query_pointer(xcb_, connection_.Root());
  xcb_flush(xcb_);
}

void PointerFlight::AskPixels() {
  // Colour-mapped screens need a colour query per read: those read as before.
  if (guess_.side > 0 && connection_.Format().Valid())
    area_ = CaptureOnScreen(guess_.left, guess_.top, guess_.side, screenWidth_, screenHeight_);
  if (area_)
    imageCookie_ = xcb_get_image(
        xcb_, XCB_IMAGE_FORMAT_Z_PIXMAP, connection_.Root(),
        static_cast<std::int16_t>(area_->sourceX), static_cast<std::int16_t>(area_->sourceY),
        static_cast<std::uint16_t>(area_->width), static_cast<std::uint16_t>(area_->height), ~0u);
}

void PointerFlight::Ensure(const Square &square) {
  if (square.side <= 0 ||
      (imageCookie_ && SquareWithin(square.left, square.top, square.side, guess_)))
    return;
  if (imageCookie_)
    xcb_discard_reply(xcb_, imageCookie_->sequence);
  imageCookie_.reset();
  area_.reset();
  guess_ = square;
  AskPixels();
  xcb_flush(xcb_);
}

PointerFlight::~PointerFlight() {
  if (pointerCookie_)
    xcb_discard_reply(xcb_, pointerCookie_->sequence);
  if (imageCookie_)
    xcb_discard_reply(xcb_, imageCookie_->sequence);
}

std::optional<RootPoint> PointerFlight::Pointer() {
  if (pointerCookie_) {
    xcb_generic_error_t *error = nullptr;
    const std::unique_ptr<xcb_query_pointer_reply_t, ReplyFree> reply(
        xcb_query_pointer_reply(xcb_, *pointerCookie_, &error));
    pointerCookie_.reset();
    std::free(error);
    if (reply && reply->same_screen)
      pointer_ = RootPoint{reply->root_x, reply->root_y};
  }
  return pointer_;
}

std::unique_ptr<CaptureBuffer> PointerFlight::Pixels(const Square &wanted) {
  if (!imageCookie_)
    return nullptr;
  const xcb_get_image_cookie_t cookie = *imageCookie_;
  imageCookie_.reset();
  if (wanted.side <= 0 || !SquareWithin(wanted.left, wanted.top, wanted.side, guess_)) {
    xcb_discard_reply(xcb_, cookie.sequence);
    return nullptr;
  }
  // The screen may have shrunk since its size was read: the error comes here, not to Xlib.
  xcb_generic_error_t *error = nullptr;
  const std::unique_ptr<xcb_get_image_reply_t, ReplyFree> reply(
      xcb_get_image_reply(xcb_, cookie, &error));
  std::free(error);
  if (!reply)
    return nullptr;
  const int length = xcb_get_image_data_length(reply.get());
  if (length <= 0 || length % area_->height != 0)
    return nullptr;
  // An XImage over the reply's bytes: XGetPixel knows every layout the server may use.
  XImage *image = XCreateImage(connection_.Dpy(), connection_.Vis(), reply->depth, ZPixmap, 0,
                               reinterpret_cast<char *>(xcb_get_image_data(reply.get())),
                               static_cast<unsigned>(area_->width),
                               static_cast<unsigned>(area_->height), 32, length / area_->height);
  if (!image)
    return nullptr;
  auto capture = std::make_unique<CaptureBuffer>(wanted.side);
  if (const auto part =
          CaptureOnScreen(wanted.left, wanted.top, wanted.side, screenWidth_, screenHeight_))
    for (int row = 0; row < part->height; ++row)
      for (int column = 0; column < part->width; ++column)
        capture->Set(
            part->targetX + column, part->targetY + row,
            connection_.Format().Decode(XGetPixel(image, part->sourceX + column - area_->sourceX,
                                                  part->sourceY + row - area_->sourceY)));
  image->data = nullptr; // the reply's, freed with it
  XDestroyImage(image);
  return capture;
}

} // namespace platform::x11
