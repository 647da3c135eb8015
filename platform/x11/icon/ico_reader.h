#pragma once
// Reads the program's .ico file: its directory, and the 32-bit bitmaps in it as straight
// (not premultiplied) ARGB pixels. PNG-compressed entries are listed but not decoded.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform::x11 {

struct IcoEntry {
  int width = 0, height = 0;
  std::size_t offset = 0, size = 0; // of the image data in the file
  bool png = false;
};

struct IconImage {
  int width = 0, height = 0;
  std::vector<std::uint32_t> argb; // 0xAARRGGBB, rows top first
};

// The entries whose data lies inside the file; none when the header is not an icon's.
std::vector<IcoEntry> ReadIcoDirectory(std::span<const unsigned char> file);

// Every entry that is an uncompressed 32-bit bitmap, largest first.
std::vector<IconImage> ReadIcoImages(std::span<const unsigned char> file);

} // namespace platform::x11
