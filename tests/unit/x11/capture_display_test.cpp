// The screen as the program reads it: squares of the root window, on and off screen.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "colour/sampling.h"
#include "display_fixture.h"
#include "platform/x11/core/x_errors.h"
#include "platform/x11/sampling/sampler.h"
#include "platform/x11/sampling/shared_pixels.h"
#include "platform/x11/sampling/tick_query.h"
#include "tests/support/x_picture.h"

#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>

using namespace platform;

namespace {

// A different colour at nearly every pixel.
Colour PatternAt(int x, int y) {
  return Rgb((x * 7 + y) & 0xFF, (y * 3) & 0xFF, (x ^ y) & 0xFF);
}

class CaptureTest : public DisplayTest {
protected:
  void SetUp() override {
    DisplayTest::SetUp();
    const int screen = DefaultScreen(observer);
    width = DisplayWidth(observer, screen);
    height = DisplayHeight(observer, screen);
    ASSERT_EQ(DefaultDepth(observer, screen), 24);
    pattern = test_support::CreatePictureWindow(observer, width, height, PatternAt);
    XMapWindow(observer, pattern);
    XSync(observer, False);
    ASSERT_TRUE(WaitForPattern());
  }

  bool WaitForPattern() {
    for (int i = 0; i < 100; ++i) {
      if (ScreenPixel(37, 11) == PatternAt(37, 11) && ScreenPixel(500, 400) == PatternAt(500, 400))
        return true;
      Pump(20);
    }
    return false;
  }

  // What a square capture at (left, top) must hold: the pattern, white off screen.
  Colour Expected(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height)
      return kWhite;
    return PatternAt(x, y);
  }

  bool AnyOnScreen(int left, int top, int side) const {
    return left < width && top < height && left + side > 0 && top + side > 0;
  }

  void ExpectSquare(int left, int top, int side) {
    ExpectSquare(*backend->GetDesktopDC(), left, top, side);
  }

  void ExpectSquare(ScreenContext &dc, int left, int top, int side) {
    const auto capture = dc.NewCapture(side);
    EXPECT_EQ(dc.Copy(*capture, left, top), AnyOnScreen(left, top, side)) << left << "," << top;
    int wrong = 0;
    for (int row = 0; row < side; ++row)
      for (int column = 0; column < side; ++column)
        wrong += capture->Pixel(column, row) != Expected(left + column, top + row);
    EXPECT_EQ(wrong, 0) << "square " << side << " at " << left << "," << top;
  }

  int width = 0, height = 0;
  Window pattern = None;
};

TEST_F(CaptureTest, SquaresOnScreenHoldTheScreensPixels) {
  ExpectSquare(100, 200, 20);
  ExpectSquare(0, 0, 1);
  ExpectSquare(width - 1, height - 1, 1);
  ExpectSquare(500, 300, 5);
}

TEST_F(CaptureTest, OffScreenPixelsStayWhite) {
  ExpectSquare(-2, -2, 5);                // top-left corner
  ExpectSquare(width - 3, -2, 5);         // top-right
  ExpectSquare(-2, height - 3, 5);        // bottom-left
  ExpectSquare(width - 2, height - 2, 5); // bottom-right
  ExpectSquare(-10, 300, 21);             // across the left edge
  ExpectSquare(400, height - 4, 21);      // across the bottom edge
  ExpectSquare(-30, -30, 20);             // wholly off: nothing copied
  ExpectSquare(width, 0, 5);
}

// A tick's squares share a centre: the expected square, the largest, is read once and serves
// the others with the pixels reads of their own would give; a square outside it is read anew.
TEST_F(CaptureTest, AnExpectedSquareIsReadOnceForEveryCopyInside) {
  Display *display = S().connection.Dpy();
  for (const auto &[x, y] : {std::pair{500, 300}, std::pair{3, 4}, std::pair{width - 2, height - 1},
                             std::pair{-5, 100}, std::pair{-30, -30}}) {
    const auto dc = backend->GetDesktopDC();
    const Square expected = SampleSquare(x, y, 20);
    dc->Expect(expected);
    XNoOp(display); // Xlib then counts the requests its XCB side sent
    const unsigned long before = NextRequest(display);
    for (const int size : {1, 5, 20}) {
      const auto [left, top, side] = SampleSquare(x, y, size);
      ExpectSquare(*dc, left, top, side);
    }
    const bool read = AnyOnScreen(expected.left, expected.top, expected.side);
    EXPECT_EQ(NextRequest(display) - before, read ? 1u : 0u) << x << "," << y;

    ExpectSquare(*dc, x + 30, y, 5);
    EXPECT_EQ(NextRequest(display) - before, (read ? 1u : 0u) + AnyOnScreen(x + 30, y, 5))
        << "outside the expected square: a read of its own";
  }
}

