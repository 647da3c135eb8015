#include "platform/screencast/frame_store.h"

#include <algorithm>
#include <cstring>

namespace platform::screencast {

void FrameStore::Reset(std::vector<MonitorOrigin> monitors) {
  std::lock_guard lock(mutex_);
  monitors_.clear();
  for (const MonitorOrigin &origin : monitors)
    monitors_.push_back(Monitor{origin, 0, 0, {}, {}});
  pointer_.reset();
}

void FrameStore::StoreFrame(std::size_t monitor, const FrameView &frame) {
  const std::size_t rowBytes = static_cast<std::size_t>(std::max(frame.width, 0)) * 4;
  if (!frame.data || frame.width <= 0 || frame.height <= 0 || frame.stride < rowBytes)
    return;
  std::lock_guard lock(mutex_);
  if (monitor >= monitors_.size())
    return;
  Monitor &m = monitors_[monitor];
  // The buffer is reused from frame to frame: no allocation while the size stays.
  m.pixels.resize(rowBytes * static_cast<std::size_t>(frame.height));
  for (int row = 0; row < frame.height; ++row)
    std::memcpy(m.pixels.data() + rowBytes * row, frame.data + frame.stride * row, rowBytes);
  m.width = frame.width;
  m.height = frame.height;
  m.layout = frame.layout;
}

void FrameStore::StorePointer(std::size_t monitor, int x, int y) {
  std::lock_guard lock(mutex_);
  if (monitor >= monitors_.size())
    return;
  const MonitorOrigin &origin = monitors_[monitor].origin;
  pointer_ = DesktopPoint{origin.x + x, origin.y + y};
}

std::optional<DesktopPoint> FrameStore::Pointer() const {
  std::lock_guard lock(mutex_);
  return pointer_;
}

std::optional<Colour> FrameStore::PixelAt(std::int64_t x, std::int64_t y) const {
  for (const Monitor &m : monitors_) {
    const std::int64_t column = x - m.origin.x, row = y - m.origin.y;
    if (column < 0 || row < 0 || column >= m.width || row >= m.height)
      continue;
    const std::uint8_t *pixel = m.pixels.data() + (row * m.width + column) * 4;
    return Rgb(pixel[m.layout.red], pixel[m.layout.green], pixel[m.layout.blue]);
  }
  return std::nullopt;
}

bool FrameStore::Copy(CaptureBuffer &capture, int left, int top) const {
  std::lock_guard lock(mutex_);
  bool copied = false;
  for (int row = 0; row < capture.Side(); ++row)
    for (int column = 0; column < capture.Side(); ++column)
      if (const auto colour = PixelAt(std::int64_t{left} + column, std::int64_t{top} + row)) {
        capture.Set(column, row, *colour);
        copied = true;
      }
  return copied;
}

std::unique_ptr<CaptureImage> StreamContext::NewCapture(int side) {
  return std::make_unique<CaptureBuffer>(side);
}

void StreamContext::Expect(const Square &square) {
  expected_ = square;
  snapshot_.reset();
}

bool StreamContext::Copy(CaptureImage &image, int left, int top) {
  auto *capture = dynamic_cast<CaptureBuffer *>(&image);
  if (!capture)
    return false;
  if (!SquareWithin(left, top, capture->Side(), expected_))
    return store_.Copy(*capture, left, top);
  if (!snapshot_) {
    snapshot_ = std::make_unique<CaptureBuffer>(expected_.side);
    snapshotCopied_ = store_.Copy(*snapshot_, expected_.left, expected_.top);
  }
  if (!snapshotCopied_)
    return false;
  // The snapshot is white where no frame showed the desktop, as a copy of its own would be.
  for (int row = 0; row < capture->Side(); ++row)
    for (int column = 0; column < capture->Side(); ++column)
      capture->Set(column, row,
                   snapshot_->Pixel(left - expected_.left + column, top - expected_.top + row));
  return true;
}

} // namespace platform::screencast
