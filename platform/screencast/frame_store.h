#pragma once
// What the screen-cast streams showed last: one frame per monitor and where the pointer was.
// The streams' thread writes it, the ticks read it; one lock keeps every read whole.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/capture_buffer.h"
#include "platform/screen.h"

namespace platform::screencast {

// Where a monitor's top-left corner lies on the desktop.
struct MonitorOrigin {
  int x = 0, y = 0;
  bool placed = true;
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

struct DesktopPoint {
  int x = 0, y = 0;
};

class FrameStore {
public:
  // A new set of monitors: frames and pointer are forgotten.
  void Reset(std::vector<MonitorOrigin> monitors);
  // Forgets everything: the samples turn white until a new set of monitors comes.
  void Clear() { Reset({}); }

  void StoreFrame(std::size_t monitor, const FrameView &frame);
  // The pointer at (x, y) of this monitor's frame.
  void StorePointer(std::size_t monitor, int x, int y);

  std::optional<DesktopPoint> Pointer() const;
  // Copies the desktop square at (left, top) into `capture`; pixels that no frame shows keep
  // what the capture held. False when no pixel was copied.
  bool Copy(CaptureBuffer &capture, int left, int top) const;

private:
  struct Monitor {
    MonitorOrigin origin;
    int width = 0, height = 0;
    PixelLayout layout;
    std::vector<std::uint8_t> pixels; // rows of width * 4 bytes
  };
  std::optional<Colour> PixelAt(std::int64_t x, std::int64_t y) const; // with mutex_ held

  mutable std::mutex mutex_;
  std::vector<Monitor> monitors_;
  std::optional<DesktopPoint> pointer_;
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
