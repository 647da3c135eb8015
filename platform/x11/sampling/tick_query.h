#pragma once
// One tick's questions to the X server, sent together: where the pointer is, and the pixels
// of the square it is likely to sample (where its last step takes it). Each answer waited for
// costs the process a sleep and a wake-up, dearer than the reading itself; asked together,
// a tick whose pointer went where it was expected waits once instead of twice. The server
// answers in order, one request right after the other: the pixels are those of the instant
// the pointer was read.
#include <xcb/xcb.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/capture_buffer.h"
#include "platform/x11/core/connection.h"
#include "platform/x11/sampling/capture_area.h"
#include "platform/x11/sampling/shared_pixels.h"

namespace platform::x11 {

struct RootPoint {
  int x = 0, y = 0;
  bool operator==(const RootPoint &) const = default;
};

class TickQuery {
public:
  // `guess`: the square to read beside the pointer; side 0 for none. Sends both at once.
  // `shared`: memory the server writes the pixels into, when it is Ready() and large enough;
  // nullptr to have them in the reply.
  TickQuery(const Connection &connection, const Square &guess, int screenWidth, int screenHeight,
            const SharedPixels *shared = nullptr);
  // The same, asked on `xcb`, a connection to the same server as `connection`'s (whose
  // formats it uses), after what was sent there before it; `shared` must be `xcb`'s.
  TickQuery(const Connection &connection, xcb_connection_t *xcb, const Square &guess,
            int screenWidth, int screenHeight, const SharedPixels *shared);
  // Answers never asked for are dropped unread; a copy into shared memory is waited for.
  ~TickQuery();
  TickQuery(const TickQuery &) = delete;
  TickQuery &operator=(const TickQuery &) = delete;

  // Where the pointer is on the root's screen; nullopt on another screen or on failure.
  std::optional<RootPoint> Pointer();
  // Whether the answer put the pointer on another screen of the display, where the root's
  // screen has no place for it. Waits for the answer.
  bool OnAnotherScreen() {
    Pointer();
    return elsewhere_;
  }
  // Whether the pointer's answer is in, from what the connection has read: then so is every
  // answer, and every copy, asked before it. Does not wait.
  bool Arrived();
  // `wanted`'s pixels (white off the screen) when the guess holds it; nullptr when it does not
  // or the read failed: the caller then reads it itself.
  std::unique_ptr<CaptureBuffer> Pixels(const Square &wanted);
  // Asks for `square` at once unless the guess holds it: before the tick writes anything, so
  // that the window never shows a new position with the colours of the old one.
  void Ensure(const Square &square);
  // No answer is wanted any more, nor the memory the server writes: nothing will wait for
  // either, not even the destructor.
  void Abandon();

private:
  void AskPixels();
  // Whether the pixels are entries of a colormap small enough to ask for whole, with them.
  bool ColoursByTable() const;
  // The colormap asked with the pixels, as colours; empty when its answer failed.
  std::vector<Colour> TakeColours();
  void TakePointer(xcb_query_pointer_reply_t *answer, xcb_generic_error_t *error);
  void DropPixels();
  // Waits until a copy sent into the shared pixmap is done: the server has answered a question
  // asked after it. Before the memory is written again, or read.
  void AwaitCopy();
  // The asked area's rows as the server wrote them, `stride` bytes apart.
  // `colours`: the colormap, where the pixels index it; empty: through the channel masks.
  std::unique_ptr<CaptureBuffer> Decode(const Square &wanted, std::uint8_t depth,
                                        std::uint8_t *data, int stride,
                                        const std::vector<Colour> &colours = {}) const;

  const Connection &connection_;
  xcb_connection_t *xcb_;
  Square guess_;
  int screenWidth_, screenHeight_;
  const SharedPixels *shared_;
  std::optional<CaptureArea> area_; // the guess's on-screen part, as asked
  std::optional<xcb_query_pointer_cookie_t> pointerCookie_;
  std::optional<RootPoint> pointer_;
  bool elsewhere_ = false; // answered: on another screen
  std::optional<xcb_get_image_cookie_t> imageCookie_;
  std::optional<xcb_shm_get_image_cookie_t> sharedCookie_; // instead of imageCookie_
  std::optional<xcb_query_colors_cookie_t> coloursCookie_; // with either, where ColoursByTable()
  bool copied_ = false;      // instead of either: a copy into the shared pixmap, not yet read
  bool copyPending_ = false; // a copy sent, not known done
  std::optional<xcb_get_input_focus_cookie_t> fence_; // asked after a copy asked again
};

// The square the next tick's questions read beside the pointer, now at `now` and at `before` a
// tick ago: where it will be if it keeps its last step, with room for a change of pace; only
// the sampled square where it stood still (a changing colour under a still pointer).
Square GuessAhead(const RootPoint &now, const std::optional<RootPoint> &before);
// The largest square a tick samples around the pointer.
Square SampledAround(const RootPoint &pointer);

} // namespace platform::x11
