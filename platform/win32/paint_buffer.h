#pragma once
// WM_PAINT through an off-screen bitmap, so a control repainted ten times a second does not
// flicker between its fill and its text.
#include <memory>

#include "platform/win32/gdi_handles.h"

namespace platform::win32 {

class BufferedPaint {
public:
  explicit BufferedPaint(HWND window);
  BufferedPaint(const BufferedPaint &) = delete;
  BufferedPaint &operator=(const BufferedPaint &) = delete;

  // Where to draw: the buffer, or the window itself when no buffer could be had.
  HDC Dc() const noexcept;
  const RECT &Client() const noexcept { return client_; }
  // Copies the buffer to the window.
  void Present() noexcept;

private:
  PaintSession paint_;
  RECT client_{};
  std::unique_ptr<BitmapCanvas> buffer_;
};

} // namespace platform::win32
