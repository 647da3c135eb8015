#include "share_dialog.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

// The face's grey differs by a hair between libadwaita versions: 1.2 (GNOME 43) and 1.7 (48).
constexpr Rgb kFaces[] = {MakeRgb(250, 250, 250), MakeRgb(250, 250, 251)};
constexpr Rgb kUnchosenRow = MakeRgb(255, 255, 255);
constexpr Rgb kShare = MakeRgb(53, 132, 228);
constexpr int kMinFacePixels = 20000; // the dialog is about 520 x 300
constexpr int kWidth = 520;           // at scale 1; twice that on a monitor at scale 2
constexpr int kMinLine = 100;
// At scale 1; the dialog's scale times that (squared for an area) on a scaled monitor, where
// the check box alone grows to over 1000 pixels.
constexpr int kHeaderBar = 80;             // at least its height
constexpr long kMinButton = 500;           // pixels: more than a check box
constexpr std::chrono::seconds kRedraw{5}; // longer than the dialog takes to show a choice

struct Area {
  long count = 0, sumX = 0, sumY = 0;
  void Add(int x, int y) { ++count, sumX += x, sumY += y; }
  Point Centre() const { return {static_cast<int>(sumX / count), static_cast<int>(sumY / count)}; }
};

// The centre of the largest 4-connected area of `colour` in the box that fills at least half of
// its bounding box (a button, not a ring) and is no check mark.
std::optional<Point> SolidBlob(const Frame &frame, Rgb colour, long minCount, int left, int top,
                               int right, int bottom) {
  const int w = right - left + 1, h = bottom - top + 1;
  std::vector<char> seen(static_cast<std::size_t>(w) * h);
  std::optional<Point> best;
  long bestCount = minCount - 1;
  std::vector<Point> stack;
  for (int y0 = top; y0 <= bottom; ++y0)
    for (int x0 = left; x0 <= right; ++x0) {
      if (seen[(y0 - top) * w + (x0 - left)] || frame.At(x0, y0) != colour)
        continue;
      Area area;
      int minX = x0, maxX = x0, minY = y0, maxY = y0;
      seen[(y0 - top) * w + (x0 - left)] = 1;
      stack.assign(1, Point{x0, y0});
      while (!stack.empty()) {
        const Point p = stack.back();
        stack.pop_back();
        area.Add(p.x, p.y);
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        for (const Point n :
             {Point{p.x - 1, p.y}, Point{p.x + 1, p.y}, Point{p.x, p.y - 1}, Point{p.x, p.y + 1}}) {
          if (n.x < left || n.x > right || n.y < top || n.y > bottom)
            continue;
          char &s = seen[(n.y - top) * w + (n.x - left)];
          if (!s && frame.At(n.x, n.y) == colour)
            s = 1, stack.push_back(n);
        }
      }
      const long box = static_cast<long>(maxX - minX + 1) * (maxY - minY + 1);
      if (area.count > bestCount && area.count * 2 >= box)
        bestCount = area.count, best = area.Centre();
    }
  return best;
}

bool IsFace(Rgb c) {
  return std::find(std::begin(kFaces), std::end(kFaces), c) != std::end(kFaces);
}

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
      if (IsFace(frame.At(x, y)))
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
  // The header bar above the face holds Share.
  const double scale = std::max(1.0, static_cast<double>(d.right - d.left + 1) / kWidth);
  const int top = std::max(0, d.top - static_cast<int>(kHeaderBar * scale));
  Area row;
  for (int y = top; y <= d.bottom; ++y)
    for (int x = d.left; x <= d.right; ++x)
      if (frame.At(x, y) == kUnchosenRow)
        row.Add(x, y);
  // The check box and a chosen monitor's ring share Share's blue: the button is the solid one.
  d.share = SolidBlob(frame, kShare, static_cast<long>(kMinButton * scale * scale), d.left, top,
                      d.right, d.bottom);
  // A small white area is a focus ring or a check mark, not a row.
  if (row.count > 2000)
    d.unchosenRow = row.Centre();
  return d;
}

bool AnswerShareDialog(RemoteDesktop &input, ScreenGrabber &screen, bool share,
                       std::string &failure, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  const auto late = [&] { return std::chrono::steady_clock::now() >= end; };
  const auto fail = [&](std::string why) {
    failure = std::move(why);
    return false;
  };
  // mutter may animate a window as it opens: wait until two frames show it in one place, and,
  // to share, drawn far enough to offer a row or the button (its face comes first).
  std::optional<ShareDialog> d, before;
  bool seen = false;
  const auto ready = [&] {
    return d && before && d->left == before->left && d->top == before->top &&
           d->right == before->right && d->bottom == before->bottom &&
           (!share || d->share || d->unchosenRow);
  };
  for (d = FindShareDialog(screen.Fresh()); !ready(); d = FindShareDialog(screen.Fresh())) {
    seen = seen || d;
    if (late())
      return fail(seen ? "the dialog showed but never offered Share or a monitor to choose"
                       : "no dialog showed");
    before = d;
  }
  if (!share) {
    // A click on its empty lower part first, in case another window kept the focus.
    input.Click((d->left + d->right) / 2, d->bottom - 10);
    input.Type("Escape");
    return Gone(screen, 10) || fail("the dialog stayed after Escape");
  }
  if (!d->share) {
    // A row toggles, and the dialog may take a while to redraw, missing from a frame or two
    // meanwhile: the row is clicked again only when it still shows unchosen (white, with the
    // pointer moved off it) well after the click. A press on a dialog that has just opened can
    // go unseen (seen at scale 2: the row hovered, not chosen).
    if (!d->unchosenRow)
      return fail("the dialog offered neither Share nor a monitor to choose");
    const Point off{(d->left + d->right) / 2, d->bottom - 10}; // its empty lower part
    auto clicked = std::chrono::steady_clock::time_point{};
    while (!d || !d->share) {
      if (late())
        return fail("Share could not be pressed after choosing the monitor");
      if (d && d->unchosenRow && std::chrono::steady_clock::now() - clicked > kRedraw) {
        input.MovePointer(d->unchosenRow->x - 8, d->unchosenRow->y); // arrive by moving
        input.Click(d->unchosenRow->x, d->unchosenRow->y);
        input.MovePointer(off.x, off.y);
        clicked = std::chrono::steady_clock::now();
      }
      d = FindShareDialog(screen.Fresh());
    }
  }
  // GNOME 48's dialog sometimes lets the first press pass unseen although it is drawn and still:
  // press again while it stays. A press that was taken ends the dialog, so none lands twice.
  // Under the pointer the button shows its hover shade, not Share's blue: look with it moved off.
  for (int attempt = 0; attempt < 4; ++attempt) {
    const Point off{(d->left + d->right) / 2, d->bottom - 10}; // the dialog's empty lower part
    input.MovePointer(d->share->x - 8, d->share->y);           // arrive by moving, as a hand does
    input.Click(d->share->x, d->share->y);
    if (Gone(screen, 3))
      return true;
    input.MovePointer(off.x, off.y);
    while (!(d = FindShareDialog(screen.Fresh())) || !d->share)
      if (late())
        return fail("Share was pressed but the dialog stayed");
  }
  return fail("Share was pressed four times but the dialog stayed");
}
