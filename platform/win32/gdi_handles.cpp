#include "platform/win32/gdi_handles.h"

namespace platform::win32 {

BitmapCanvas::BitmapCanvas(HDC compatibleWith, int width, int height)
    : dc_(compatibleWith), width_(width), height_(height) {
  if (!dc_)
    ThrowLastError();
  // Compatible with the source DC, not with the memory DC, which starts with a 1x1 mono bitmap.
  bitmap_ = Bitmap(CreateCompatibleBitmap(compatibleWith, width, height));
  if (!bitmap_)
    ThrowLastError();
  selection_ = ObjectSelection(dc_.Get(), bitmap_.Get());
  if (!selection_)
    ThrowLastError();
}

} // namespace platform::win32
