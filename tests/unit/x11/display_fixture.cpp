/*
 * Exercises the back end and inspects it from outside, over two connections to one X server. Pump
 * and PumpUntil run the back end's own loop, while the window readers and the XTest input go
 * through the observer. What the observer sends is handled when the back end's loop next runs, so
 * a test sends, pumps, then looks. The builders at the end supply definitions for tests to vary.
 */
#include <gtest/gtest.h>

#include "display_fixture.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <thread>

#include "platform/x11/loop/event_loop.h"
#include "tests/support/x_property.h"

using namespace platform;
using namespace platform::x11;

namespace {

// The tests' fake clipboard manager talks to the server from a second thread.
const Status threadsReady = XInitThreads();

} // namespace

void DisplayTest::SetUp() {
  // XInitThreads has to precede other Xlib calls, so it runs during static initialization and its
  // result is tested here.
  ASSERT_TRUE(threadsReady);
  backend = std::make_unique<X11Backend>();
  observer = XOpenDisplay(nullptr);
  ASSERT_NE(observer, nullptr);
}

void DisplayTest::TearDown() {
  // gtest calls TearDown even after SetUp fails an assertion, so observer may still be null.
  if (observer)
    XCloseDisplay(observer);
  backend.reset();
}

void DisplayTest::Pump(int ms) {
  EventLoop::Options options;
  options.until = NowMs() + ms;
  S().loop.RunUntil([] { return false; }, options);
}

bool DisplayTest::PumpUntil(const std::function<bool()> &done, int ms) {
  // A short timer wakes the loop, so done() is looked at even when no event comes.
  TimerQueue &timers = S().loop.Timers();
  const auto wake = timers.Add(10, [] {});
  timers.SetEnabled(wake, true, NowMs());
  EventLoop::Options options;
  options.until = NowMs() + ms;
  const bool held = S().loop.RunUntil(done, options);
  // Left in the queue, the timer would go on waking later loops every 10 ms.
  timers.Remove(wake);
  return held;
}

Atom DisplayTest::Intern(const char *name) {
  // False creates the atom when the name is new, so a property nobody has set still gets a valid
  // atom.
  return XInternAtom(observer, name, False);
}

std::string DisplayTest::Bytes(Window w, const char *property) {
  return test_support::PropertyBytes(observer, w, Intern(property));
}

std::vector<long> DisplayTest::Longs(Window w, const char *property) {
  return test_support::PropertyLongs(observer, w, Intern(property));
}

std::string DisplayTest::PropertyType(Window w, const char *property) {
  const Atom type = test_support::ReadProperty(observer, w, Intern(property)).type;
  return type == None ? "(none)" : test_support::AtomName(observer, type);
}

std::string DisplayTest::FetchName(Window w) {
  char *name = nullptr;
  if (!XFetchName(observer, w, &name) || !name)
    return "(none)";
  const std::string result = name;
  XFree(name);
  return result;
}

std::vector<Window> DisplayTest::Children(Window w) {
  return test_support::ChildWindows(observer, w);
}

Window DisplayTest::ControlNamed(Window parent, const std::string &name) {
  for (const Window child : Children(parent))
    if (Bytes(child, "_MSW_CONTROL_NAME") == name)
      return child;
  return None;
}

Window DisplayTest::TopLevelNamed(const std::string &name) {
  for (const Window w : Children(DefaultRootWindow(observer)))
    if (FetchName(w) == name)
      return w;
  return None;
}

XRectangle DisplayTest::Geometry(Window w) {
  Window root, child;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border, depth;
  XGetGeometry(observer, w, &root, &x, &y, &width, &height, &border, &depth);
  // XGetGeometry gives x and y relative to the parent, so they are replaced by where the window's
  // origin falls on the root: a borderless child at 8,25 in a client area at 100,50 yields 108,75.
  XTranslateCoordinates(observer, w, root, 0, 0, &x, &y, &child);
  return {static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(width),
          static_cast<unsigned short>(height)};
}

bool DisplayTest::Viewable(Window w) {
  XWindowAttributes attributes{};
  // IsViewable needs every ancestor mapped too, so a mapped control on a hidden form gives false.
  return XGetWindowAttributes(observer, w, &attributes) && attributes.map_state == IsViewable;
}

Colour DisplayTest::ScreenPixel(int x, int y) {
  XImage *image = XGetImage(observer, DefaultRootWindow(observer), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image)
    return 0xFF000000; // no colour
  // Red moves to the low byte and blue to the third: pixel 0x112233 becomes 0x332211. The top byte
  // stays clear, so no real colour equals the failure value.
  const unsigned long p = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  // The test server is 24-bit RGB.
  return static_cast<Colour>((p >> 16) & 0xFF) | static_cast<Colour>(p & 0xFF00) |
         static_cast<Colour>((p & 0xFF) << 16);
}

void DisplayTest::MovePointer(int x, int y) {
  XTestFakeMotionEvent(observer, DefaultScreen(observer), x, y, CurrentTime);
  // XSync waits until the server has processed the request; False keeps events already queued for
  // the observer.
  XSync(observer, False);
}

void DisplayTest::Button(bool down) {
  XTestFakeButtonEvent(observer, 1, down, CurrentTime);
  XSync(observer, False);
}

void DisplayTest::Click(int x, int y) {
  MovePointer(x, y);
  Button(true);
  Button(false);
}

void DisplayTest::Key(const char *keysymName) {
  const KeyCode code = XKeysymToKeycode(observer, XStringToKeysym(keysymName));
  ASSERT_NE(code, 0) << keysymName;
  XTestFakeKeyEvent(observer, code, True, CurrentTime);
  XTestFakeKeyEvent(observer, code, False, CurrentTime);
  XSync(observer, False);
}

void DisplayTest::PressKeyCode(unsigned code) {
  XTestFakeKeyEvent(observer, code, True, CurrentTime);
  XTestFakeKeyEvent(observer, code, False, CurrentTime);
  XSync(observer, False);
}

void DisplayTest::Focus(Window w) {
  // The server refuses focus to a window that is not viewable, so w must be shown first.
  XSetInputFocus(observer, w, RevertToParent, CurrentTime);
  XSync(observer, False);
}

FormDef EmptyForm() {
  FormDef form;
  form.name = "TestForm";
  form.caption = u"Test form";
  form.clientWidth = 184;
  form.clientHeight = 122;
  form.minWidth = form.maxWidth = 200;
  form.minHeight = form.maxHeight = 160;
  return form;
}

ControlDef LabelDef(std::string name, int left, int top, Text caption, bool autoSize) {
  ControlDef c;
  c.name = std::move(name);
  c.kind = ControlKind::Label;
  c.left = left;
  c.top = top;
  c.width = 40;
  c.height = 13;
  c.caption = std::move(caption);
  c.autoSize = autoSize;
  return c;
}

ControlDef PanelDef(std::string name, int left, int top, Text caption) {
  ControlDef c;
  c.name = std::move(name);
  c.kind = ControlKind::Panel;
  c.left = left;
  c.top = top;
  // Placed at 8,25, the panel reaches to 58,66, inside EmptyForm's 184 by 122 client area.
  c.width = 50;
  c.height = 41;
  c.caption = std::move(caption);
  c.colour = kClActiveCaption;
  c.alignment = Alignment::Center;
  c.cursor = platform::Cursor::HandPoint;
  return c;
}
