/*
 * Encodes an image as a PNG in memory. EncodePng turns the pixels into rows of RGBA bytes, Stored
 * wraps these in a zlib stream without compressing them, and Chunk frames each part with its
 * length and checksum. Multi-byte numbers go out high byte first through Put32, except the deflate
 * block lengths, which are low byte first.
 */
#include "platform/x11/icon/png_writer.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace platform::x11 {

namespace {

void Put32(std::vector<unsigned char> &out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<unsigned char>(v >> shift));
}

void Chunk(std::vector<unsigned char> &out, std::string_view type,
           std::span<const unsigned char> data) {
  Put32(out, static_cast<std::uint32_t>(data.size()));
  // The length counts the data alone, while the checksum covers type and data but not the length,
  // so its start is noted here.
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  Put32(out, Crc32(std::span(out).subspan(typeAt)));
}

// zlib stream of stored deflate blocks (at most 65535 bytes each).
std::vector<unsigned char> Stored(std::span<const unsigned char> raw) {
  std::vector<unsigned char> z = {0x78, 0x01};
  std::size_t at = 0;
  // The body runs at least once, so empty input still gets its final block. 70000 bytes become
  // blocks of 65535 and 4465, with only the second marked last.
  do {
    const std::size_t n = std::min<std::size_t>(raw.size() - at, 65535);
    const bool last = at + n == raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(static_cast<unsigned char>(n));
    z.push_back(static_cast<unsigned char>(n >> 8));
    // The block length is repeated with its bits inverted, as the format requires.
    z.push_back(static_cast<unsigned char>(~n));
    z.push_back(static_cast<unsigned char>(~n >> 8));
    z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
    at += n;
  } while (at < raw.size());
  // This checksum is taken over the raw bytes, not over the block headers between them.
  Put32(z, Adler32(raw));
  return z;
}

} // namespace

std::uint32_t Crc32(std::span<const unsigned char> bytes, std::uint32_t crc) {
  // Built once, on the first call; entry n is the remainder for the single byte n, so the loop
  // below can take a whole byte per step.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k)
        c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  // Inverting on entry and on return lets an earlier result be passed in as crc to continue over
  // further bytes.
  crc = ~crc;
  for (const unsigned char b : bytes)
    crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

std::uint32_t Adler32(std::span<const unsigned char> bytes) {
  std::uint32_t a = 1, b = 0;
  for (const unsigned char c : bytes) {
    // Reducing at each step keeps both sums below 65521, so each fits in 16 bits. The single byte
    // 97 gives a = 98 and b = 98, hence 0x00620062.
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  return b << 16 | a;
}

std::vector<unsigned char> EncodePng(const IconImage &image) {
  std::vector<unsigned char> raw;
  // Each row takes one extra byte for its filter type.
  raw.reserve(static_cast<std::size_t>(image.height) * (image.width * 4 + 1));
  for (int y = 0; y < image.height; ++y) {
    raw.push_back(0); // no filter
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t p = image.argb[static_cast<std::size_t>(y) * image.width + x];
      // The alpha moves from the front to the end: 0x80112233 is written as 11 22 33 80.
      raw.insert(raw.end(),
                 {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                  static_cast<unsigned char>(p), static_cast<unsigned char>(p >> 24)});
    }
  }

  std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<unsigned char> header;
  Put32(header, static_cast<std::uint32_t>(image.width));
  Put32(header, static_cast<std::uint32_t>(image.height));
  header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, no filter, no interlace
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", Stored(raw));
  Chunk(png, "IEND", {});
  return png;
}

} // namespace platform::x11
