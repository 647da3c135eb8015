/*
 * Runs ReadBuffer over a table of buffers, most of them one small departure from the same good
 * buffer, and checks how each is classed, which pointer pixel it reports and, for a frame, where
 * its pixels lie. Each case edits its own copy of the good fields, so cases do not affect each
 * other. A final check repeats a good buffer with an empty format.
 */
#include "platform/screencast/buffer_check.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>
#include <vector>

using namespace platform::screencast;

namespace {

// A 4 x 3 frame in BGRx with rows padded to 20 bytes, 8 bytes into its memory.
constexpr int kWidth = 4, kHeight = 3;
// A row holds 4 * 4 = 16 bytes of pixels and 4 of padding, so the frame takes 60 bytes and the
// memory 68.
constexpr std::uint32_t kOffset = 8, kStride = 20, kFrameBytes = kStride * kHeight;
const StreamFormat kFormat{kWidth, kHeight, PixelLayout{2, 1, 0}};

// One row of the table: change edits the good fields, the rest is the expected reading. Without a
// pointer given, the reading must have none.
struct Case {
  const char *what;
  std::function<void(BufferFields &)> change;
  BufferContent content;
  std::optional<StreamPixel> pointer = std::nullopt;
  std::size_t stride = kStride; // of the frame, when there is one
};

} // namespace

TEST(ReadBuffer, JudgesEachBufferFromItsFields) {
  const std::vector<std::uint8_t> memory(kOffset + kFrameBytes, 0x5A);
  // The fields keep a bare pointer into memory, which must outlive every reading below.
  const BufferFields good = [&] {
    BufferFields b;
    b.data = memory.data();
    b.maxsize = static_cast<std::uint32_t>(memory.size());
    b.offset = kOffset;
    b.size = kFrameBytes;
    b.stride = kStride;
    return b;
  }();
  const auto cursorAt = [](std::uint32_t id, int x, int y) {
    // Captures by value, because the returned function is called after cursorAt's parameters are
    // gone.
    return [=](BufferFields &b) { b.cursor = BufferFields::Cursor{id, x, y}; };
  };
  using C = BufferContent;
  // The last row needs no padding, so a frame needs 20 * 2 + 16 = 56 bytes from offset 8 and ends
  // at byte 64. A maxsize of 63 is therefore one too few, and a chunk of 40 bytes lacks the last
  // row. With a stride of INT32_MAX the same sum passes 2^32, so it must be computed in a wider
  // type.
  const Case cases[] = {
      {"good frame with padded rows", [](BufferFields &) {}, C::Frame},
      {"packed rows (stride 0)",
       [](BufferFields &b) {
         b.stride = 0;
         // 16 * 3 = 48 bytes; a stride of 0 is read as rows without padding, so the reading
         // reports 16.
         b.size = kWidth * 4 * kHeight;
       },
       C::Frame, std::nullopt, kWidth * 4},
      {"chunk larger than the memory: read within the memory",
       [](BufferFields &b) { b.size = UINT32_MAX; }, C::Frame},
      {"last row without its padding", [](BufferFields &b) { b.size = kStride * 2 + kWidth * 4; },
       C::Frame},
      {"maxsize 0", [](BufferFields &b) { b.maxsize = 0; }, C::NoMemory},
      {"null data", [](BufferFields &b) { b.data = nullptr; }, C::NoMemory},
      {"empty chunk (pointer only)", [](BufferFields &b) { b.size = 0; }, C::PointerOnly},
      {"pointer only with no memory at all",
       [](BufferFields &b) {
         // An empty chunk is judged before the memory: with size 0, null data is no longer
         // NoMemory.
         b.size = 0;
         b.maxsize = 0;
         b.data = nullptr;
       },
       C::PointerOnly},
      {"corrupted flag", [](BufferFields &b) { b.corrupted = true; }, C::PointerOnly},
      {"no chunk", [](BufferFields &b) { b.hasChunk = false; }, C::PointerOnly},
      {"offset at maxsize", [](BufferFields &b) { b.offset = b.maxsize; }, C::Odd},
      {"offset far beyond maxsize", [](BufferFields &b) { b.offset = UINT32_MAX; }, C::Odd},
      {"stride smaller than a row", [](BufferFields &b) { b.stride = kWidth * 4 - 1; }, C::Odd},
      {"negative stride", [](BufferFields &b) { b.stride = -kStride; }, C::Odd},
      {"frame one byte beyond the memory",
       [](BufferFields &b) { b.maxsize = kOffset + kStride * 2 + kWidth * 4 - 1; }, C::Odd},
      {"frame beyond the chunk's valid bytes", [](BufferFields &b) { b.size = kStride * 2; },
       C::Odd},
      {"stride that overflows 32 bits over the rows", [](BufferFields &b) { b.stride = INT32_MAX; },
       C::Odd},
      {"cursor on the frame", cursorAt(1, 3, 2), C::Frame, StreamPixel{3, 2}},
      {"cursor id 0 at (-1, -1): off this monitor", cursorAt(0, -1, -1), C::Frame},
      {"cursor id 0 on the frame", cursorAt(0, 1, 1), C::Frame},
      {"cursor left of the frame", cursorAt(1, -1, 0), C::Frame},
      {"cursor just right of the frame", cursorAt(1, kWidth, 0), C::Frame},
      {"cursor just below the frame", cursorAt(1, 0, kHeight), C::Frame},
      {"cursor on a pointer-only buffer",
       [&](BufferFields &b) {
         // An empty chunk hides the picture but not the cursor, whose id need only be other than
         // 0.
         cursorAt(7, 0, 0)(b);
         b.size = 0;
       },
       C::PointerOnly, StreamPixel{0, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    BufferFields fields = good;
    c.change(fields);
    const BufferReading r = ReadBuffer(fields, kFormat);
    EXPECT_EQ(r.content, c.content);
    // Stops here on a mismatch, since the lines below would otherwise read an empty optional.
    ASSERT_EQ(r.pointer.has_value(), c.pointer.has_value());
    if (c.pointer) {
      EXPECT_EQ(r.pointer->x, c.pointer->x);
      EXPECT_EQ(r.pointer->y, c.pointer->y);
    }
    if (r.content == C::Frame) {
      // The view points into the buffer's own memory, past the offset; no pixels are copied.
      EXPECT_EQ(r.frame.data, memory.data() + kOffset);
      EXPECT_EQ(r.frame.stride, c.stride);
      EXPECT_EQ(r.frame.width, kWidth);
      EXPECT_EQ(r.frame.height, kHeight);
    }
  }
  // Before a usable format, no buffer shows a frame or a pointer.
  BufferFields pointed = good;
  // This cursor would count with a usable format, so its absence below comes from the format
  // alone.
  pointed.cursor = BufferFields::Cursor{1, 0, 0};
  const BufferReading none = ReadBuffer(pointed, StreamFormat{});
  EXPECT_EQ(none.content, C::Odd);
  EXPECT_FALSE(none.pointer);
}
