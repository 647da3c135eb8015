#include "platform/screencast/frame_store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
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
// bytes after each row; held by the store as a stream's buffer is.
struct Frame final : HeldFrame {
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
  FrameView View() const override { return {bytes.data(), stride, width, height, layout}; }
  int width, height;
  PixelLayout layout;
  std::size_t stride;
  std::vector<std::uint8_t> bytes;
};

template <typename... Args> std::shared_ptr<const Frame> Held(Args... args) {
  return std::make_shared<const Frame>(args...);
}

// A frame that hands over any view, readable or not.
struct ViewFrame final : HeldFrame {
  explicit ViewFrame(const FrameView &view) : view(view) {}
  FrameView View() const override { return view; }
  FrameView view;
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

// Two monitors side by side at scale 1: 4 x 3 at (0, 0) in BGRx, 2 x 2 at (4, 1) in RGBx with
// padded rows.
FrameStore &TwoMonitors(FrameStore &store) {
  store.Reset({{0, 0, true, 4, 3}, {4, 1, true, 2, 2}});
  store.StoreFrame(0, Held(4, 3, kBgrx, Left));
  store.StoreFrame(1, Held(2, 2, kRgbx, Right, 12));
  return store;
}

} // namespace

TEST(FrameStore, ReadsEachMonitorAtItsDesktopPlaceAndLeavesTheRestWhite) {
  FrameStore store;
  TwoMonitors(store);
  CaptureBuffer capture(3);
  EXPECT_FALSE(store.Copy(capture, 3, 0)) << "no square is the pointer's yet";
  EXPECT_EQ(capture.Pixel(0, 0), kWhite);
  store.StorePointer(0, 3, 1);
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

// A stream whose buffers are taken back (renegotiating its size, unlinked) shows nothing: the
// pointer's position is not shown without its picture, while a gap beside it changes nothing.
TEST(FrameStore, NoPointerWhileItsMonitorShowsNoFrame) {
  FrameStore store;
  store.Reset({{0, 0, true, 4, 3}, {4, 1, true, 2, 2}});
  store.StorePointer(0, 1, 1); // a pointer before the first frame
  EXPECT_FALSE(store.Pointer());
  EXPECT_TRUE(store.AwaitsPicture());
  auto left = Held(4, 3, kBgrx, Left), right = Held(2, 2, kRgbx, Right);
  store.StoreFrame(0, left);
  store.StoreFrame(1, right);
  ASSERT_TRUE(store.Pointer());
  EXPECT_FALSE(store.AwaitsPicture());

  const struct {
    const char *what;
    std::size_t withdrawn, pointed;
    bool shown;
  } cases[] = {
      {"the pointer's monitor", 0, 0, false},
      {"another monitor", 1, 0, true},
      {"the pointer's other monitor", 1, 1, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    store.StoreFrame(0, left);
    store.StoreFrame(1, right);
    store.StorePointer(c.pointed, 1, 1);
    store.Withdraw(c.withdrawn, c.withdrawn == 0 ? left.get() : right.get());
    EXPECT_EQ(store.Pointer().has_value(), c.shown);
    EXPECT_EQ(store.AwaitsPicture(), !c.shown);
    CaptureBuffer capture(1);
    const auto at = store.Pointer().value_or(DesktopPoint{c.pointed == 0 ? 1 : 5, 2});
    EXPECT_EQ(store.Copy(capture, at.x, at.y), c.shown);
  }
  // The next frame brings the position back, where the stream last had it.
  store.StoreFrame(1, right);
  ASSERT_TRUE(store.Pointer());
  EXPECT_EQ(store.Pointer()->x, 5);
  EXPECT_EQ(store.Pointer()->y, 2);
}

// A gap is timed from its own start: a buffer taken back twice is one gap, a picture between
// two gaps makes the second a new one.
TEST(FrameStore, EachGapHasItsOwnStart) {
  FrameStore store;
  store.Reset({{0, 0, true, 4, 3}});
  auto first = Held(4, 3, kBgrx, Left), second = Held(4, 3, kBgrx, Left);
  store.StoreFrame(0, first);
  store.StorePointer(0, 1, 1);
  EXPECT_FALSE(store.PictureAwaitedSince());
  store.Withdraw(0, first.get());
  const auto gap = store.PictureAwaitedSince();
  ASSERT_TRUE(gap);
  store.Withdraw(0, first.get()); // already gone: the same gap
  EXPECT_EQ(store.PictureAwaitedSince(), gap);
  store.StoreFrame(0, second);
  EXPECT_FALSE(store.PictureAwaitedSince());
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  store.Withdraw(0, second.get());
  ASSERT_TRUE(store.PictureAwaitedSince());
  EXPECT_GT(*store.PictureAwaitedSince(), *gap);
}

TEST(FrameStore, IgnoresFramesItCannotRead) {
  FrameStore store;
  store.Reset({{0, 0}});
  store.StorePointer(0, 0, 0);
  const auto good = Held(2, 2, kBgrx, Red);
  store.StoreFrame(0, good);
  const FrameView view = good->View();
  const FrameView cases[] = {
      {nullptr, view.stride, 2, 2, kBgrx}, // no data
      {view.data, 7, 2, 2, kBgrx},         // rows shorter than the width
      {view.data, view.stride, 0, 2, kBgrx},
      {view.data, view.stride, 2, -1, kBgrx},
  };
  for (const FrameView &frame : cases)
    EXPECT_FALSE(store.StoreFrame(0, std::make_shared<ViewFrame>(frame)));
  EXPECT_FALSE(store.StoreFrame(3, Held(2, 2, kBgrx, Blue))); // no such monitor
  CaptureBuffer capture(2);
  ASSERT_TRUE(store.Copy(capture, 0, 0));
  EXPECT_EQ(capture.Pixel(1, 1), Rgb(255, 0, 0)); // the last good frame stays
}

TEST(StreamContext, ServesTheTickFromOneInstant) {
  FrameStore store;
  store.Reset({{0, 0}});
  store.StorePointer(0, 20, 20);
  store.StoreFrame(0, Held(40, 40, kBgrx, Red));
  StreamContext context(store);
  context.Expect(SampleSquare(20, 20, 20));
  auto first = context.NewCapture(1);
  ASSERT_TRUE(context.Copy(*first, 20, 20));
  // A new frame between two samples of one tick does not show in the second.
  store.StoreFrame(0, Held(40, 40, kBgrx, Blue));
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
  store.StorePointer(0, 0, 0);
  store.StoreFrame(0, Held(
                          2, 2, kBgrx, +[](int, int) { return Rgb(0, 0, 0); }));
  StreamContext expected(store), plain(store);
  expected.Expect(SampleSquare(0, 0, 20));
  EXPECT_EQ(GetColor2(0, 0, 5, expected), GetColor2(0, 0, 5, plain));
  EXPECT_EQ(GetColor2(0, 0, 5, plain), Rgb(214, 214, 214)); // 21 * 255 / 25, rounded down
  EXPECT_EQ(GetColor2(1, 1, 1, plain), Rgb(0, 0, 0));
}

namespace {

// Squares read by ticks while `store(i)` stores frame i of 2000 on another thread, each frame
// of one colour: how many read pixels differ from their square's first. Both sides are
// counted, not timed, so a busy machine changes only how they interleave.
int MixedPixelsWhileStoring(const FrameStore &store, const std::function<void(int)> &storeFrame) {
  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  std::thread writer([&] {
    while (reads == 0) // the reader is under way before the first store
      std::this_thread::yield();
    for (int i = 0; i < 2000; ++i)
      storeFrame(i);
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
  return mixed;
}

} // namespace

TEST(StreamContext, NeverSeesAFrameHalfWritten) {
  FrameStore store;
  store.Reset({{0, 0}});
  store.StorePointer(0, 0, 0);
  const auto red = Held(64, 64, kBgrx, Red), blue = Held(64, 64, kBgrx, Blue);
  EXPECT_EQ(MixedPixelsWhileStoring(store, [&](int i) { store.StoreFrame(0, i % 2 ? red : blue); }),
            0);
}

TEST(FrameStore, ReadsThePointersMonitorAndOthersOnlyInTheDesktopsOwnPixels) {
  // Monitor A (a 4 x 3 picture, Left) and B (2 x 2, Right); the 3 x 3 square at (2, 0) is
  // read. A monitor's size on the desktop equal to its picture's is scale 1; {x, y, placed,
  // width, height}. In the grids, 'A' and 'B' name the monitor a pixel comes from, '-' a pixel
  // left white.
  enum { kNone = -1, kA = 0, kB = 1 };
  const MonitorOrigin a1{0, 0, true, 4, 3}; // A at scale 1
  const struct {
    const char *what;
    MonitorOrigin a, b;
    int pointerOn; // kNone, or the monitor the pointer is on, at its pixel (1, 1)
    const char *grid[3];
  } cases[] = {
      {"no pointer yet: nothing", a1, {4, 1, true, 2, 2}, kNone, {"---", "---", "---"}},
      {"side by side, pointer on B", a1, {4, 1, true, 2, 2}, kB, {"AA-", "AAB", "AAB"}},
      {"overlapping, pointer on A", a1, {3, 1, true, 2, 2}, kA, {"AA-", "AAB", "AAB"}},
      {"overlapping, pointer on B: B where both are",
       a1,
       {3, 1, true, 2, 2},
       kB,
       {"AA-", "ABB", "ABB"}},
      // Mixed scales: B's picture has twice the pixels of its place on the desktop.
      {"B scaled, pointer on A: A alone", a1, {3, 1, true, 1, 1}, kA, {"AA-", "AA-", "AA-"}},
      {"A scaled, pointer on B: B alone",
       {0, 0, true, 2, 1},
       {4, 1, true, 2, 2},
       kB,
       {"---", "--B", "--B"}},
      {"no sizes given: the pointer's monitor alone", {0, 0}, {4, 1}, kB, {"---", "--B", "--B"}},
      {"both unplaced, pointer on A: A alone",
       {0, 0, false, 4, 3},
       {0, 0, false, 2, 2},
       kA,
       {"AA-", "AA-", "AA-"}},
      {"both unplaced, pointer on B: B alone",
       {0, 0, false, 4, 3},
       {2, 0, false, 2, 2},
       kB,
       {"BB-", "BB-", "---"}},
      {"A placed, B unplaced, pointer on A: A alone",
       a1,
       {1, 0, false, 2, 2},
       kA,
       {"AA-", "AA-", "AA-"}},
      {"A placed, B unplaced, pointer on B: B alone",
       a1,
       {1, 0, false, 2, 2},
       kB,
       {"B--", "B--", "---"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    FrameStore store;
    store.Reset({c.a, c.b});
    store.StoreFrame(kA, Held(4, 3, kBgrx, Left));
    store.StoreFrame(kB, Held(2, 2, kRgbx, Right, 12));
    if (c.pointerOn != kNone)
      store.StorePointer(c.pointerOn, 1, 1);
    CaptureBuffer capture(3);
    const std::string grid = std::string(c.grid[0]) + c.grid[1] + c.grid[2];
    EXPECT_EQ(store.Copy(capture, 2, 0), grid != "---------");
    for (int row = 0; row < 3; ++row)
      for (int column = 0; column < 3; ++column) {
        const int x = 2 + column, y = row;
        const char from = c.grid[row][column];
        const Colour expected = from == 'A'   ? Left(x - c.a.x, y - c.a.y)
                                : from == 'B' ? Right(x - c.b.x, y - c.b.y)
                                              : kWhite;
        EXPECT_EQ(capture.Pixel(column, row), expected) << column << "," << row;
      }
  }
}

TEST(FrameStore, PointerIsItsMonitorsOriginPlusItsStreamPixel) {
  FrameStore store;
  store.Reset({{100, 50}, {-30, 0, false}});
  store.StoreFrame(0, Held(8, 8, kBgrx, Red));
  store.StoreFrame(1, Held(8, 8, kBgrx, Blue));
  store.StorePointer(0, 3, 4);
  EXPECT_EQ(store.Pointer()->x, 103);
  EXPECT_EQ(store.Pointer()->y, 54);
  // The pointer stays on its monitor until a stream reports it on another.
  store.StorePointer(1, 2, 2);
  EXPECT_EQ(store.Pointer()->x, -28);
  EXPECT_EQ(store.Pointer()->y, 2);
}

namespace {

// Memory the store reads in place, as a stream's buffer; counts as released once its last
// holder lets go.
struct VectorFrame final : HeldFrame {
  VectorFrame(int side, Colour colour) : pixels(Frame(side, side, kBgrx, Red)) { Fill(colour); }
  FrameView View() const override { return pixels.View(); }
  void Fill(Colour colour) {
    for (std::size_t i = 0; i < pixels.bytes.size(); i += 4) {
      pixels.bytes[i + kBgrx.red] = colour & 0xFF;
      pixels.bytes[i + kBgrx.green] = colour >> 8 & 0xFF;
      pixels.bytes[i + kBgrx.blue] = colour >> 16 & 0xFF;
    }
  }
  Frame pixels;
};

} // namespace

TEST(FrameStore, ReadsHeldFramesInPlaceAndLetsGoOfThemWhenTold) {
  FrameStore store;
  store.Reset({{0, 0}, {2, 0}});
  store.StorePointer(0, 1, 1);
  auto first = std::make_shared<VectorFrame>(2, Rgb(255, 0, 0));
  ASSERT_TRUE(store.StoreFrame(0, first));
  std::weak_ptr<VectorFrame> watch = first;
  CaptureBuffer capture(1);
  // Read where the producer keeps it: no copy was taken.
  first->Fill(Rgb(0, 255, 0));
  ASSERT_TRUE(store.Copy(capture, 1, 1));
  EXPECT_EQ(capture.Pixel(0, 0), Rgb(0, 255, 0));

  // A newer frame replaces it: the store holds the old one no more.
  auto second = std::make_shared<VectorFrame>(2, Rgb(0, 0, 255));
  ASSERT_TRUE(store.StoreFrame(0, second));
  first.reset();
  EXPECT_TRUE(watch.expired());

  // Withdrawing a frame that is not shown any more leaves the shown one alone.
  auto other = std::make_shared<VectorFrame>(2, Rgb(1, 2, 3));
  store.Withdraw(0, other.get());
  store.Withdraw(1, second.get());
  ASSERT_TRUE(store.Copy(capture, 1, 1));
  EXPECT_EQ(capture.Pixel(0, 0), Rgb(0, 0, 255));
  store.Withdraw(0, second.get());
  EXPECT_EQ(second.use_count(), 1);
  EXPECT_FALSE(store.Copy(capture, 1, 1));

  // Frames it cannot read, or for no such monitor, are not held.
  auto unreadable = std::make_shared<VectorFrame>(2, Rgb(0, 0, 0));
  unreadable->pixels.width = 0;
  EXPECT_FALSE(store.StoreFrame(0, unreadable));
  EXPECT_FALSE(store.StoreFrame(2, second));
  EXPECT_FALSE(store.StoreFrame(0, std::shared_ptr<const HeldFrame>()));
  EXPECT_EQ(unreadable.use_count(), 1);
  EXPECT_EQ(second.use_count(), 1);

  // A reset lets go of every frame.
  ASSERT_TRUE(store.StoreFrame(1, second));
  store.Clear();
  EXPECT_EQ(second.use_count(), 1);
}

TEST(StreamContext, NeverReadsAHeldFrameAfterItWasReplaced) {
  // The producer's way with its buffers: it rewrites a buffer as soon as the store shows a newer
  // one, as PipeWire refills a buffer given back. A read of a replaced frame would meet it half
  // rewritten.
  FrameStore store;
  store.Reset({{0, 0}});
  store.StorePointer(0, 0, 0);
  std::shared_ptr<VectorFrame> pool[2];
  for (auto &frame : pool)
    frame = std::make_shared<VectorFrame>(64, Rgb(255, 0, 0));
  EXPECT_EQ(MixedPixelsWhileStoring(store,
                                    [&](int i) {
                                      VectorFrame &next = *pool[i % 2]; // the one last replaced
                                      next.Fill(i % 2 ? Rgb(255, 0, 0) : Rgb(0, 0, 255));
                                      store.StoreFrame(0, pool[i % 2]);
                                    }),
            0);
}
