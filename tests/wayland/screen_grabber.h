#pragma once
// Reads frames of a screen-cast PipeWire stream (mutter's, by node id) into memory, so that
// tests can look at pixels of a Wayland desktop, where the X root cannot be read.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/x_session.h" // Rgb

struct Frame {
  int width = 0, height = 0;
  std::uint64_t sequence = 0; // frames received before this one
  std::vector<Rgb> pixels;    // row-major
  Rgb At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Writes a frame as a binary PPM, for looking at what a failing test saw.
bool SaveFrame(const Frame &frame, const std::string &path);

class ScreenGrabber {
public:
  explicit ScreenGrabber(std::uint32_t node);
  ~ScreenGrabber();
  ScreenGrabber(const ScreenGrabber &) = delete;
  ScreenGrabber &operator=(const ScreenGrabber &) = delete;

  // A frame newer than the call when the screen changes within `seconds`, else the latest
  // (the compositor sends frames on damage only, so an unchanged screen sends none); empty
  // if none came at all.
  Frame Fresh(double seconds = 0.5);

  struct Impl;

private:
  std::unique_ptr<Impl> impl_;
};
