#include "platform/screencast/frame_store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "colour/sampling.h"

using platform::CaptureBuffer;
using platform::Colour;
using platform::kWhite;
using platform::Rgb;
using platform::Square;
using namespace platform::screencast;

namespace {

constexpr PixelLayout kBgrx{2, 1, 0}, kRgbx{0, 1, 2};

// A frame whose pixel (x, y) is colourOf(x, y), laid out as `layout` says, with `padding`
// bytes after each row.
struct Frame {
  Frame(int width, int height, PixelLayout layout, Colour (*colourOf)(int, int),
        std::size_t padding = 0)
      : width(width), height(height), layout(layout), stride(width * 4 + padding),
        bytes(stride * height, 0xEE) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const Colour c = colourOf(x, y);
        std::uint8_t *p = &bytes[y * stride + x * 4];
        p[layout.red] = c & 0xFF;
        p[layout.green] = c >> 8 & 0xFF;
        p[layout.blue] = c >> 16 & 0xFF;
      }
  }
  FrameView View() const { return {bytes.data(), stride, width, height, layout}; }
  int width, height;
  PixelLayout layout;
  std::size_t stride;
  std::vector<std::uint8_t> bytes;
};

Colour Left(int x, int y) {
  return Rgb(10 * x, 10 * y, 1);
}
Colour Right(int x, int y) {
  return Rgb(200 + x, 100 + y, 2);
}
Colour Red(int, int) {
  return Rgb(255, 0, 0);
}
Colour Blue(int, int) {
  return Rgb(0, 0, 255);
}

// Two monitors side by side: 4 x 3 at (0, 0) in BGRx, 2 x 2 at (4, 1) in RGBx with padded rows.
FrameStore &TwoMonitors(FrameStore &store) {
  store.Reset({{0, 0}, {4, 1}});
  store.StoreFrame(0, Frame(4, 3, kBgrx, Left).View());
  store.StoreFrame(1, Frame(2, 2, kRgbx, Right, 12).View());
  return store;
}

} // namespace

TEST(FrameStore, ReadsEachMonitorAtItsDesktopPlaceAndLeavesTheRestWhite) {
  FrameStore store;
  TwoMonitors(store);
  CaptureBuffer capture(3);
  // Columns 3..5, rows 0..2: the left monitor's last column, the right one below its top.
  ASSERT_TRUE(store.Copy(capture, 3, 0));
  const Colour expected[3][3] = {{Left(3, 0), kWhite, kWhite},
                                 {Left(3, 1), Right(0, 0), Right(1, 0)},
                                 {Left(3, 2), Right(0, 1), Right(1, 1)}};
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column)
      EXPECT_EQ(capture.Pixel(column, row), expected[row][column]) << column << "," << row;

  CaptureBuffer outside(2);
  EXPECT_FALSE(store.Copy(outside, -5, 10));
  EXPECT_EQ(outside.Pixel(0, 0), kWhite);
  EXPECT_FALSE(store.Copy(outside, 2147483647, -2147483647 - 1)); // no overflow at the ends
}

TEST(FrameStore, PointerIsInDesktopCoordinatesAndForgottenOnReset) {
  FrameStore store;
  EXPECT_FALSE(store.Pointer());
  TwoMonitors(store);
  store.StorePointer(1, 1, 0);
  ASSERT_TRUE(store.Pointer());
  EXPECT_EQ(store.Pointer()->x, 5);
  EXPECT_EQ(store.Pointer()->y, 1);
  store.StorePointer(7, 0, 0); // no such monitor: ignored
  EXPECT_EQ(store.Pointer()->x, 5);

  store.Clear();
  EXPECT_FALSE(store.Pointer());
  CaptureBuffer capture(1);
  EXPECT_FALSE(store.Copy(capture, 0, 0));
}

TEST(FrameStore, IgnoresFramesItCannotRead) {
  FrameStore store;
  store.Reset({{0, 0}});
  const Frame good(2, 2, kBgrx, Red);
  store.StoreFrame(0, good.View());
  FrameView bad = good.View();
  const FrameView cases[] = {
      {nullptr, bad.stride, 2, 2, kBgrx},  // no data
      {good.bytes.data(), 7, 2, 2, kBgrx}, // rows shorter than the width
      {good.bytes.data(), bad.stride, 0, 2, kBgrx},
      {good.bytes.data(), bad.stride, 2, -1, kBgrx},
  };
  for (const FrameView &frame : cases)
    store.StoreFrame(0, frame);
  store.StoreFrame(3, Frame(2, 2, kBgrx, Blue).View()); // no such monitor
  CaptureBuffer capture(2);
  ASSERT_TRUE(store.Copy(capture, 0, 0));
  EXPECT_EQ(capture.Pixel(1, 1), Rgb(255, 0, 0)); // the last good frame stays
}

TEST(StreamContext, ServesTheTickFromOneInstant) {
  FrameStore store;
  store.Reset({{0, 0}});
  store.StoreFrame(0, Frame(40, 40, kBgrx, Red).View());
  StreamContext context(store);
  context.Expect(SampleSquare(20, 20, 20));
  auto first = context.NewCapture(1);
  ASSERT_TRUE(context.Copy(*first, 20, 20));
  // A new frame between two samples of one tick does not show in the second.
  store.StoreFrame(0, Frame(40, 40, kBgrx, Blue).View());
  EXPECT_EQ(GetColor2(20, 20, 20, context), Rgb(255, 0, 0));
  // The next tick sees the new frame.
  StreamContext next(store);
  next.Expect(SampleSquare(20, 20, 20));
  EXPECT_EQ(GetColor2(20, 20, 5, next), Rgb(0, 0, 255));
}

TEST(StreamContext, AveragesLikeTheDesktopNearItsEdge) {
  // A 2 x 2 desktop of one colour: a 5 x 5 square at the corner averages its pixels with white.
  FrameStore store;
  store.Reset({{0, 0}});
  store.StoreFrame(0, Frame(2, 2, kBgrx, [](int, int) { return Rgb(0, 0, 0); }).View());
  StreamContext expected(store), plain(store);
  expected.Expect(SampleSquare(0, 0, 20));
  EXPECT_EQ(GetColor2(0, 0, 5, expected), GetColor2(0, 0, 5, plain));
  EXPECT_EQ(GetColor2(0, 0, 5, plain), Rgb(214, 214, 214)); // 21 * 255 / 25, rounded down
  EXPECT_EQ(GetColor2(1, 1, 1, plain), Rgb(0, 0, 0));
}

TEST(StreamContext, NeverSeesAFrameHalfWritten) {
  // One thread stores a fixed number of whole frames of one colour or the other while ticks
  // read squares until it is done: each square must be all one colour. Both sides are
  // counted, not timed, so a busy machine changes only how they interleave.
  FrameStore store;
  store.Reset({{0, 0}});
  const Frame red(64, 64, kBgrx, Red), blue(64, 64, kBgrx, Blue);
  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  std::thread writer([&] {
    while (reads == 0) // the reader is under way before the first store
      std::this_thread::yield();
    for (int i = 0; i < 2000; ++i)
      store.StoreFrame(0, (i % 2 ? red : blue).View());
    done = true;
  });
  int mixed = 0;
  do {
    StreamContext context(store);
    context.Expect({0, 0, 64});
    auto capture = context.NewCapture(64);
    context.Copy(*capture, 0, 0);
    const Colour first = capture->Pixel(0, 0);
    for (int i = 0; i < 64 * 64; ++i)
      mixed += capture->Pixel(i % 64, i / 64) != first;
    ++reads;
  } while (!done);
  writer.join();
  EXPECT_EQ(mixed, 0);
}
