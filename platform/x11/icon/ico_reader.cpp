/*
 * Parses an icon file held in memory. ReadIcoDirectory checks the header and keeps the entries
 * whose data lies within the file, so ReadIcoImages can cut out each one by offset and size and
 * pass it to DecodeBitmap. An entry that cannot be decoded is left out without failing the others.
 */
#include "platform/x11/icon/ico_reader.h"

#include <algorithm>

namespace platform::x11 {

namespace {

// Little-endian read without a bounds check; callers make sure that at + 1 lies inside the span.
std::uint32_t Le16(std::span<const unsigned char> b, std::size_t at) {
  return b[at] | b[at + 1] << 8;
}

std::uint32_t Le32(std::span<const unsigned char> b, std::size_t at) {
  // The top byte is widened to unsigned before its shift, since a promoted int shifted by 24 could
  // run into the sign bit.
  return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16) |
         static_cast<std::uint32_t>(b[at + 3]) << 24;
}

constexpr std::size_t kHeaderSize = 6, kEntrySize = 16, kInfoHeaderSize = 40;
constexpr unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The output image is touched only after all checks have passed.
bool DecodeBitmap(std::span<const unsigned char> data, IconImage &image) {
  if (data.size() < kInfoHeaderSize || Le32(data, 0) < kInfoHeaderSize)
    return false;
  const auto width = static_cast<std::int32_t>(Le32(data, 4));
  const auto doubledHeight = static_cast<std::int32_t>(Le32(data, 8)); // colour + mask
  const std::uint32_t bitCount = Le16(data, 14), compression = Le32(data, 16);
  // The limits also bound the buffers: at most 1024 x 1024 pixels, or 4 MiB of colour data.
  if (width <= 0 || width > 1024 || doubledHeight <= 0 || doubledHeight > 2048 || bitCount != 32 ||
      compression != 0)
    return false;
  // The stored height covers the colour rows and the mask rows, so 64 means an image 32 pixels
  // high.
  const int height = doubledHeight / 2;
  const std::size_t pixelBytes = static_cast<std::size_t>(width) * height * 4;
  // The mask has one bit per pixel, with rows padded to 4 bytes: width 48 gives 79 / 32 = 2 words,
  // so 8 bytes.
  const std::size_t maskStride = (static_cast<std::size_t>(width) + 31) / 32 * 4;
  const std::size_t start = Le32(data, 0);
  // Subtracting only after the first test keeps the unsigned difference from wrapping round.
  if (start > data.size() || data.size() - start < pixelBytes)
    return false;
  const auto pixels = data.subspan(start, pixelBytes);
  const bool hasMask = data.size() - start - pixelBytes >= maskStride * height;

  image.width = width;
  image.height = height;
  image.argb.assign(static_cast<std::size_t>(width) * height, 0);
  bool anyAlpha = false;
  for (int row = 0; row < height; ++row) {
    // With height 32, output row 0 reads stored row 31.
    const std::size_t source = static_cast<std::size_t>(height - 1 - row) * width * 4; // bottom-up
    for (int x = 0; x < width; ++x) {
      const std::size_t p = source + static_cast<std::size_t>(x) * 4; // B, G, R, A
      const std::uint32_t a = pixels[p + 3];
      // A single pixel with alpha is enough to make the alpha channel count and the mask be
      // ignored.
      anyAlpha |= a != 0;
      image.argb[static_cast<std::size_t>(row) * width + x] =
          a << 24 | static_cast<std::uint32_t>(pixels[p + 2]) << 16 |
          static_cast<std::uint32_t>(pixels[p + 1]) << 8 | pixels[p];
    }
  }
  // Old-style icons leave alpha at zero and mark transparency in the AND mask only.
  if (!anyAlpha && hasMask) {
    const auto mask = data.subspan(start + pixelBytes, maskStride * height);
    for (int row = 0; row < height; ++row) {
      const std::size_t source = static_cast<std::size_t>(height - 1 - row) * maskStride;
      for (int x = 0; x < width; ++x) {
        // The leftmost pixel is the highest bit: x = 10 reads byte 1 with 0x80 >> 2 = 0x20. A set
        // bit leaves the pixel's alpha at zero, a clear one makes it opaque.
        const bool transparent = mask[source + static_cast<std::size_t>(x) / 8] & (0x80 >> (x % 8));
        if (!transparent)
          image.argb[static_cast<std::size_t>(row) * width + x] |= 0xFF000000u;
      }
    }
  }
  return true;
}

} // namespace

std::vector<IcoEntry> ReadIcoDirectory(std::span<const unsigned char> file) {
  std::vector<IcoEntry> entries;
  if (file.size() < kHeaderSize || Le16(file, 0) != 0 || Le16(file, 2) != 1)
    return entries;
  const std::size_t count = Le16(file, 4);
  // A directory cut short yields no entries at all, not the ones before the cut.
  if (file.size() < kHeaderSize + count * kEntrySize)
    return entries;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = kHeaderSize + i * kEntrySize;
    IcoEntry entry;
    // A byte cannot hold 256, so 0 stands for it.
    entry.width = file[at] == 0 ? 256 : file[at];
    entry.height = file[at + 1] == 0 ? 256 : file[at + 1];
    entry.size = Le32(file, at + 8);
    entry.offset = Le32(file, at + 12);
    if (entry.offset > file.size() || file.size() - entry.offset < entry.size)
      continue;
    const auto data = file.subspan(entry.offset, entry.size);
    // The size test must come first, because std::equal reads as many bytes as the signature has.
    entry.png = data.size() >= sizeof kPngSignature &&
                std::equal(std::begin(kPngSignature), std::end(kPngSignature), data.begin());
    entries.push_back(entry);
  }
  return entries;
}

std::vector<IconImage> ReadIcoImages(std::span<const unsigned char> file) {
  std::vector<IconImage> images;
  for (const IcoEntry &entry : ReadIcoDirectory(file)) {
    IconImage image;
    if (!entry.png && DecodeBitmap(file.subspan(entry.offset, entry.size), image))
      images.push_back(std::move(image));
  }
  // The stable sort keeps file order among images of equal width.
  std::stable_sort(images.begin(), images.end(),
                   [](const IconImage &a, const IconImage &b) { return a.width > b.width; });
  return images;
}

} // namespace platform::x11
