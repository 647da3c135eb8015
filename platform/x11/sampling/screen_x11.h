#pragma once
// The desktop as a screen context: squares of the root window read into capture images.
#include <memory>

#include "platform/capture_buffer.h"
#include "platform/screen.h"
#include "platform/x11/core/connection.h"
#include "platform/x11/loop/event_loop.h"
#include "platform/x11/sampling/screen_reports.h"
#include "platform/x11/sampling/tick_query.h"

namespace platform::x11 {

// The root window's size, kept up to date from its ConfigureNotify events, so that a tick does
// not pay a round trip to the server to learn it.
class ScreenSize final : public EventTarget {
public:
  ScreenSize(const Connection &connection, EventLoop &loop);
  ~ScreenSize();
  ScreenSize(const ScreenSize &) = delete;
  ScreenSize &operator=(const ScreenSize &) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  void HandleEvent(XEvent &event) override;

private:
  const Connection &connection_;
  EventLoop &loop_;
  int width_ = 0, height_ = 0;
};

// Each read of the root is a round trip to the server, most of what a tick costs: an expected
// square is read once, at the first copy inside it, and serves every copy inside it.
class DesktopContext final : public ScreenContext {
public:
  // `query`: this tick's questions already on their way, whose guessed square may serve the
  // expected one.
  // `reports`: where drawing is reported, the reports that keep unchanged squares without a read
  // (nullptr: read every time); `changing`: the last tick found something new.
  DesktopContext(const Connection &connection, const ScreenSize &size,
                 std::shared_ptr<TickQuery> query = nullptr, ScreenReports *reports = nullptr,
                 bool changing = false);
  std::unique_ptr<CaptureImage> NewCapture(int side) override;
  bool Copy(CaptureImage &image, int left, int top) override;
  void Expect(const Square &square) override;

private:
  bool PointerElsewhere() const;
  bool Read(CaptureBuffer &capture, int left, int top) const;
  void DecodeColourMapped(XImage &image, CaptureBuffer &capture, int targetX, int targetY) const;

  const Connection &connection_;
  const ScreenSize &size_;
  Square expected_;
  std::unique_ptr<CaptureBuffer> snapshot_; // the expected square, once read
  std::shared_ptr<TickQuery> query_;
  ScreenReports *reports_;
  bool changing_;
};

// Whether the root's pixels can be read at all: not under a Wayland compositor, whose X server
// keeps no root image.
bool RootReadable(const Connection &connection);

} // namespace platform::x11
