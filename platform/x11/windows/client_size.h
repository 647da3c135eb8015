#pragma once
// The size of a form's X window. On Windows a form's size constraints hold its outer size and
// the client area is what the frame leaves; here the window manager owns the frame, so the X
// window is the client area alone.
#include "platform/gui.h"

namespace platform::x11 {

struct ClientSize {
  int width = 1, height = 1;
  // WM_NORMAL_HINTS; 0 where the form sets no such bound.
  int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
};

// The stored client size. Where the outer size is fixed (min = max), the client is fixed at the
// stored size: that is what the fixed frame left it. Other outer bounds say nothing about a
// frame we do not know, so they do not carry over.
ClientSize ClientSizeOf(const FormDef &def);

} // namespace platform::x11
