#include "share_dialog.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

constexpr Rgb kFace = MakeRgb(250, 250, 250);
constexpr Rgb kUnchosenRow = MakeRgb(255, 255, 255);
constexpr Rgb kShare = MakeRgb(53, 132, 228);
constexpr int kMinFacePixels = 20000; // the dialog is about 520 x 300
constexpr int kMinLine = 100;
constexpr int kHeaderBar = 80; // at least its height

struct Area {
  long count = 0, sumX = 0, sumY = 0;
  void Add(int x, int y) { ++count, sumX += x, sumY += y; }
  Point Centre() const { return {static_cast<int>(sumX / count), static_cast<int>(sumY / count)}; }
};

// Two looks in a row without it: a frame caught while the dialog redraws is not its end.
bool Gone(ScreenGrabber &screen, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int without = 0;
  while (std::chrono::steady_clock::now() < end) {
    without = FindShareDialog(screen.Fresh()) ? 0 : without + 1;
    if (without == 2)
      return true;
  }
  return false;
}

} // namespace

std::optional<ShareDialog> FindShareDialog(const Frame &frame) {
  // Where the face fills whole columns and rows: other windows (the program's frame, its
  // anti-aliased text) have a few pixels of this grey too, but not hundreds in a line.
  std::vector<int> columns(frame.width), rows(frame.height);
  long face = 0;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x)
      if (frame.At(x, y) == kFace)
        ++columns[x], ++rows[y], ++face;
  if (face < kMinFacePixels)
    return std::nullopt;
  ShareDialog d;
  d.left = frame.width, d.top = frame.height, d.right = -1, d.bottom = -1;
  for (int x = 0; x < frame.width; ++x)
    if (columns[x] >= kMinLine)
      d.left = std::min(d.left, x), d.right = std::max(d.right, x);
  for (int y = 0; y < frame.height; ++y)
    if (rows[y] >= kMinLine)
      d.top = std::min(d.top, y), d.bottom = std::max(d.bottom, y);
  if (d.right < 0 || d.bottom < 0)
    return std::nullopt;
  Area share, row;
  // The header bar above the face holds Share.
  for (int y = std::max(0, d.top - kHeaderBar); y <= d.bottom; ++y)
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
  const auto late = [&] { return std::chrono::steady_clock::now() >= end; };
  // mutter may animate a window as it opens: wait until two frames show it in one place, and,
  // to share, drawn far enough to offer a row or the button (its face comes first).
  std::optional<ShareDialog> d, before;
  const auto ready = [&] {
    return d && before && d->left == before->left && d->top == before->top &&
           d->right == before->right && d->bottom == before->bottom &&
           (!share || d->share || d->unchosenRow);
  };
  for (d = FindShareDialog(screen.Fresh()); !ready(); d = FindShareDialog(screen.Fresh())) {
    if (late())
      return false;
    before = d;
  }
  if (!share) {
    // A click on its empty lower part first, in case another window kept the focus.
    input.Click((d->left + d->right) / 2, d->bottom - 10);
    input.Type("Escape");
    return Gone(screen, 10);
  }
  if (!d->share) {
    // One click only: a row toggles, and the dialog may take a while to redraw, missing from
    // a frame or two meanwhile.
    input.Click(d->unchosenRow->x, d->unchosenRow->y);
    while (!(d = FindShareDialog(screen.Fresh())) || !d->share)
      if (late())
        return false;
  }
  input.Click(d->share->x, d->share->y);
  return Gone(screen, 10);
}
