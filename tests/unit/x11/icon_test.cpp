// The icon path: .ico directory and bitmaps, the _NET_WM_ICON layout, and the PNG encoder the
// build uses for the installed icons.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/x11/icon/ico_reader.h"
#include "platform/x11/icon/net_wm_icon.h"
#include "platform/x11/icon/png_writer.h"

namespace {

using namespace platform::x11;
using Bytes = std::vector<unsigned char>;

// Low byte first; the casts drop whatever is above 16 bits.
void Le16(Bytes &b, unsigned v) {
  b.push_back(static_cast<unsigned char>(v));
  b.push_back(static_cast<unsigned char>(v >> 8));
}
void Le32(Bytes &b, std::uint32_t v) {
  Le16(b, v & 0xFFFF);
  Le16(b, v >> 16);
}

// A 32-bit icon bitmap, given top row first as 0xAARRGGBB; stored bottom-up as BGRA with an
// AND mask, as Windows writes them.
Bytes Bitmap(int width, int height, const std::vector<std::uint32_t> &argb,
             const std::vector<bool> &transparentInMask = {}) {
  Bytes b;
  // The header's own size: 16 bytes of fields here and in the next four lines, then six zero
  // fields of 4 bytes.
  Le32(b, 40);
  Le32(b, static_cast<std::uint32_t>(width));
  // The height counts the colour rows and the mask rows together, so a 2x2 image says 4.
  Le32(b, static_cast<std::uint32_t>(2 * height));
  Le16(b, 1);
  Le16(b, 32);
  for (int i = 0; i < 6; ++i)
    Le32(b, 0);
  for (int row = height - 1; row >= 0; --row)
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = argb[static_cast<std::size_t>(row) * width + x];
      // Low byte first turns 0xFF112233 into 33 22 11 FF, which is blue, green, red, alpha.
      b.insert(b.end(), {static_cast<unsigned char>(p), static_cast<unsigned char>(p >> 8),
                         static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 24)});
    }
  // The mask has one bit per pixel, with rows padded to 4 bytes: width 2 takes 4 bytes, width 33
  // takes 8.
  const int stride = (width + 31) / 32 * 4;
  for (int row = height - 1; row >= 0; --row) {
    Bytes bits(static_cast<std::size_t>(stride), 0);
    // The leftmost pixel is the top bit of its byte. A set bit means transparent.
    for (int x = 0; x < width; ++x)
      if (!transparentInMask.empty() &&
          transparentInMask[static_cast<std::size_t>(row) * width + x])
        bits[static_cast<std::size_t>(x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
    b.insert(b.end(), bits.begin(), bits.end());
  }
  return b;
}

Bytes Ico(const std::vector<std::pair<int, Bytes>> &images) {
  Bytes file;
  Le16(file, 0);
  Le16(file, 1);
  Le16(file, static_cast<unsigned>(images.size()));
  // Image data starts after the 6-byte header and a 16-byte entry per image, so at 38 for two
  // images. The offsets hold only while the data is appended in the same order as the entries.
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (const auto &[side, data] : images) {
    // A side of 256 does not fit in the byte and is written as 0.
    file.push_back(static_cast<unsigned char>(side >= 256 ? 0 : side));
    file.push_back(static_cast<unsigned char>(side >= 256 ? 0 : side));
    file.insert(file.end(), {0, 0});
    Le16(file, 1);
    Le16(file, 32);
    Le32(file, static_cast<std::uint32_t>(data.size()));
    Le32(file, offset);
    offset += static_cast<std::uint32_t>(data.size());
  }
  for (const auto &image : images)
    file.insert(file.end(), image.second.begin(), image.second.end());
  return file;
}

// The colour bytes all differ, so a swapped channel, row or column shows up in a comparison. The
// alphas cover opaque, partial and clear.
const std::vector<std::uint32_t> k2x2 = {0xFF112233, 0x80445566, 0x00778899, 0xFFAABBCC};

TEST(IcoReader, DecodesBitmapsTopRowFirst) {
  // Just the PNG signature and four zero bytes: enough for the directory to mark the entry as PNG,
  // with no picture to decode.
  const Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0};
  const Bytes file = Ico({{256, png}, {2, Bitmap(2, 2, k2x2)}});

  const auto entries = ReadIcoDirectory(file);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_TRUE(entries[0].png);
  EXPECT_EQ(entries[0].width, 256);
  EXPECT_FALSE(entries[1].png);
  EXPECT_EQ(entries[1].width, 2);

  const auto images = ReadIcoImages(file);
  ASSERT_EQ(images.size(), 1u) << "the PNG entry is not decoded";
  EXPECT_EQ(images[0].width, 2);
  EXPECT_EQ(images[0].height, 2);
  EXPECT_EQ(images[0].argb, k2x2);
}

