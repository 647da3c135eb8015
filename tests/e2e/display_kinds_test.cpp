// The native program on X displays unlike the usual one, each on an Xvfb of its own
// (MSW_XVFB_ARGS): a screen whose pixels are colormap cells, where a store into the colormap
// changes what the screen shows without any drawing; and a display of two screens, with the
// pointer on the one the program does not sample. Each change of a text is seen, however short.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "screen_checks.h"
#include "shown_texts.h"
#include "tests/support/program_under_test.h"
#include "tests/support/wake_ups.h"
#include "tests/support/x_session.h"

namespace {

// As in the freshness suite: just past the still period (2 s), so that the program rests, and
// before its first safety look; two ticks with room for a loaded machine; the safety look (1 s)
// with room.
constexpr int kRestingMs = 2200;
constexpr double kTicksSeconds = 0.6;
constexpr double kSafetySeconds = 3;

constexpr Point kSpot{500, 400};

// An override-redirect window of one pixel value, mapped on `root`.
Window Block(Display *dpy, Window root, int x, int y, int width, int height, unsigned long pixel) {
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = pixel;
  const Window w = XCreateWindow(dpy, root, x, y, static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XMapWindow(dpy, w);
  return w;
}

// The server's pixel for a colour on a 24-bit TrueColor screen: 0xRRGGBB.
unsigned long TrueColourPixel(Rgb c) {
  return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

bool Shows(ProgramUnderTest &program, const std::string &coordinates, const std::string &hex,
           double seconds) {
  return WaitFor(
      [&] {
        auto w = program.ReadWindow();
        return w && w->texts["Label_Coor"] == coordinates && w->texts["Label1x1"] == hex &&
               w->texts["Label5x5"] == hex && w->texts["Label20x20"] == hex;
      },
      seconds);
}

long WakeUps(pid_t pid) {
  return test_support::CountWakeUps(pid).all;
}

} // namespace

TEST(ColourMappedScreen, AColourStoredUnderAStillPointerShowsAwakeAndAtRest) {
  XSession x;
  Display *dpy = x.Dpy();
  const int screen = DefaultScreen(dpy);
  // GrayScale, PseudoColor and DirectColor: the classes whose colormaps clients may write.
  const int visualClass = DefaultVisual(dpy, screen)->c_class;
  ASSERT_TRUE(visualClass == GrayScale || visualClass == PseudoColor || visualClass == DirectColor)
      << "the server's default visual is of class " << visualClass << "; see MSW_XVFB_ARGS";
  const Colormap colormap = DefaultColormap(dpy, screen);
  unsigned long cell = 0;
  ASSERT_TRUE(XAllocColorCells(dpy, colormap, False, nullptr, 0, &cell, 1))
      << "no writable colour cell";
  // Stores a colour into the cell, and returns it as the server keeps it (in its own precision).
  const auto store = [&](Rgb c) {
    XColor colour{};
    colour.pixel = cell;
    colour.red = static_cast<unsigned short>((c & 0xFF) * 0x101);
    colour.green = static_cast<unsigned short>((c >> 8 & 0xFF) * 0x101);
    colour.blue = static_cast<unsigned short>((c >> 16 & 0xFF) * 0x101);
    colour.flags = DoRed | DoGreen | DoBlue;
    XStoreColor(dpy, colormap, &colour);
    XQueryColor(dpy, colormap, &colour);
    XSync(dpy, False);
    return HexText(MakeRgb(colour.red >> 8, colour.green >> 8, colour.blue >> 8));
  };
  const Rgb colours[] = {MakeRgb(0xC0, 0x60, 0x30), MakeRgb(0x30, 0x60, 0xC0)};
  std::string shown = store(colours[0]);
  const Window root = RootWindow(dpy, screen);
  Block(dpy, root, 0, 0, x.Width(), x.Height(), BlackPixel(dpy, screen));
  Block(dpy, root, kSpot.x - 100, kSpot.y - 100, 200, 200, cell);
  XSync(dpy, False);

  auto program = MakeLinuxProgram(std::getenv("MSW_LINUX_EXE"));
  program->Start();
  x.MovePointer(kSpot.x, kSpot.y);
  ASSERT_TRUE(Shows(*program, Coordinates(kSpot), shown, 10));

  // First while it is awake (the pointer just came), then twice at rest. Nothing is drawn: only
  // the colormap changes.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    if (round > 0)
      SleepMs(kRestingMs);
    shown = store(colours[(round + 1) % 2]);
    EXPECT_TRUE(Shows(*program, Coordinates(kSpot), shown, kTicksSeconds))
        << "the stored colour " << shown << " was not shown";
  }
  EXPECT_TRUE(program->Running());
  program->Stop();
}

TEST(PointerOnAnotherScreen, ShowsTheUnknownStateAndRestsThere) {
  XSession x;
  Display *dpy = x.Dpy();
  ASSERT_GE(ScreenCount(dpy), 2) << "one screen only; see MSW_XVFB_ARGS";
  const int ours = DefaultScreen(dpy);
  const int other = ours == 0 ? 1 : 0;
  // Real pixels the program must never show for a pointer it cannot place: what is at (0, 0)
  // of its own screen (its own window, with no window manager), and where the pointer is on
  // the other one.
  const Rgb elsewhere = MakeRgb(0x40, 0x20, 0xA0);
  const Rgb spot = MakeRgb(0xC0, 0x60, 0x30);
  const Window root = RootWindow(dpy, ours);
  Block(dpy, root, 0, 0, x.Width(), x.Height(), TrueColourPixel(MakeRgb(0x80, 0x80, 0x80)));
  Block(dpy, root, kSpot.x - 100, kSpot.y - 100, 200, 200, TrueColourPixel(spot));
  Block(dpy, RootWindow(dpy, other), 0, 0, DisplayWidth(dpy, other), DisplayHeight(dpy, other),
        TrueColourPixel(elsewhere));
  XSync(dpy, False);

  auto program = MakeLinuxProgram(std::getenv("MSW_LINUX_EXE"));
  program->Start();
  x.MovePointer(kSpot.x, kSpot.y);
  ASSERT_TRUE(Shows(*program, Coordinates(kSpot), HexText(spot), 10));
  ShownTexts colours("Label1x1");
  ASSERT_TRUE(colours.Found());

  const std::string unknown = "x=0, y=0", white = HexText(MakeRgb(255, 255, 255));
  const auto neverReal = [&](double seconds, const char *when) {
    for (const std::string &text : colours.For(seconds))
      EXPECT_EQ(text, white) << "a real pixel shown " << when;
  };
  // Only a warp takes the pointer to another screen here: XTest moves it within its screen.
  XWarpPointer(dpy, None, RootWindow(dpy, other), 0, 0, 0, 0, 320, 240);
  XSync(dpy, False);
  EXPECT_TRUE(Shows(*program, unknown, white, kSafetySeconds)) << "not the unknown state";
  // Moved there as a mouse moves it (the server reports raw motion): still nothing to show.
  for (int step = 1; step <= 5; ++step) {
    XTestFakeMotionEvent(dpy, other, 320 + 7 * step, 240 - 3 * step, CurrentTime);
    XSync(dpy, False);
    SleepMs(40);
  }
  // Long enough for the program to rest, and for a tick that samples a real pixel to show.
  neverReal(kRestingMs / 1000.0, "for a pointer on another screen");
  EXPECT_TRUE(Shows(*program, unknown, white, 0)) << "not the unknown state after moves there";
  const long before = WakeUps(program->Pid());
  SleepMs(3000);
  // At rest: once a safety look, as over a still screen of its own (see the freshness suite).
  EXPECT_LE(WakeUps(program->Pid()) - before, 5) << "it does not rest";
  neverReal(0, "at rest");
  // Back on its own screen.
  const Point back{kSpot.x + 10, kSpot.y + 10};
  XWarpPointer(dpy, None, root, 0, 0, 0, 0, back.x, back.y);
  XSync(dpy, False);
  EXPECT_TRUE(Shows(*program, Coordinates(back), HexText(spot), kSafetySeconds))
      << "back on its own screen";
  EXPECT_TRUE(program->Running());
  program->Stop();
}
