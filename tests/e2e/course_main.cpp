// The screen and pointer of one measuring course, for scripts/measure:
//
//   msw_course still|elsewhere|under|moving SECONDS
//
// still: the pointer still at (512, 384) over a still grey screen; elsewhere: the same, with a
// square far from the pointer changing colour 20 times a second; under: the square under the
// pointer taking a colour it never had before 20 times a second, so that every tick finds a new
// one whatever its phase; moving: the pointer moved through XTest (as a
// mouse moves it, with raw motion events) around an ellipse, a step every 50 ms.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

Window Square(Display *display, int x, int y, int side) {
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = 0x808080;
  const Window w =
      XCreateWindow(display, DefaultRootWindow(display), x, y, side, side, 0, CopyFromParent,
                    InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(display, w);
  return w;
}

// Step n's colour on the measuring display (24-bit TrueColor): each channel steps by an odd
// stride, so a colour comes back only after 256 steps (12.8 s).
unsigned long NewColour(long step) {
  const auto channel = [step](long stride) {
    return static_cast<unsigned long>((step * stride) & 0xFF);
  };
  return channel(37) << 16 | channel(91) << 8 | channel(151);
}

void Fill(Display *display, Window w, unsigned long pixel) {
  XSetWindowBackground(display, w, pixel);
  XClearWindow(display, w);
  XFlush(display);
}

} // namespace

int main(int argc, char **argv) {
  const std::string course = argc > 1 ? argv[1] : "";
  const double seconds = argc > 2 ? std::atof(argv[2]) : 0;
  if ((course != "still" && course != "elsewhere" && course != "under" && course != "moving") ||
      seconds <= 0) {
    std::fputs("usage: msw_course still|elsewhere|under|moving SECONDS\n", stderr);
    return 2;
  }
  Display *display = XOpenDisplay(nullptr);
  if (!display) {
    std::fputs("msw_course: cannot open the display\n", stderr);
    return 1;
  }
  const int screen = DefaultScreen(display);
  XTestFakeMotionEvent(display, screen, 512, 384, CurrentTime);
  const Window background = Square(display, 300, 200, 424); // grey around the pointer
  Window changing = 0;
  if (course == "elsewhere")
    changing = Square(display, 800, 600, 100);
  else if (course == "under")
    changing = Square(display, 462, 334, 100);
  XSync(display, False);

  const auto start = std::chrono::steady_clock::now();
  const auto end = start + std::chrono::duration<double>(seconds);
  const auto period = std::chrono::milliseconds(50);
  auto next = start;
  for (long step = 0; std::chrono::steady_clock::now() < end; ++step) {
    if (course == "under")
      Fill(display, changing, NewColour(step));
    else if (changing)
      Fill(display, changing, step % 2 ? 0x3060C0 : 0xC06030);
    else if (course == "moving") {
      const double a = step * 0.05;
      XTestFakeMotionEvent(display, screen, static_cast<int>(512 + 150 * std::cos(a)),
                           static_cast<int>(384 + 100 * std::sin(a)), CurrentTime);
      XFlush(display);
    } else {
      XSync(display, False);
      std::this_thread::sleep_until(end);
      break;
    }
    next += period;
    std::this_thread::sleep_until(next);
  }
  XDestroyWindow(display, background);
  if (changing)
    XDestroyWindow(display, changing);
  XCloseDisplay(display);
}