TEST(IcoReader, LargestFirst) {
  const std::vector<std::uint32_t> one = {0xFF000000};
  // The larger image sits between the two small ones, so neither file order nor its reverse would
  // pass.
  const Bytes file = Ico({{1, Bitmap(1, 1, one)}, {2, Bitmap(2, 2, k2x2)}, {1, Bitmap(1, 1, one)}});
  const auto images = ReadIcoImages(file);
  ASSERT_EQ(images.size(), 3u);
  EXPECT_EQ(images[0].width, 2);
  EXPECT_EQ(images[1].width, 1);
}

TEST(IcoReader, MaskGivesAlphaToOldStyleBitmaps) {
  // Every alpha is zero, so the mask decides: the first and last pixels are masked and stay clear,
  // the other two become 0xFF.
  const std::vector<std::uint32_t> noAlpha = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF};
  const Bytes file = Ico({{2, Bitmap(2, 2, noAlpha, {true, false, false, true})}});
  const auto images = ReadIcoImages(file);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].argb,
            (std::vector<std::uint32_t>{0x00FF0000, 0xFF00FF00, 0xFF0000FF, 0x00FFFFFF}));
}

TEST(IcoReader, DamagedFilesGiveNothingAndReadNothingOutside) {
  const Bytes good = Ico({{2, Bitmap(2, 2, k2x2)}});
  // Every truncation of a valid file: no image that is not whole, and no read past the end
  // (the address sanitizer watches the copies).
  for (std::size_t n = 0; n < good.size(); ++n) {
    const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    const std::vector<unsigned char> heap(cut); // exact-size allocation
    EXPECT_TRUE(ReadIcoImages(heap).empty()) << "cut at " << n;
  }
  Bytes wrongType = good;
  // Byte 2 is the low byte of the type field, which Ico writes as 1.
  wrongType[2] = 2; // a cursor file
  EXPECT_TRUE(ReadIcoDirectory(wrongType).empty());
  Bytes hugeWidth = good;
  // Past the 6-byte header, the one 16-byte entry and the bitmap's size field. The width 2 becomes
  // 0x7F0000FF, still positive as a signed number, but its row size in bytes no longer fits in 32
  // bits.
  hugeWidth[6 + 16 + 4] = 0xFF; // the bitmap's width, far beyond its data
  hugeWidth[6 + 16 + 7] = 0x7F;
  EXPECT_TRUE(ReadIcoImages(hugeWidth).empty());
}

TEST(IcoReader, TheProgramsIconHasTheSizesWindowManagersUse) {
  std::ifstream in(MSW_MAIN_ICON, std::ios::binary);
  if (!in)
    GTEST_SKIP() << MSW_MAIN_ICON << " is not there yet";
  const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto images = ReadIcoImages(file);
  bool has48 = false, has16 = false;
  for (const IconImage &image : images) {
    has48 |= image.width == 48 && image.height == 48;
    has16 |= image.width == 16 && image.height == 16;
    // The art is a card with an eyedropper leaving its top right: the bottom-right corner is
    // clear, the middle opaque.
    EXPECT_EQ(image.argb.back() >> 24, 0u) << image.width;
    // Row height/2, column width/2: index 1176 in a 48x48 image.
    const std::size_t centre =
        static_cast<std::size_t>(image.height / 2) * image.width + image.width / 2;
    EXPECT_EQ(image.argb[centre] >> 24, 0xFFu) << image.width;
  }
  EXPECT_TRUE(has48);
  EXPECT_TRUE(has16);
}

TEST(NetWmIcon, WidthHeightThenPixelsPerImage) {
  const IconImage a{2, 1, {0xFF000001, 0xFF000002}};
  // Claims nine pixels but holds two. It must be left out whole, header included, or a reader
  // would take the next image's values for its pixels.
  const IconImage broken{3, 3, {1, 2}};
  const IconImage b{1, 1, {0x80FFFFFF}};
  const auto values = NetWmIcon({a, broken, b});
  EXPECT_EQ(values, (std::vector<long>{2, 1, 0xFF000001, 0xFF000002, 1, 1, 0x80FFFFFF}));
}

