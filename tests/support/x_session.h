#pragma once
// The test's own X client: it paints a pattern of known pixels, moves the pointer, clicks and
// types through XTest, and reads pixels back from the screen.
#include <X11/Xlib.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using Rgb = std::uint32_t; // 0x00BBGGRR, like the program's colours

constexpr Rgb MakeRgb(int r, int g, int b) {
  return static_cast<Rgb>(r | g << 8 | b << 16);
}

struct Point {
  int x, y;
};

class XSession {
public:
  XSession();
  ~XSession();
  XSession(const XSession &) = delete;
  XSession &operator=(const XSession &) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }

  // A full-screen window under everything else, showing `pixels` (row-major, Width x Height).
  void ShowPattern(const std::vector<Rgb> &pixels);

  void MovePointer(int x, int y);
  Point PointerPosition();
  void Click(int x, int y);
  void Type(const std::string &keysymName); // "space", "a", "Return"
  Rgb Pixel(int x, int y);

  // The top-level window whose name is `name`, or 0.
  Window FindTopLevel(const std::string &name);
  void Focus(Window w);
  Display *Dpy() const { return dpy_; }

private:
  Display *dpy_;
  int width_, height_;
  Window pattern_ = 0;
};

// Polls `done` every 50 ms until it holds or `seconds` pass; returns whether it held.
bool WaitFor(const std::function<bool()> &done, double seconds = 10.0);
void SleepMs(int ms);