// A tick asks where the pointer is and, in the same questions, for the pixels where its last step
// takes it: while it keeps its pace, that is all it asks.
TEST_F(CaptureTest, ATickWhereThePointersStepLeadsNeedsNoReadOfItsOwn) {
  Display *display = S().connection.Dpy();
  struct Case {
    const char *what;
    int fromX, fromY, toX, toY, nextX, nextY;
    unsigned reads;
  };
  const Case cases[] = {
      {"still", 500, 300, 500, 300, 500, 300, 0},
      {"keeps its step", 485, 285, 500, 300, 515, 315, 0},
      {"turns by 12 pixels", 485, 300, 500, 300, 515, 312, 0},
      {"starts from a stand", 500, 300, 500, 300, 515, 315, 1},
      {"turns back", 485, 285, 500, 300, 485, 285, 1},
      {"still, the read square cut by the screen's corner", 2, 3, 2, 3, 2, 3, 0},
      {"into the corner", width - 32, height - 31, width - 17, height - 16, width - 2, height - 1,
       0},
  };
  for (const Case &c : cases) {
    for (const auto &[x, y] : {std::pair{c.fromX, c.fromY}, std::pair{c.toX, c.toY}}) {
      MovePointer(x, y);
      const auto dc = backend->GetDesktopDC(); // the ticks before: learn the pointer's step
      Point p;
      ASSERT_TRUE(backend->GetPhysicalCursorPos(p));
      ASSERT_EQ(std::pair(p.x, p.y), std::pair(x, y));
    }
    MovePointer(c.nextX, c.nextY);
    const auto dc = backend->GetDesktopDC();
    XNoOp(display); // Xlib then counts the requests its XCB side sent
    const unsigned long asked = NextRequest(display);
    Point p;
    ASSERT_TRUE(backend->GetPhysicalCursorPos(p));
    ASSERT_EQ(std::pair(p.x, p.y), std::pair(c.nextX, c.nextY));
    XNoOp(display);
    // A guess that missed is asked again with the pointer's answer, before anything is written
    // (a read, or a copy into shared memory and a question that shows it done).
    EXPECT_EQ(NextRequest(display) - asked - 1 > 0, c.reads > 0) << c.what;
    dc->Expect(SampleSquare(p.x, p.y, 20));
    XNoOp(display);
    const unsigned long before = NextRequest(display);
    for (const int size : {1, 5, 20}) {
      const auto [left, top, side] = SampleSquare(p.x, p.y, size);
      ExpectSquare(*dc, left, top, side);
    }
    EXPECT_EQ(NextRequest(display) - before, 0u) << c.what << ": a read of its own";
  }
}

TEST_F(CaptureTest, QuestionsWhoseReadFailsFallBackQuietly) {
  testing::internal::CaptureStderr();
  {
    // The screen shrank after its size was read: the pixels' request fails, the pointer's not.
    x11::TickQuery query(S().connection, Square{width - 20, 0, 41}, width + 100, height);
    EXPECT_TRUE(query.Pointer());
    EXPECT_EQ(query.Pixels(Square{width - 10, 5, 21}), nullptr);
    // Through shared memory the copy leaves what lies off the screen as it was: white, as a
    // capture starts, never what an earlier copy left there.
    const x11::SharedPixels shared(XGetXCBConnection(S().connection.Dpy()), S().connection.Root(),
                                   64);
    x11::TickQuery earlier(S().connection, Square{width - 41, 0, 41}, width, height, &shared);
    ASSERT_NE(earlier.Pixels(Square{width - 31, 5, 21}), nullptr);
    x11::TickQuery beyond(S().connection, Square{width - 20, 0, 41}, width + 100, height, &shared);
    EXPECT_TRUE(beyond.Pointer());
    if (const auto pixels = beyond.Pixels(Square{width - 10, 5, 21})) {
      int wrong = 0;
      for (int row = 0; row < 21; ++row)
        for (int column = 0; column < 21; ++column)
          wrong += pixels->Pixel(column, row) != Expected(width - 10 + column, 5 + row);
      EXPECT_EQ(wrong, 0) << "pixels beyond the screen";
    }
    // Questions left unasked drops its answers.
    x11::TickQuery unread(S().connection, Square{10, 10, 41}, width, height);
  }
  XSync(S().connection.Dpy(), False);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a failed guess says nothing";
  ExpectSquare(10, 10, 5);
}

