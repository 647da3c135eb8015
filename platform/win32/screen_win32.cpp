#include "platform/win32/screen_win32.h"

#include <stdexcept>

namespace platform::win32 {

ScreenCapture::ScreenCapture(HDC screen, int side) : canvas_(screen, side, side) {
  PatBlt(canvas_.Dc(), 0, 0, side, side, WHITENESS);
}

Colour ScreenCapture::Pixel(int column, int row) const {
  return GetPixel(canvas_.Dc(), column, row);
}

DesktopContext::DesktopContext() : dc_(GetWindowDC(GetDesktopWindow()), nullptr) {
  if (!dc_)
    ThrowLastError();
}

std::unique_ptr<CaptureImage> DesktopContext::NewCapture(int side) {
  if (side <= 0)
    throw std::invalid_argument("capture side must be positive");
  return std::make_unique<ScreenCapture>(dc_.Get(), side);
}

bool DesktopContext::Copy(CaptureImage &image, int left, int top) {
  auto *capture = dynamic_cast<ScreenCapture *>(&image);
  if (!capture)
    return false; // not one of ours: nothing to copy into
  return BitBlt(capture->Dc(), 0, 0, capture->Side(), capture->Side(), dc_.Get(), left, top,
                SRCCOPY) != FALSE;
}

} // namespace platform::win32
