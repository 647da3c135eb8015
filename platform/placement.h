#pragma once
// Where a window goes beside the one it belongs to: a rule both back ends follow, so the two
// builds place it alike. Pure, in desktop pixels, on outer frames.
namespace platform {

struct Frame {
  int left = 0, top = 0, right = 0, bottom = 0; // right and bottom exclusive
};

struct Corner {
  int x = 0, y = 0;
};

// The top-left corner for a frame of `width` x `height` beside `anchor` within `area`: to its
// right, top edges level; else to its left; else below it, left edges level; else above it;
// the first of them that, held inside `area`, covers nothing of the anchor. Where each covers
// some, the one that covers least. Held inside `area` means its top-left corner first, where
// the frame is larger than the area.
Corner PlaceBeside(const Frame &anchor, int width, int height, const Frame &area);

} // namespace platform
