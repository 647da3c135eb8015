// The native program on X displays unlike the usual one, each on an Xvfb of its own
// (MSW_XVFB_ARGS): a screen whose pixels are colormap cells, where a store into the colormap
// changes what the screen shows without any drawing.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "screen_checks.h"
#include "tests/support/program_under_test.h"
#include "tests/support/x_session.h"

namespace {

// As in the freshness suite: just past the still period (2 s), so that the program rests, and
// before its first safety look; two ticks with room for a loaded machine.
constexpr int kRestingMs = 2200;
constexpr double kTicksSeconds = 0.6;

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
