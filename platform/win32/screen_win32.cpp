#include "platform/win32/screen_win32.h"

#include <stdexcept>

namespace platform::win32 {

ScreenCapture::ScreenCapture(HDC screen, int side) : side_(side), dc_(screen) {
  if (!dc_)
    ThrowLastError();
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = side;
  info.bmiHeader.biHeight = -side; // top-down: row 0 first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void *bits = nullptr;
  bitmap_ = Bitmap(CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap_ || !bits)
    ThrowLastError();
  bits_ = static_cast<const std::uint32_t *>(bits);
  selection_ = ObjectSelection(dc_.Get(), bitmap_.Get());
  if (!selection_)
    ThrowLastError();
  PatBlt(dc_.Get(), 0, 0, side, side, WHITENESS);
  GdiFlush();
}

Colour ScreenCapture::Pixel(int column, int row) const {
  if (column < 0 || row < 0 || column >= side_ || row >= side_)
    return CLR_INVALID;
  const std::uint32_t rgb = bits_[static_cast<std::size_t>(row) * side_ + column];
  // 0x00RRGGBB in the DIB, 0x00BBGGRR as a colour value.
  return Rgb(rgb >> 16, rgb >> 8, rgb);
}

DesktopContext::DesktopContext() : DesktopContext(GetWindowDC(GetDesktopWindow())) {}

// Without a context the tick still runs: the copies fail and the captures stay white.
DesktopContext::DesktopContext(HDC desktop) : dc_(desktop, nullptr) {}

std::unique_ptr<CaptureImage> DesktopContext::NewCapture(int side) {
  if (side <= 0)
    throw std::invalid_argument("capture side must be positive");
  return std::make_unique<ScreenCapture>(dc_.Get(), side);
}

bool DesktopContext::Copy(CaptureImage &image, int left, int top) {
  auto *capture = dynamic_cast<ScreenCapture *>(&image);
  if (!capture)
    return false; // not one of ours: nothing to copy into
  const bool copied = BitBlt(capture->Dc(), 0, 0, capture->Side(), capture->Side(), dc_.Get(), left,
                             top, SRCCOPY) != FALSE;
  GdiFlush(); // the pixels are read from memory next, past GDI's batching
  return copied;
}

} // namespace platform::win32
