#pragma once
// The desktop's device context and in-memory captures taken from it.
#include <cstdint>

#include "platform/screen.h"
#include "platform/win32/gdi_handles.h"

namespace platform::win32 {

// A capture held in a 32-bit DIB section: its pixels are read straight from memory. Asking GDI
// for each pixel (GetPixel) gives the same values but costs a system call apiece, which under
// Wine made up most of a tick.
class ScreenCapture final : public CaptureImage {
public:
  ScreenCapture(HDC screen, int side); // white in every pixel
  Colour Pixel(int column, int row) const override;
  HDC Dc() const noexcept { return dc_.Get(); }
  int Side() const noexcept { return side_; }

private:
  int side_;
  MemoryDC dc_;
  Bitmap bitmap_;
  ObjectSelection selection_;
  const std::uint32_t *bits_ = nullptr; // top-down rows of 0x00RRGGBB, owned by bitmap_
};

class DesktopContext final : public ScreenContext {
public:
  DesktopContext();
  // Takes `desktop` (from GetWindowDC of the desktop window, perhaps null) to release it.
  explicit DesktopContext(HDC desktop);
  std::unique_ptr<CaptureImage> NewCapture(int side) override;
  bool Copy(CaptureImage &image, int left, int top) override;

private:
  WindowDC dc_;
};

} // namespace platform::win32
