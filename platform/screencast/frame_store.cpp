/*
 * Keeps the frame and pointer last reported for the monitors and turns desktop coordinates into
 * pixels of those frames. A write changes the state and counts a generation under the lock, then
 * rings the bell once the lock is free. A read of a square holds that same lock throughout, so a
 * frame cannot be withdrawn in the middle of a copy. StreamContext sits on top: after Expect names
 * a square, the first Copy inside it takes a snapshot from the store, and later ones are cut from
 * that snapshot.
 */
#include "platform/screencast/frame_store.h"

#include <algorithm>
#include <utility>

namespace platform::screencast {

namespace {

// The product is taken in size_t, not int. A width of 1920 needs a stride of at least 7680; a
// larger one means padded rows.
bool Readable(const FrameView &frame) {
  return frame.data && frame.width > 0 && frame.height > 0 &&
         frame.stride >= static_cast<std::size_t>(frame.width) * 4;
}

} // namespace

void FrameStore::Reset(std::vector<MonitorOrigin> monitors) {
  std::vector<Monitor> fresh;
  const auto now = std::chrono::steady_clock::now();
  for (const MonitorOrigin &origin : monitors)
    fresh.push_back(Monitor{origin, nullptr, {}, now});
  {
    std::lock_guard lock(mutex_);
    // The old frames go when `fresh` does, after the lock: their release may take time.
    monitors_.swap(fresh);
    // The position must go together with the old monitors: its index was checked against their
    // count, and the readers use it unchecked.
    pointer_.reset();
    Count();
  }
  bell_.Ring();
}

bool FrameStore::StoreFrame(std::size_t monitor, std::shared_ptr<const HeldFrame> frame) {
  if (!frame)
    return false;
  const FrameView view = frame->View();
  if (!Readable(view))
    return false;
  {
    std::lock_guard lock(mutex_);
    if (monitor >= monitors_.size())
      return false;
    Monitor &m = monitors_[monitor];
    // The replaced frame is released with `frame`, after the lock.
    m.frame.swap(frame);
    // Frame and view change under one lock, since PixelOf reads through the view alone while the
    // frame keeps its memory alive.
    m.view = view;
    Count();
  }
  bell_.Ring();
  return true;
}

void FrameStore::Withdraw(std::size_t monitor, const HeldFrame *frame) {
  std::shared_ptr<const HeldFrame> withdrawn;
  {
    std::lock_guard lock(mutex_);
    // Comparing the address makes a late withdrawal harmless: if a newer frame has taken the
    // place, it stays.
    if (monitor >= monitors_.size() || monitors_[monitor].frame.get() != frame)
      return;
    withdrawn.swap(monitors_[monitor].frame);
    // PixelOf and InDesktopPixels test the view's data, not the frame, so a view left behind would
    // still be read.
    monitors_[monitor].view = {};
    monitors_[monitor].frameGone = std::chrono::steady_clock::now();
    Count();
  }
  bell_.Ring();
}

void FrameStore::StorePointer(std::size_t monitor, int x, int y) {
  {
    std::lock_guard lock(mutex_);
    // Each frame comes with the pointer: one that did not move is no news.
    if (monitor >= monitors_.size() || (pointer_ && pointer_->monitor == monitor &&
                                        pointer_->pixel.x == x && pointer_->pixel.y == y))
      return;
    pointer_ = Pointed{monitor, StreamPixel{x, y}};
    Count();
  }
  bell_.Ring();
}

bool FrameStore::ShowsAFrame() const {
  std::lock_guard lock(mutex_);
  return std::any_of(monitors_.begin(), monitors_.end(),
                     [](const Monitor &m) { return m.frame != nullptr; });
}

std::optional<DesktopPoint> FrameStore::Pointer() const {
  std::lock_guard lock(mutex_);
  if (!pointer_ || !monitors_[pointer_->monitor].frame)
    return std::nullopt;
  const MonitorOrigin &origin = monitors_[pointer_->monitor].origin;
  return DesktopPoint{origin.x + pointer_->pixel.x, origin.y + pointer_->pixel.y};
}

std::optional<std::chrono::steady_clock::time_point> FrameStore::PictureAwaitedSince() const {
  std::lock_guard lock(mutex_);
  if (!pointer_ || monitors_[pointer_->monitor].frame)
    return std::nullopt;
  // Set by Reset or by the last Withdraw; StoreFrame leaves it alone, so it means something only
  // while there is no frame.
  return monitors_[pointer_->monitor].frameGone;
}

// With the origin at (1920, 0), desktop pixel (1925, 2) is column 5, row 2: the byte offset is 2 *
// stride + 20. The 64-bit coordinates keep the subtraction from overflowing near the limits of
// int.
std::optional<Colour> FrameStore::PixelOf(const Monitor &m, std::int64_t x, std::int64_t y) {
  const FrameView &f = m.view;
  const std::int64_t column = x - m.origin.x, row = y - m.origin.y;
  if (!f.data || column < 0 || row < 0 || column >= f.width || row >= f.height)
    return std::nullopt;
  const std::uint8_t *pixel =
      f.data + static_cast<std::size_t>(row) * f.stride + static_cast<std::size_t>(column) * 4;
  return Rgb(pixel[f.layout.red], pixel[f.layout.green], pixel[f.layout.blue]);
}

bool FrameStore::InDesktopPixels(const Monitor &m) {
  return m.origin.placed && m.view.data && m.origin.width == m.view.width &&
         m.origin.height == m.view.height;
}

std::optional<Colour> FrameStore::PixelAt(std::int64_t x, std::int64_t y) const {
  if (!pointer_)
    return std::nullopt;
  // The pointer's monitor first: where monitors overlap, it is the one the pointer is on.
  const Monitor &pointed = monitors_[pointer_->monitor];
  if (const auto colour = PixelOf(pointed, x, y))
    return colour;
  // Origins are logical, offsets within a picture physical: at another scale the same numbers
  // name a pixel somewhere else on that monitor.
  if (!InDesktopPixels(pointed))
    return std::nullopt;
  for (const Monitor &m : monitors_)
    if (InDesktopPixels(m))
      if (const auto colour = PixelOf(m, x, y))
        return colour;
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

// Dropping the snapshot makes the next Copy inside the square read the store afresh, even when the
// square is the same as before.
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
    // The result is kept with the snapshot, so a failed copy is not tried again before the next
    // Expect, even if a frame arrives meanwhile.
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
