/*
 * Checks the conversion between a visual's pixel values and colours, driven by the red, green and
 * blue masks a PixelFormat is built from. One table fixes what Decode gives for several depths and
 * channel orders. A second test sends colours back through Encode, and the last covers formats
 * whose masks are missing.
 */
#include <gtest/gtest.h>

#include "platform/x11/core/pixel_format.h"

namespace {

using platform::Colour;
using platform::Rgb;
using platform::x11::PixelFormat;

struct DecodeCase {
  const char *what;
  std::uint64_t redMask, greenMask, blueMask;
  std::uint64_t pixel;
  Colour expected;
};

// Repeating the bits fills eight from any narrow channel: in the 3-3-2 case 101 becomes 10110110
// (0xB6), 010 becomes 01001001 (0x49) and 01 becomes 01010101 (0x55).
const DecodeCase kDecodeCases[] = {
    {"depth 24, RGB", 0xFF0000, 0xFF00, 0xFF, 0x123456, Rgb(0x12, 0x34, 0x56)},
    {"depth 24, white", 0xFF0000, 0xFF00, 0xFF, 0xFFFFFF, Rgb(255, 255, 255)},
    {"depth 32, alpha byte ignored", 0xFF0000, 0xFF00, 0xFF, 0xFF123456, Rgb(0x12, 0x34, 0x56)},
    {"depth 24, BGR", 0xFF, 0xFF00, 0xFF0000, 0x123456, Rgb(0x56, 0x34, 0x12)},
    {"5-6-5, full red", 0xF800, 0x07E0, 0x001F, 0xF800, Rgb(255, 0, 0)},
    {"5-6-5, full green", 0xF800, 0x07E0, 0x001F, 0x07E0, Rgb(0, 255, 0)},
    {"5-6-5, full blue", 0xF800, 0x07E0, 0x001F, 0x001F, Rgb(0, 0, 255)},
    // Narrow channels repeat their bits: 10000 is 10000100, 100000 is 10000010.
    {"5-6-5, middle", 0xF800, 0x07E0, 0x001F, 16u << 11 | 32u << 5 | 16u, Rgb(132, 130, 132)},
    {"5-6-5, lowest step", 0xF800, 0x07E0, 0x001F, 1u << 11 | 1u << 5 | 1u, Rgb(8, 4, 8)},
    // 11000 is 11000110 (198), where scaling by 255/31 would give 197; 011001 is 01100101.
    {"5-6-5, 0xC326", 0xF800, 0x07E0, 0x001F, 0xC326, Rgb(0xC6, 0x65, 0x31)},
    {"5-5-5 BGR", 0x001F, 0x03E0, 0x7C00, 31u, Rgb(255, 0, 0)},
    {"3-3-2", 0xE0, 0x1C, 0x03, 0b101'010'01, Rgb(0xB6, 0x49, 0x55)},
    // Wider channels keep their top eight bits.
    {"10-10-10", 0x3FF00000, 0xFFC00, 0x3FF, 512ull << 20 | 1023ull << 10 | 3, Rgb(128, 255, 0)},
};

TEST(PixelFormat, DecodesByTheVisualsMasks) {
  for (const DecodeCase &c : kDecodeCases) {
    const PixelFormat format(c.redMask, c.greenMask, c.blueMask);
    EXPECT_TRUE(format.Valid()) << c.what;
    EXPECT_EQ(format.Decode(c.pixel), c.expected) << c.what;
  }
}

TEST(PixelFormat, EncodesWhatItDecodes) {
  const PixelFormat formats[] = {{0xFF0000, 0xFF00, 0xFF},
                                 {0xFF, 0xFF00, 0xFF0000},
                                 {0xF800, 0x07E0, 0x001F},
                                 {0x3FF00000, 0xFFC00, 0x3FF}};
  for (const PixelFormat &format : formats) {
    // Every pixel value decodes to a colour that encodes back to it.
    for (const std::uint64_t pixel : {0ull, 0x1Full, 0x7E0ull, 0xF800ull, 0x8410ull, 0x123456ull}) {
      // Colours are compared, not pixels, because a pixel can hold bits that no colour keeps. In
      // 5-6-5, 0x123456 has bits above 0xFFFF that lie in no mask, and a ten-bit channel loses its
      // low two bits in Decode.
      const std::uint64_t masked = format.Encode(format.Decode(pixel));
      EXPECT_EQ(format.Decode(masked), format.Decode(pixel)) << std::hex << pixel;
    }
  }
  const PixelFormat rgb565(0xF800, 0x07E0, 0x001F);
  EXPECT_EQ(rgb565.Encode(Rgb(255, 255, 255)), 0xFFFFu);
  EXPECT_EQ(rgb565.Encode(Rgb(255, 0, 0)), 0xF800u);
  EXPECT_EQ(rgb565.Encode(Rgb(0, 0, 255)), 0x001Fu);
  const PixelFormat bgr(0xFF, 0xFF00, 0xFF0000);
  // Red's mask is the low byte here, so 0x12 lands last and the colour's bytes come out reversed.
  EXPECT_EQ(bgr.Encode(Rgb(0x12, 0x34, 0x56)), 0x563412u);
  EXPECT_EQ(PixelFormat(0xFF0000, 0xFF00, 0xFF).Encode(Rgb(0x12, 0x34, 0x56)), 0x123456u);
}

// A colour-mapped visual's pixel is an index into a table, so masks cannot give its colour; Decode
// then answers black whatever the pixel.
TEST(PixelFormat, ColourMappedVisualsHaveNoMasks) {
  const PixelFormat none(0, 0, 0);
  EXPECT_FALSE(none.Valid());
  EXPECT_EQ(none.Decode(0x123456), platform::kBlack);
  // One empty mask is enough to make the format invalid, even with the other two present.
  EXPECT_FALSE(PixelFormat(0xFF0000, 0xFF00, 0).Valid());
}

} // namespace
