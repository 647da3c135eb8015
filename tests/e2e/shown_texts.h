#pragma once
// Every text one of the native program's controls shows, in the order it shows them, read from
// the control window's name as each change is announced (PropertyNotify): a text shown for a
// single tick is not missed, as polling might miss it.
#include <X11/Xlib.h>

#include <functional>
#include <string>
#include <vector>

class ShownTexts {
public:
  // On a connection of its own to the display $DISPLAY names; the program's window must be up.
  explicit ShownTexts(const std::string &control);
  ~ShownTexts();
  ShownTexts(const ShownTexts &) = delete;
  ShownTexts &operator=(const ShownTexts &) = delete;

  bool Found() const { return control_ != 0; }
  // The texts shown since the last call, each change once, until one of them is `wanted` or
  // `seconds` pass.
  std::vector<std::string> Until(const std::string &wanted, double seconds);
  // Those that come within `seconds`.
  std::vector<std::string> For(double seconds);

private:
  std::vector<std::string> Collect(const std::function<bool(const std::string &)> &enough,
                                   double seconds);
  std::string Name() const;

  Display *dpy_;
  Window control_ = 0;
  Atom wmName_, netWmName_;
  std::string last_; // the last text taken
};
