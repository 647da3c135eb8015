#pragma once
// The desktop's device context and in-memory captures taken from it.
#include "platform/screen.h"
#include "platform/win32/gdi_handles.h"

namespace platform::win32 {

class ScreenCapture final : public CaptureImage {
public:
  ScreenCapture(HDC screen, int side); // white in every pixel
  Colour Pixel(int column, int row) const override;
  HDC Dc() const noexcept { return canvas_.Dc(); }
  int Side() const noexcept { return canvas_.Width(); }

private:
  BitmapCanvas canvas_;
};

class DesktopContext final : public ScreenContext {
public:
  DesktopContext(); // throws EOSError when the desktop DC cannot be had
  std::unique_ptr<CaptureImage> NewCapture(int side) override;
  bool Copy(CaptureImage &image, int left, int top) override;

private:
  WindowDC dc_;
};

} // namespace platform::win32
