#include "share_dialog.h"

#include <chrono>
#include <thread>

namespace {

constexpr Rgb kFace = MakeRgb(250, 250, 250);
constexpr Rgb kUnchosenRow = MakeRgb(255, 255, 255);
constexpr Rgb kShare = MakeRgb(53, 132, 228);
constexpr int kMinFacePixels = 20000; // the dialog is about 520 x 300

struct Area {
  long count = 0, sumX = 0, sumY = 0;
  void Add(int x, int y) { ++count, sumX += x, sumY += y; }
  Point Centre() const { return {static_cast<int>(sumX / count), static_cast<int>(sumY / count)}; }
};

bool Gone(ScreenGrabber &screen, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (!FindShareDialog(screen.Fresh()))
      return true;
  }
  return false;
}

} // namespace

std::optional<ShareDialog> FindShareDialog(const Frame &frame) {
  ShareDialog d;
  d.left = frame.width, d.top = frame.height, d.right = -1, d.bottom = -1;
  long face = 0;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x)
      if (frame.At(x, y) == kFace) {
        ++face;
        d.left = std::min(d.left, x), d.right = std::max(d.right, x);
        d.top = std::min(d.top, y), d.bottom = std::max(d.bottom, y);
      }
  if (face < kMinFacePixels)
    return std::nullopt;
  Area share, row;
  for (int y = d.top; y <= d.bottom; ++y)
    for (int x = d.left; x <= d.right; ++x) {
      const Rgb c = frame.At(x, y);
      if (c == kShare)
        share.Add(x, y);
      else if (c == kUnchosenRow)
        row.Add(x, y);
    }
  // Small areas of these colours are a check mark or a focus ring, not a button or a row.
  if (share.count > 500)
    d.share = share.Centre();
  if (row.count > 2000)
    d.unchosenRow = row.Centre();
  return d;
}

bool AnswerShareDialog(RemoteDesktop &input, ScreenGrabber &screen, bool share, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  std::optional<ShareDialog> d;
  while (!(d = FindShareDialog(screen.Fresh()))) {
    if (std::chrono::steady_clock::now() >= end)
      return false;
  }
  if (!share) {
    // A click on its empty lower part first, in case another window kept the focus.
    input.Click((d->left + d->right) / 2, d->bottom - 10);
    input.Type("Escape");
    return Gone(screen, 10);
  }
  for (int attempt = 0; attempt < 3 && !d->share; ++attempt) {
    if (d->unchosenRow)
      input.Click(d->unchosenRow->x, d->unchosenRow->y);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    d = FindShareDialog(screen.Fresh());
    if (!d)
      return false;
  }
  if (!d->share)
    return false;
  input.Click(d->share->x, d->share->y);
  return Gone(screen, 10);
}