// The server writes a tick's pixels into shared memory, or sends them in its reply when the
// square does not fit there: the same pixels either way, at the screen's edges too.
TEST_F(CaptureTest, QuestionsReadTheSamePixelsThroughSharedMemory) {
  const x11::Connection &connection = S().connection;
  x11::SharedPixels shared(XGetXCBConnection(connection.Dpy()), connection.Root(), 45);
  ASSERT_TRUE(shared.Ready()) << "Xvfb offers MIT-SHM";
  ASSERT_NE(shared.Pixmap(), 0u) << "and pixmaps over it";
  struct Case {
    const char *what;
    Square guess, wanted;
  };
  const Case cases[] = {
      {"inside", {480, 280, 45}, {490, 290, 21}},
      {"the guess's corner", {480, 280, 45}, {504, 304, 21}},
      {"one pixel", {100, 100, 1}, {100, 100, 1}},
      {"across the top-left corner", {-22, -22, 45}, {-10, -10, 21}},
      {"across the bottom-right corner",
       {width - 23, height - 23, 45},
       {width - 11, height - 11, 21}},
      {"too large for the memory: in the reply", {400, 300, 61}, {420, 320, 21}},
  };
  for (const Case &c : cases) {
    for (const x11::SharedPixels *memory : {&shared, static_cast<x11::SharedPixels *>(nullptr)}) {
      x11::TickQuery query(connection, c.guess, width, height, memory);
      const auto pixels = query.Pixels(c.wanted);
      ASSERT_NE(pixels, nullptr) << c.what;
      int wrong = 0;
      for (int row = 0; row < c.wanted.side; ++row)
        for (int column = 0; column < c.wanted.side; ++column)
          wrong +=
              pixels->Pixel(column, row) != Expected(c.wanted.left + column, c.wanted.top + row);
      EXPECT_EQ(wrong, 0) << c.what << (memory ? ", shared" : ", in the reply");
    }
  }
  // A read into the memory asked again when the guess missed: the second one's pixels.
  x11::TickQuery query(connection, Square{100, 100, 21}, width, height, &shared);
  query.Ensure(Square{700, 500, 21});
  const auto pixels = query.Pixels(Square{700, 500, 21});
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(pixels->Pixel(3, 4), Expected(703, 504));
}

// A pacer and timers of the test's own beside the back end's, with one tick that asked for the
// screen and the pointer and ended: the sampler parks the next tick's questions for its slot,
// `interval` ms on.
struct ParkedTick {
  x11::TimerQueue timers;
  x11::TickPacer pacer{timers};
  x11::TimerQueue::Id tick;
  x11::Sampler sampler;
  x11::Millis due = 0;

  ParkedTick(x11::Session &s, x11::Millis interval)
      : tick(timers.Add(interval, [] {})),
        sampler(s.connection, s.screenSize, s.loop, pacer, /*side=*/true) {
    timers.SetEnabled(tick, true, x11::NowMs());
    due = *timers.Deadline(tick);
    pacer.TickStarts(tick, x11::NowMs());
    pacer.Looked();
    {
      // As a tick asks: the pointer, found where it was not before, sets the next one's guess.
      const auto screen = sampler.Screen();
      sampler.Pointer();
    }
    pacer.TickEnded(tick, x11::NowMs());
  }
  // The answer made the tick due: at its slot, or earlier when woken.
  bool Answered() const { return *timers.Deadline(tick) <= due; }
};

