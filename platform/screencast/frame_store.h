#pragma once
// What the screen-cast streams showed last: one frame per monitor and where the pointer was.
// The streams' thread writes it, the ticks read it; one lock keeps every read whole. Frames are
// read where their producer keeps them: the lock guards only which frame each monitor shows,
// so a tick costs the same at any monitor size. Every write that may change what a read shows
// counts one generation and rings the bell, so a reader can sleep until there is news.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/capture_buffer.h"
#include "platform/screen.h"
#include "platform/screencast/change_bell.h"

namespace platform::screencast {

// Where a monitor's top-left corner lies on the desktop. `placed` is false when the desktop
// said nothing about where the monitor lies among several: its pixels are read only while the
// pointer is on it. `width` x `height` is its size on the desktop as the portal gives it (0:
// not given); where that differs from its picture's size, the monitor is scaled and its
// pictures are in a pixel space of their own.
struct MonitorOrigin {
  int x = 0, y = 0;
  bool placed = true;
  int width = 0, height = 0;
};

// Byte offsets of the channels within a 4-byte pixel.
struct PixelLayout {
  int red = 2, green = 1, blue = 0;
};

// One frame as a stream hands it over; rows of 4-byte pixels, `stride` bytes apart.
struct FrameView {
  const std::uint8_t *data = nullptr;
  std::size_t stride = 0;
  int width = 0, height = 0;
  PixelLayout layout;
};

// A frame the store reads in place. Its view, and the memory behind it, stay valid and
// unchanged for as long as the store holds it: until its producer replaces or withdraws it,
// or the store is reset.
class HeldFrame {
public:
  virtual ~HeldFrame() = default;
  virtual FrameView View() const = 0;
};

struct DesktopPoint {
  int x = 0, y = 0;
};

// A pixel of one stream's frame, from its top-left corner.
struct StreamPixel {
  int x = 0, y = 0;
};

class FrameStore {
public:
  // A new set of monitors: frames and pointer are forgotten.
  void Reset(std::vector<MonitorOrigin> monitors);
  // Forgets everything: the samples turn white until a new set of monitors comes.
  void Clear() { Reset({}); }

  // Shows `frame` for this monitor from now on; false (and not held) when there is no such
  // monitor or its view cannot be read.
  bool StoreFrame(std::size_t monitor, std::shared_ptr<const HeldFrame> frame);
  // Stops showing `frame` if this monitor still shows it; once this returns, no read touches
  // its memory.
  void Withdraw(std::size_t monitor, const HeldFrame *frame);
  // The pointer at (x, y) of this monitor's frame.
  void StorePointer(std::size_t monitor, int x, int y);

  // How many writes so far may have changed what a read shows. Taken before reading, it names
  // what the read shows or older: while it stays the same, a read shows the same.
  std::uint64_t Generation() const { return generation_.load(); }
  // Rings after each such write while a reader has armed it; any thread may ring it.
  ChangeBell &Bell() const { return bell_; }

  // Whether any monitor shows a frame.
  bool ShowsAFrame() const;
  // The pointer on the desktop: its monitor's origin plus its stream pixel. None while its
  // monitor shows no frame (a stream renegotiating, unlinked): a position is shown only with
  // samples of its own picture.
  std::optional<DesktopPoint> Pointer() const;
  // Since when the pointer's monitor has shown no frame, if a pointer position came and its
  // monitor shows none now; each gap has its own start.
  std::optional<std::chrono::steady_clock::time_point> PictureAwaitedSince() const;
  bool AwaitsPicture() const { return PictureAwaitedSince().has_value(); }
  // Copies the desktop square at (left, top) into `capture`; pixels that no frame shows keep
  // what the capture held. False when no pixel was copied: always until a pointer position
  // came, since no square is known to be the pointer's. Pixels beside the pointer's monitor
  // come from another monitor only where both pictures are in the desktop's own pixels (scale
  // 1, placed); elsewhere they are off-screen, as at a desktop edge.
  bool Copy(CaptureBuffer &capture, int left, int top) const;

private:
  struct Monitor {
    MonitorOrigin origin;
    std::shared_ptr<const HeldFrame> frame;
    FrameView view; // the frame's, read once
    std::chrono::steady_clock::time_point frameGone; // when it last had none
  };
  struct Pointed {
    std::size_t monitor;
    StreamPixel pixel;
  };
  // With mutex_ held.
  static std::optional<Colour> PixelOf(const Monitor &m, std::int64_t x, std::int64_t y);
  static bool InDesktopPixels(const Monitor &m);
  std::optional<Colour> PixelAt(std::int64_t x, std::int64_t y) const;
  // With mutex_ held, after the write.
  void Count() { generation_.fetch_add(1); }

  mutable std::mutex mutex_;
  std::atomic<std::uint64_t> generation_{0};
  mutable ChangeBell bell_;
  std::vector<Monitor> monitors_;
  std::optional<Pointed> pointer_;
};

// The screen context of one tick over a frame store. The expected square is copied from the
// store under one lock, so the three samples show the same frames.
class StreamContext final : public ScreenContext {
public:
  explicit StreamContext(const FrameStore &store) : store_(store) {}
  std::unique_ptr<CaptureImage> NewCapture(int side) override;
  bool Copy(CaptureImage &image, int left, int top) override;
  void Expect(const Square &square) override;

private:
  const FrameStore &store_;
  Square expected_;
  std::unique_ptr<CaptureBuffer> snapshot_;
  bool snapshotCopied_ = false;
};

} // namespace platform::screencast
