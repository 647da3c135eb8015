/*
 * Checks bounds arithmetic and little-endian reads over a byte range, above all at its edges. The
 * first test exercises the range check alone, the fixture tests read fields and subranges from six
 * fixed bytes, and the last uses a default-constructed reader. A field that does not fit must come
 * back empty rather than as a partial value.
 */
#include "platform/pe/byte_reader.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

namespace {

using platform::pe::ByteReader;
using platform::pe::FitsIn;

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

TEST(FitsIn, ChecksRangesWithoutWrapping) {
  struct Case {
    std::uint64_t offset, length, size;
    bool fits;
  };
  // Sums that wrap must not look small: 1 + kMax is 0 in 64 bits, and so is 4 + (kMax - 3). An
  // empty range may start at the end (8 of 8) but not after it (9 of 8).
  const Case cases[] = {
      {0, 0, 0, true},           {0, 8, 8, true},         {8, 0, 8, true},
      {7, 1, 8, true},           {7, 2, 8, false},        {9, 0, 8, false},
      {1, kMax, 8, false},       {kMax, 1, 8, false},     {kMax, 2, kMax, false},
      {kMax - 1, 1, kMax, true}, {4, kMax - 3, 8, false}, {0x100000000, 0, 8, false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(FitsIn(c.offset, c.length, c.size), c.fits)
        << c.offset << " + " << c.length << " in " << c.size;
}

class ByteReaderTest : public ::testing::Test {
protected:
  // Declared before reader_, because members are initialised in declaration order and reader_ is
  // built from this array.
  const std::array<std::byte, 6> bytes_{std::byte{0x01}, std::byte{0x02}, std::byte{0x03},
                                        std::byte{0x04}, std::byte{0xFE}, std::byte{0xFF}};
  const ByteReader reader_{bytes_};
};

TEST_F(ByteReaderTest, ReadsLittleEndianFieldsInside) {
  EXPECT_EQ(reader_.U16(0), 0x0201);
  EXPECT_EQ(reader_.U16(4), 0xFFFE);
  EXPECT_EQ(reader_.U32(0), 0x04030201u);
  EXPECT_EQ(reader_.U32(2), 0xFFFE0403u);
}

TEST_F(ByteReaderTest, RefusesFieldsCrossingTheEnd) {
  // At 5 one byte is left of the two needed; kMax + 2 wraps to 1, and 0x100000000 would become 0
  // if cut to 32 bits.
  const std::uint64_t offsets[] = {5, 6, 7, kMax, kMax - 1, 0x100000000};
  for (std::uint64_t at : offsets)
    EXPECT_EQ(reader_.U16(at), std::nullopt) << at;
  const std::uint64_t offsets32[] = {3, 5, 6, kMax - 2, 0x100000000};
  for (std::uint64_t at : offsets32)
    EXPECT_EQ(reader_.U32(at), std::nullopt) << at;
}

TEST_F(ByteReaderTest, SubrangesAreCheckedAndReadRelativeToTheirStart) {
  const auto middle = reader_.Sub(2, 3);
  ASSERT_TRUE(middle);
  EXPECT_EQ(middle->Size(), 3u);
  EXPECT_EQ(middle->U16(0), 0x0403);
  EXPECT_EQ(middle->U16(1), 0xFE04);
  EXPECT_EQ(middle->U16(2), std::nullopt); // inside the parent, but past the subrange
  EXPECT_EQ(middle->U32(0), std::nullopt);

  const auto empty = reader_.Sub(6, 0);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->Size(), 0u);
  EXPECT_EQ(empty->U16(0), std::nullopt);

  EXPECT_FALSE(reader_.Sub(7, 0));
  EXPECT_FALSE(reader_.Sub(2, 5));
  EXPECT_FALSE(reader_.Sub(2, kMax - 1)); // 2 + length wraps to 0
  EXPECT_FALSE(reader_.Sub(kMax, 1));
}

TEST(ByteReader, EmptyRangeHasNothingToRead) {
  const ByteReader empty;
  EXPECT_EQ(empty.U16(0), std::nullopt);
  EXPECT_EQ(empty.U32(0), std::nullopt);
  EXPECT_TRUE(empty.Sub(0, 0));
  EXPECT_FALSE(empty.Sub(0, 1));
}

} // namespace