// Parked questions are answered at their time, with what the screen holds then: drawing made
// after they were parked, before their time, is in their pixels. One is parked at a time.
TEST_F(CaptureTest, ParkedQuestionsReadTheScreenAtTheirTimeNotWhenParked) {
  MovePointer(300, 200);
  Pump(50);
  ParkedTick rig(S(), 3000);
  ASSERT_TRUE(rig.sampler.Parks()) << "Xvfb offers SYNC's server clock and counters";
  ASSERT_TRUE(rig.sampler.Parked()) << "the tick's end parked the next one's questions";
  EXPECT_FALSE(rig.sampler.Park(Square{}, 0)) << "a second request while one is parked";

  const Colour cover = Rgb(0x12, 0x34, 0x56);
  const Window over =
      XCreateSimpleWindow(observer, DefaultRootWindow(observer), 280, 180, 41, 41, 0, 0, 0x123456);
  XMapRaised(observer, over);
  XSync(observer, False);
  ASSERT_EQ(ScreenPixel(300, 200), cover);
  EXPECT_EQ(rig.sampler.Take(), nullptr) << "taken before its answer";

  ASSERT_TRUE(PumpUntil([&rig] { return rig.Answered(); }, 15000)) << "never answered";
  EXPECT_GE(x11::NowMs(), rig.due - 100) << "answered long before its time";
  const auto query = rig.sampler.Take();
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(query->Pointer(), (x11::RootPoint{300, 200}));
  const Square square = x11::SampledAround({300, 200});
  const auto pixels = query->Pixels(square);
  ASSERT_NE(pixels, nullptr);
  int old = 0;
  for (int row = 0; row < square.side; ++row)
    for (int column = 0; column < square.side; ++column)
      old += pixels->Pixel(column, row) != cover;
  EXPECT_EQ(old, 0) << "pixels of when the questions were parked, not of their time";
  EXPECT_EQ(rig.sampler.Take(), nullptr) << "taken twice";
  EXPECT_TRUE(rig.sampler.Park(Square{}, 0)) << "taken, the next may be parked";
  XDestroyWindow(observer, over);
}

// Raised wake counter: the parked wait ends at once, and its answer runs the tick then.
TEST_F(CaptureTest, TheWakeCounterEndsAParkedWaitEarly) {
  MovePointer(410, 320);
  Pump(50);
  ParkedTick rig(S(), 60000);
  ASSERT_TRUE(rig.sampler.Parked());
  Pump(200);
  EXPECT_FALSE(rig.Answered()) << "a minute's wait answered at once";
  rig.sampler.Wake();
  ASSERT_TRUE(PumpUntil([&rig] { return rig.Answered(); }, 10000)) << "the wake did not end it";
  const auto query = rig.sampler.Take();
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(query->Pointer(), (x11::RootPoint{410, 320}));
  // Woken is no sign of a server that does not hold requests: the next still waits.
  ASSERT_TRUE(rig.sampler.Parks());
  ASSERT_TRUE(rig.sampler.Park(Square{}, 60000));
  Pump(200);
  EXPECT_TRUE(rig.sampler.Parked());
  EXPECT_EQ(rig.sampler.Take(), nullptr) << "a second minute's wait answered at once";
}

// A tick that runs locked (it looked at nothing) leaves nothing parked: the questions parked
// for it are woken, their answer dropped, never shown by a later tick.
TEST_F(CaptureTest, ALockedTickLeavesNothingParked) {
  ParkedTick rig(S(), 60000);
  ASSERT_TRUE(rig.sampler.Parked());
  rig.pacer.TickStarts(rig.tick, x11::NowMs());
  rig.pacer.TickEnded(rig.tick, x11::NowMs()); // locked
  EXPECT_TRUE(rig.timers.Held(rig.tick));
  ASSERT_TRUE(PumpUntil([&rig] { return !rig.sampler.Parked(); }, 10000))
      << "still parked while locked";
  EXPECT_EQ(rig.sampler.Take(), nullptr);
  // Unlocked (an event), its tick asks itself.
  rig.timers.SetEnabled(rig.tick, true, x11::NowMs());
  rig.pacer.TickStarts(rig.tick, x11::NowMs());
  EXPECT_FALSE(rig.pacer.OnAnswer()) << "the locked tick's answer shown later";
  rig.pacer.TickEnded(rig.tick, x11::NowMs());
}

TEST_F(CaptureTest, CornerSamplesAverageOffScreenPixelsAsWhite) {
  const auto dc = backend->GetDesktopDC();
  for (const auto &[x, y, size] : {std::tuple{0, 0, 5}, std::tuple{width - 1, height - 1, 20},
                                   std::tuple{0, height / 2, 20}, std::tuple{10, 10, 1}}) {
    const int half = size / 2, side = 2 * half + 1;
    long r = 0, g = 0, b = 0;
    for (int j = 0; j < side; ++j)
      for (int i = 0; i < side; ++i) {
        const Colour c = Expected(x - half + i, y - half + j);
        r += c & 0xFF;
        g += (c >> 8) & 0xFF;
        b += (c >> 16) & 0xFF;
      }
    const long n = static_cast<long>(side) * side;
    EXPECT_EQ(GetColor2(x, y, size, *dc), Rgb(r / n, g / n, b / n))
        << "size " << size << " at " << x << "," << y;
  }
}

