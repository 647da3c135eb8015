#include "platform/x11/sampling/rest_rule.h"

#include <algorithm>

namespace platform::x11 {

void DamageBox::Add(int x, int y, int width, int height) {
  if (width <= 0 || height <= 0)
    return;
  const Box added{x, y, static_cast<long>(x) + width, static_cast<long>(y) + height};
  if (!box_) {
    box_ = added;
    return;
  }
  box_->left = std::min(box_->left, added.left);
  box_->top = std::min(box_->top, added.top);
  box_->right = std::max(box_->right, added.right);
  box_->bottom = std::max(box_->bottom, added.bottom);
}

bool DamageBox::Touches(const Square &square) const {
  if (!box_ || square.side <= 0)
    return false;
  const long right = static_cast<long>(square.left) + square.side;
  const long bottom = static_cast<long>(square.top) + square.side;
  return square.left < box_->right && box_->left < right && square.top < box_->bottom &&
         box_->top < bottom;
}

NextTick RestRule::AfterTick(bool looked, bool changed, bool trusted, Millis now) {
  if (!looked) {
    // Locked: nothing it shows can change until a key or a click. Still time starts afresh.
    stillSince_.reset();
    resting_ = false;
    return NextTick::OnEvent;
  }
  if (!trusted || changed || !stillSince_) {
    stillSince_ = now;
    resting_ = false;
    return NextTick::OnGrid;
  }
  if (resting_ || now - *stillSince_ >= kStillPeriod) {
    resting_ = true;
    return NextTick::AfterRest;
  }
  return NextTick::OnGrid;
}

void RestRule::Woken(Millis now) {
  stillSince_ = now;
  resting_ = false;
}

} // namespace platform::x11