// The CRC of "123456789" is the usual check value for CRC-32, and that of no data is 0.
TEST(PngWriter, ChecksumsMatchTheirReferenceValues) {
  const std::string check = "123456789";
  const std::string wiki = "Wikipedia";
  EXPECT_EQ(Crc32({reinterpret_cast<const unsigned char *>(check.data()), check.size()}),
            0xCBF43926u);
  EXPECT_EQ(Adler32({reinterpret_cast<const unsigned char *>(wiki.data()), wiki.size()}),
            0x11E60398u);
  EXPECT_EQ(Crc32({}), 0u);
}

// Reads four bytes without a bounds check, so the caller makes sure they exist. The cast keeps a
// top byte of 0x80 or more from overflowing a signed int.
std::uint32_t Be32(const Bytes &b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}

TEST(PngWriter, ChunksAndStoredPixelsReadBack) {
  const IconImage image{2, 2, k2x2};
  const Bytes png = EncodePng(image);
  const Bytes signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  ASSERT_GT(png.size(), signature.size());
  EXPECT_TRUE(std::equal(signature.begin(), signature.end(), png.begin()));

  // Walk the chunks, checking each CRC, and collect the zlib stream.
  std::vector<std::string> types;
  Bytes zlib;
  std::size_t at = signature.size();
  // A chunk is length, type, data and CRC, so 12 bytes besides the data. IEND, with no data, is
  // exactly that long.
  while (at + 12 <= png.size()) {
    const std::uint32_t length = Be32(png, at);
    const std::string type(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                           png.begin() + static_cast<std::ptrdiff_t>(at + 8));
    // The length comes from the encoded bytes, so it is checked before anything is read through
    // it.
    ASSERT_LE(at + 12 + length, png.size());
    // The CRC covers the type and the data but not the length field.
    const std::span<const unsigned char> typeAndData(png.data() + at + 4, length + 4);
    EXPECT_EQ(Be32(png, at + 8 + length), Crc32(typeAndData)) << type;
    if (type == "IHDR") {
      EXPECT_EQ(Be32(png, at + 8), 2u);
      EXPECT_EQ(Be32(png, at + 12), 2u);
      EXPECT_EQ(png[at + 16], 8);
      EXPECT_EQ(png[at + 17], 6); // RGBA
    }
    if (type == "IDAT")
      zlib.insert(zlib.end(), png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                  png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
    types.push_back(type);
    at += 12 + length;
  }
  // The last chunk must end exactly at the end of the file, with no stray bytes.
  EXPECT_EQ(at, png.size());
  EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));

  // One stored deflate block: header, LEN, NLEN, the filtered rows, then Adler-32.
  ASSERT_GE(zlib.size(), 2u + 5u + 4u);
  EXPECT_EQ((zlib[0] << 8 | zlib[1]) % 31, 0) << "zlib header check bits";
  EXPECT_EQ(zlib[2], 1) << "final stored block";
  const unsigned length = zlib[3] | zlib[4] << 8;
  // NLEN is the one's complement of LEN; both are stored low byte first.
  EXPECT_EQ(length ^ 0xFFFFu, static_cast<unsigned>(zlib[5] | zlib[6] << 8));
  // Two bytes of zlib header and five of block header come first. The data is 18 bytes: two rows
  // of a filter byte and two 4-byte pixels.
  const Bytes raw(zlib.begin() + 7, zlib.begin() + 7 + length);
  // Each row opens with filter 0, and pixels are in RGBA order: 0xFF112233 gives 11 22 33 FF.
  const Bytes expected = {0, 0x11, 0x22, 0x33, 0xFF, 0x44, 0x55, 0x66, 0x80,
                          0, 0x77, 0x88, 0x99, 0x00, 0xAA, 0xBB, 0xCC, 0xFF};
  EXPECT_EQ(raw, expected);
  // Adler-32 is taken over the unfiltered-looking raw rows, not the block headers, and is stored
  // high byte first.
  EXPECT_EQ(Be32(zlib, 7 + length), Adler32(raw));
}

TEST(PngWriter, LargeImagesSpanSeveralStoredBlocks) {
  IconImage big{200, 100, std::vector<std::uint32_t>(20000, 0xFF336699)};
  const Bytes png = EncodePng(big);
  // 100 rows of 801 bytes need two blocks of at most 65535 bytes each.
  EXPECT_GT(png.size(), 100u * 801u);
  // The pixels take 80100 bytes, since a row is 200 * 4 plus its filter byte. The narrow upper
  // bound leaves under 200 bytes for the signature, chunk fields, block headers and checksums.
  EXPECT_LT(png.size(), 100u * 801u + 200u);
}

} // namespace
