/*
 * Acts as a user and an observer on the test display through a single X connection. The
 * constructor opens it, checks for XTest and notes the screen size, which ShowPattern then uses to
 * index its pixels. Input is faked through XTest, with a sync after each step so that the server
 * has it before the next begins. FindTopLevel walks the window tree, and WaitFor polls for effects
 * that other clients produce in their own time.
 */
#include "tests/support/x_session.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

#include "tests/support/x_picture.h"
#include "tests/support/x_property.h"

namespace {

// Windows come and go while the suite looks (a message box closing): a request on one that is
// gone is no reason to end the test, as Xlib's default handler would.
int IgnoreVanishedWindows(Display *dpy, XErrorEvent *e) {
  // These three errors are dropped silently; others are printed, and the test carries on in both
  // cases.
  if (e->error_code == BadWindow || e->error_code == BadDrawable || e->error_code == BadMatch)
    return 0;
  char text[256];
  XGetErrorText(dpy, e->error_code, text, sizeof text);
  std::fprintf(stderr, "X error %d: %s\n", e->error_code, text);
  return 0;
}

} // namespace

XSession::XSession() : dpy_(XOpenDisplay(nullptr)) {
  if (!dpy_)
    throw std::runtime_error("cannot open the test display");
  // Xlib has one error handler for the whole process, so this also covers other connections the
  // test opens.
  XSetErrorHandler(IgnoreVanishedWindows);
  int event, error, major, minor;
  if (!XTestQueryExtension(dpy_, &event, &error, &major, &minor))
    throw std::runtime_error("the test display has no XTest");
  width_ = DisplayWidth(dpy_, DefaultScreen(dpy_));
  height_ = DisplayHeight(dpy_, DefaultScreen(dpy_));
}

XSession::~XSession() {
  // Still 0 if ShowPattern was never called.
  if (pattern_)
    XDestroyWindow(dpy_, pattern_);
  XCloseDisplay(dpy_);
}

void XSession::ShowPattern(const std::vector<Rgb> &pixels) {
  // The pixels must hold at least Width x Height entries, since the lookup has no bounds check.
  pattern_ = test_support::CreatePictureWindow(dpy_, width_, height_, [&](int x, int y) {
    return pixels[static_cast<size_t>(y) * width_ + x];
  });
  XStoreName(dpy_, pattern_, "mSwatchet test pattern");
  XMapWindow(dpy_, pattern_);
  XLowerWindow(dpy_, pattern_);
  XSync(dpy_, False);
}

void XSession::MovePointer(int x, int y) {
  XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), x, y, CurrentTime);
  XSync(dpy_, False);
}

Point XSession::PointerPosition() {
  Window root = 0, child = 0;
  int x = 0, y = 0, windowX = 0, windowY = 0;
  unsigned int buttons = 0;
  XQueryPointer(dpy_, DefaultRootWindow(dpy_), &root, &child, &x, &y, &windowX, &windowY, &buttons);
  return {x, y};
}

void XSession::Click(int x, int y) {
  MovePointer(x, y);
  // Leaves the program time to react to the motion before the button goes down.
  SleepMs(50);
  XTestFakeButtonEvent(dpy_, 1, True, CurrentTime);
  XSync(dpy_, False);
  SleepMs(30);
  XTestFakeButtonEvent(dpy_, 1, False, CurrentTime);
  XSync(dpy_, False);
}

void XSession::Type(const std::string &keysymName) {
  const KeySym sym = XStringToKeysym(keysymName.c_str());
  // 0 means that no key of the current keyboard mapping carries the symbol.
  const KeyCode code = XKeysymToKeycode(dpy_, sym);
  if (!code)
    throw std::runtime_error("no key for " + keysymName);
  XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
  XSync(dpy_, False);
  SleepMs(20);
  XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
  XSync(dpy_, False);
}

Rgb XSession::Pixel(int x, int y) {
  const Window root = DefaultRootWindow(dpy_);
  XImage *image = XGetImage(dpy_, root, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image)
    throw std::runtime_error("cannot read the screen");
  const unsigned long p = XGetPixel(image, 0, 0);
  // Moves the channel down to bit 0 and stretches it to 0..255. Eight bits stay as they are; with
  // five bits 31 gives 255 and 16 gives 16 * 255 / 31 = 131, rounded down.
  const auto channel = [&](unsigned long mask) {
    return static_cast<int>((p & mask) >> test_support::MaskShift(mask)) * 255 /
           static_cast<int>(mask >> test_support::MaskShift(mask));
  };
  const Rgb c =
      MakeRgb(channel(image->red_mask), channel(image->green_mask), channel(image->blue_mask));
  XDestroyImage(image);
  return c;
}

namespace {

// The innermost window of that name: some window managers' frames (mutter's frames client)
// carry the client's title too, and the client is inside its frame.
Window FindNamed(Display *dpy, Window w, const std::string &name, int depth) {
  // Children are tried before the window itself, so a client wins over a frame with the same
  // title.
  if (depth > 0)
    for (const Window child : test_support::ChildWindows(dpy, w))
      if (const Window found = FindNamed(dpy, child, name, depth - 1))
        return found;
  char *found = nullptr;
  bool match = false;
  if (XFetchName(dpy, w, &found) && found) {
    match = name == found;
    XFree(found);
  }
  return match ? w : 0;
}

} // namespace

Window XSession::FindTopLevel(const std::string &name) {
  // Two levels below the root reach an unframed window as a child and a framed one as a
  // grandchild.
  return FindNamed(dpy_, DefaultRootWindow(dpy_), name, 2);
}

void XSession::Focus(Window w) {
  // The server refuses the focus to a window that is not viewable with BadMatch, which the error
  // handler drops.
  XSetInputFocus(dpy_, w, RevertToParent, CurrentTime);
  XSync(dpy_, False);
}

bool WaitFor(const std::function<bool()> &done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (done())
      return true;
    SleepMs(50);
  }
  // One last look, so a condition met during the final sleep still counts, and `done` runs at
  // least once even with no time allowed.
  return done();
}

void SleepMs(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
