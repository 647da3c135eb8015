/*
 * Drives the native program from outside: it is spawned as a child process, and its state is read
 * from window attributes and properties over a separate X connection. Windows are found by title
 * and by the control names on their children, and are looked up again on each call, so no window
 * id outlives the call that found it. The reads depend on the display and not on the child handle,
 * while closing needs both. A window that cannot be found gives an empty optional from the reads
 * and -1 from closing.
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdexcept>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/program_under_test.h"
#include "tests/support/x_message.h"
#include "tests/support/x_property.h"
#include "tests/support/x_session.h"

namespace {

// Reads the native program's windows: each control is a child window whose name is its text
// and whose _MSW_CONTROL_NAME says which control it is.
class LinuxProgram : public ProgramUnderTest {
public:
  LinuxProgram(std::string exe, std::string outputFile)
      : exe_(std::move(exe)), outputFile_(std::move(outputFile)), dpy_(XOpenDisplay(nullptr)) {
    if (!dpy_)
      throw std::runtime_error("cannot open the test display");
  }
  ~LinuxProgram() override {
    Stop();
    XCloseDisplay(dpy_);
  }

  std::string Name() const override { return "linux"; }

  void Start() override {
    test_support::SpawnOptions options;
    options.outputFile = outputFile_;
    child_ = std::make_unique<test_support::ChildProcess>(std::vector<std::string>{exe_}, options);
    // Spawning returns before the program has drawn anything, so the start counts as done only
    // once the main window can be read with its controls.
    if (!WaitFor([this] { return ReadWindow().has_value(); }, 30))
      throw std::runtime_error("the program's window did not appear");
  }

  // Destroying the ChildProcess ends the program: SIGTERM first, SIGKILL if it outlasts the grace
  // period. With no child this does nothing.
  void Stop() override { child_.reset(); }
  bool Running() override { return child_ && child_->Running(); }
  pid_t Pid() const override { return child_ ? child_->Pid() : 0; }

  std::optional<WindowState> ReadWindow() override {
    const Window main = TopLevel("mSwatchet v1.04");
    if (!main)
      return std::nullopt;
    WindowState w;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(dpy_, main, &a))
      return std::nullopt;
    Window child;
    // The x and y in the attributes are relative to the parent, which may be a window manager's
    // frame, so the client origin is translated to root coordinates instead.
    XTranslateCoordinates(dpy_, main, DefaultRootWindow(dpy_), 0, 0, &w.clientX, &w.clientY,
                          &child);
    // Outer and client sizes are the same here, because the frame belongs to the window manager
    // and is not measured.
    w.clientWidth = w.outerWidth = a.width;
    w.clientHeight = w.outerHeight = a.height;
    w.caption = NameOf(main);
    for (const Window c : Children(main)) {
      const std::string control = Property(c, "_MSW_CONTROL_NAME");
      XWindowAttributes ca{};
      // Children without a control name are not the program's controls, and one whose attributes
      // cannot be read is left out rather than failing the whole read.
      if (control.empty() || !XGetWindowAttributes(dpy_, c, &ca))
        continue;
      w.texts[control] = NameOf(c);
      w.bounds[control] = {ca.x, ca.y, ca.width, ca.height};
    }
    return w;
  }

  std::optional<SizeLimits> ReadSizeLimits() override {
    const Window main = TopLevel("mSwatchet v1.04");
    XSizeHints hints{};
    long supplied = 0;
    if (!main || !XGetWMNormalHints(dpy_, main, &hints, &supplied))
      return std::nullopt;
    SizeLimits l;
    // A hint field means something only when its flag is set; otherwise the limit stays 0, which
    // stands for no bound.
    if (hints.flags & PMinSize)
      l.minWidth = hints.min_width, l.minHeight = hints.min_height;
    if (hints.flags & PMaxSize)
      l.maxWidth = hints.max_width, l.maxHeight = hints.max_height;
    return l;
  }

  std::optional<MessageState> ReadMessage() override {
    const Window box = TopLevel("mswatchet");
    if (!box)
      return std::nullopt;
    MessageState m;
    m.title = NameOf(box);
    for (const Window c : Children(box))
      if (Property(c, "_MSW_CONTROL_NAME") == "MessageText")
        m.text = NameOf(c);
    return m;
  }

  int Close() override {
    const Window main = TopLevel("mSwatchet v1.04");
    if (!main || !child_)
      return -1;
    test_support::SendDeleteWindow(dpy_, main);
    // A program that ignores the request gives -1 and is left running. Once it has ended, Stop
    // sends no signal and only returns the recorded exit code.
    if (!WaitFor([this] { return !child_->Running(); }, 10))
      return -1;
    return child_->Stop();
  }

  void CloseMessage() override {
    const Window box = TopLevel("mswatchet");
    for (const Window c : Children(box))
      if (Property(c, "_MSW_CONTROL_NAME") == "OK") {
        Window child;
        int x = 0, y = 0;
        // The click needs screen coordinates, so a point 3 pixels inside the button is translated
        // to the root window.
        XTranslateCoordinates(dpy_, c, DefaultRootWindow(dpy_), 3, 3, &x, &y, &child);
        XSession session;
        session.Click(x, y);
      }
  }

  void MoveTo(int x, int y) override {
    if (const Window main = TopLevel("mSwatchet v1.04")) {
      XMoveWindow(dpy_, main, x, y);
      // Xlib buffers requests; the sync sends the move and waits until the server has processed
      // it.
      XSync(dpy_, False);
    }
  }

  std::optional<std::vector<Bounds>> ReadMonitors() override { return std::nullopt; }

private:
  std::vector<Window> Children(Window w) { return test_support::ChildWindows(dpy_, w); }

  // A root child, or the child of one: a reparenting window manager puts its frame between.
  // Some frames carry the client's title too (mutter's frames client), so the program's
  // window is the one with the program's controls in it.
  Window TopLevel(const std::string &name) {
    // The title is compared exactly, so the main window and the message box, whose titles differ,
    // are never taken for each other.
    const auto ours = [&](Window w) { return Viewable(w) && NameOf(w) == name && HasControls(w); };
    for (const Window w : Children(DefaultRootWindow(dpy_))) {
      if (ours(w))
        return w;
      for (const Window c : Children(w))
        if (ours(c))
          return c;
    }
    return 0;
  }

  bool HasControls(Window w) {
    for (const Window c : Children(w))
      if (!Property(c, "_MSW_CONTROL_NAME").empty())
        return true;
    return false;
  }

  bool Viewable(Window w) {
    XWindowAttributes a{};
    // IsViewable also requires every ancestor to be mapped, so a window inside a hidden frame does
    // not count.
    return XGetWindowAttributes(dpy_, w, &a) && a.map_state == IsViewable;
  }

  std::string Property(Window w, const char *name) {
    return test_support::PropertyBytes(dpy_, w, XInternAtom(dpy_, name, False));
  }

  std::string NameOf(Window w) {
    // The UTF-8 name is preferred; WM_NAME serves when that property is missing or empty.
    const std::string utf8 = Property(w, "_NET_WM_NAME");
    return utf8.empty() ? Property(w, "WM_NAME") : utf8;
  }

  std::string exe_, outputFile_;
  Display *dpy_;
  std::unique_ptr<test_support::ChildProcess> child_;
};

} // namespace

std::unique_ptr<ProgramUnderTest> MakeLinuxProgram(const std::string &exe,
                                                   const std::string &outputFile) {
  return std::make_unique<LinuxProgram>(exe, outputFile);
}
