// Keyboard aim and copy: a hand on a mouse cannot hold a 1-pixel line, and some users have no
// mouse at all.
#include "window/fswatchet.h"

using namespace platform;

void TForm_mSwatch::OnCommandKey(const KeyStroke &stroke) {
  if (stroke.control) {
    // Ctrl+C is the copy key users try first; the 1x1 text is the exact pixel. Ctrl+1..3 follow
    // the panels left to right.
    switch (stroke.key) {
    case Key::C:
    case Key::Digit1:
      return Click(*Panel1x1);
    case Key::Digit2:
      return Click(*Panel5x5);
    case Key::Digit3:
      return Click(*Panel20x20);
    default:
      return;
    }
  }
  if (stroke.key == Key::F2)
    return ToggleDetails();
  // The next tick reads the pointer and shows the new place; while locked the pointer still
  // moves and the values stay.
  const int step = stroke.shift ? 10 : 1;
  switch (stroke.key) {
  case Key::Left:
    (void)GetBackend().MovePointerBy(-step, 0);
    break;
  case Key::Right:
    (void)GetBackend().MovePointerBy(step, 0);
    break;
  case Key::Up:
    (void)GetBackend().MovePointerBy(0, -step);
    break;
  case Key::Down:
    (void)GetBackend().MovePointerBy(0, step);
    break;
  default:
    break;
  }
}