TEST_F(CaptureTest, ExtremeCoordinatesRaiseNoXError) {
  testing::internal::CaptureStderr();
  {
    const auto dc = backend->GetDesktopDC();
    const auto capture = dc->NewCapture(20);
    EXPECT_FALSE(dc->Copy(*capture, INT_MAX - 5, INT_MAX - 5));
    EXPECT_FALSE(dc->Copy(*capture, INT_MIN, INT_MIN));
    EXPECT_FALSE(dc->Copy(*capture, INT_MIN, 5));
    EXPECT_EQ(capture->Pixel(0, 0), kWhite);
    EXPECT_EQ(capture->Pixel(19, 19), kWhite);
    EXPECT_EQ(capture->Pixel(-1, 25), kWhite) << "outside the capture reads white";
  }
  XSync(S().connection.Dpy(), False);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(CaptureTest, FailingReadsAreToleratedNotFatal) {
  Display *display = S().connection.Dpy();
  const Window root = S().connection.Root();
  testing::internal::CaptureStderr();
  {
    // As when the screen shrinks between reading its size and reading its pixels.
    const x11::QuietRequests quiet(display);
    XImage *image = XGetImage(display, root, width - 2, 0, 10, 10, AllPlanes, ZPixmap);
    EXPECT_EQ(image, nullptr);
    EXPECT_TRUE(quiet.Failed());
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a quiet failure says nothing";

  testing::internal::CaptureStderr();
  XImage *image = XGetImage(display, root, width - 2, 0, 10, 10, AllPlanes, ZPixmap);
  EXPECT_EQ(image, nullptr);
  const std::string reported = testing::internal::GetCapturedStderr();
  EXPECT_NE(reported.find("X error"), std::string::npos) << "an unexpected error is reported";
  // ... and the program is still here to read the screen.
  ExpectSquare(10, 10, 5);
}

TEST_F(CaptureTest, QuietScopesKeepTheirRequestsApart) {
  Display *display = S().connection.Dpy();
  const Window gone =
      XCreateSimpleWindow(observer, DefaultRootWindow(observer), 0, 0, 1, 1, 0, 0, 0);
  XDestroyWindow(observer, gone);
  XSync(observer, False);
  const Window mine = S().clipboard.Handle();
  const auto write = [&](Window w) {
    XChangeProperty(display, w, XA_STRING, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>("x"), 1);
  };
  testing::internal::CaptureStderr();
  {
    const x11::QuietRequests outer(display);
    write(gone); // answered only at the XSync below, many scopes later
    for (int i = 0; i < 10000; ++i) {
      const x11::QuietRequests inner(display);
      write(mine);
    }
    write(gone);
    XSync(display, False);
    EXPECT_TRUE(outer.Failed());
  }
  {
    const x11::QuietRequests clean(display);
    write(mine);
    XSync(display, False);
    EXPECT_FALSE(clean.Failed());
  }
  write(gone); // outside every scope
  XSync(display, False);
  const std::string reported = testing::internal::GetCapturedStderr();
  EXPECT_EQ(reported.find("X error"), reported.rfind("X error")) << reported;
  EXPECT_NE(reported.find("X error"), std::string::npos) << "the error outside is reported";
}

TEST_F(CaptureTest, AnotherClientCannotResizeTheScreen) {
  // A ConfigureNotify for the root that another client sends, with a made-up size.
  for (const auto &[claimedWidth, claimedHeight] :
       {std::pair{0, 0}, std::pair{100, 100}, std::pair{65535, 65535}}) {
    XEvent event{};
    event.xconfigure.type = ConfigureNotify;
    event.xconfigure.event = event.xconfigure.window = DefaultRootWindow(observer);
    event.xconfigure.width = claimedWidth;
    event.xconfigure.height = claimedHeight;
    ASSERT_TRUE(
        XSendEvent(observer, DefaultRootWindow(observer), False, StructureNotifyMask, &event));
    XSync(observer, False);
    Pump(50);
    ExpectSquare(500, 300, 5);
    ExpectSquare(width - 3, height - 3, 5);
  }
}

TEST_F(CaptureTest, PointerPositionOnTheRoot) {
  for (const auto &[x, y] :
       {std::pair{123, 456}, std::pair{0, 0}, std::pair{width - 1, height - 1}}) {
    MovePointer(x, y);
    Point p;
    ASSERT_TRUE(backend->GetPhysicalCursorPos(p));
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, y);
  }
}

} // namespace
