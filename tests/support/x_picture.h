#pragma once
// A picture of known pixels on the test display, for tests that read the screen back.
#include <X11/Xlib.h>

#include <cstdint>
#include <functional>

namespace test_support {

// How far a visual's or an image's colour mask lies from bit 0.
int MaskShift(unsigned long mask);

// An override-redirect window at the top left of the default screen, width x height, showing
// colourAt(x, y) (0x00BBGGRR). The picture is the window's background pixmap, so the server
// repaints it by itself. Not mapped yet.
Window CreatePictureWindow(Display *display, int width, int height,
                           const std::function<std::uint32_t(int x, int y)> &colourAt);

} // namespace test_support
