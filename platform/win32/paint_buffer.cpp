#include "platform/win32/paint_buffer.h"

namespace platform::win32 {

BufferedPaint::BufferedPaint(HWND window) : paint_(window) {
  GetClientRect(window, &client_);
  if (!paint_.Dc() || client_.right <= 0 || client_.bottom <= 0)
    return;
  try {
    buffer_ = std::make_unique<BitmapCanvas>(paint_.Dc(), client_.right, client_.bottom);
  } catch (...) {
    // Short of GDI objects: draw straight to the window rather than not at all.
  }
}

HDC BufferedPaint::Dc() const noexcept {
  return buffer_ ? buffer_->Dc() : paint_.Dc();
}

void BufferedPaint::Present() noexcept {
  if (buffer_)
    BitBlt(paint_.Dc(), 0, 0, client_.right, client_.bottom, buffer_->Dc(), 0, 0, SRCCOPY);
}

} // namespace platform::win32
