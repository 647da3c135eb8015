/*
 * Follows one control's text by its window properties and the X server's notices that they
 * changed. The constructor finds the window and notes its current text; Until and For then hand
 * Collect a stop condition and a time limit. They share last_ and the connection's event queue, so
 * each call carries on where the one before it stopped.
 */
#include "shown_texts.h"

#include <poll.h>

#include <chrono>
#include <stdexcept>

#include "tests/support/x_property.h"

namespace {

constexpr const char *kTitle = "mSwatchet v1.04";

} // namespace

ShownTexts::ShownTexts(const std::string &control) : dpy_(XOpenDisplay(nullptr)) {
  if (!dpy_)
    throw std::runtime_error("cannot open the test display");
  wmName_ = XInternAtom(dpy_, "WM_NAME", False);
  netWmName_ = XInternAtom(dpy_, "_NET_WM_NAME", False);
  const Atom controlName = XInternAtom(dpy_, "_MSW_CONTROL_NAME", False);
  const auto named = [&](Window w, Atom property, const std::string &text) {
    return test_support::PropertyBytes(dpy_, w, property) == text;
  };
  // The main window is a child of the root, or of a window manager's frame there.
  std::vector<Window> tops;
  for (const Window w : test_support::ChildWindows(dpy_, DefaultRootWindow(dpy_))) {
    tops.push_back(w);
    for (const Window c : test_support::ChildWindows(dpy_, w))
      tops.push_back(c);
  }
  // Either title property may match. Without a matching control control_ stays 0, so Found() is
  // false and Collect returns an empty list at once.
  for (const Window top : tops) {
    if (!named(top, wmName_, kTitle) && !named(top, netWmName_, kTitle))
      continue;
    for (const Window c : test_support::ChildWindows(dpy_, top))
      if (named(c, controlName, control))
        control_ = c;
  }
  if (!control_)
    return;
  // Events are selected before the first read: a change between the two is still announced, while
  // the other order could lose it.
  XSelectInput(dpy_, control_, PropertyChangeMask);
  XSync(dpy_, False);
  last_ = Name(); // what it shows before: not a change
}

ShownTexts::~ShownTexts() {
  XCloseDisplay(dpy_);
}

std::string ShownTexts::Name() const {
  const std::string utf8 = test_support::PropertyBytes(dpy_, control_, netWmName_);
  return utf8.empty() ? test_support::PropertyBytes(dpy_, control_, wmName_) : utf8;
}

std::vector<std::string> ShownTexts::Until(const std::string &wanted, double seconds) {
  return Collect([&](const std::string &text) { return text == wanted; }, seconds);
}

std::vector<std::string> ShownTexts::For(double seconds) {
  return Collect([](const std::string &) { return false; }, seconds);
}

std::vector<std::string> ShownTexts::Collect(const std::function<bool(const std::string &)> &enough,
                                             double seconds) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  std::vector<std::string> texts;
  if (!control_)
    return texts;
  for (;;) {
    // The queue is emptied before poll, because events Xlib has already read no longer make the
    // socket readable.
    while (XPending(dpy_) > 0) {
      XEvent event;
      XNextEvent(dpy_, &event);
      if (event.type != PropertyNotify || event.xproperty.window != control_ ||
          (event.xproperty.atom != wmName_ && event.xproperty.atom != netWmName_))
        continue;
      // Read as it is announced: within a tick of being written.
      const std::string text = Name();
      // One text written to both properties brings two events; the second reads the same text and
      // is dropped.
      if (text == last_)
        continue;
      last_ = text;
      texts.push_back(text);
      // Events still queued stay there for the next call.
      if (enough(text))
        return texts;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    // Less than a millisecond left counts as 0 and ends the wait, which also keeps a negative
    // timeout, endless for poll, from being passed.
    if (left.count() <= 0)
      return texts;
    pollfd fd{ConnectionNumber(dpy_), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left.count()));
  }
}
