/*
 * Ties X and Xft handles to C++ lifetimes. XResource holds the move, reset and destroy logic once,
 * and a small traits struct per resource kind supplies the handle type, its null value and the
 * call that frees it. Colours have a class of their own, because freeing one takes a visual and a
 * colormap as well. Since freeing goes through the display, owners must be emptied or destroyed
 * before that display is closed.
 */
#pragma once
// One move-only owner per kind of X resource. Each frees its handle exactly once, through the
// display it came from, and never throws doing so.
#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <utility>

namespace platform::x11 {

template <class Traits> class XResource {
public:
  using Handle = typename Traits::Handle;

  XResource() noexcept = default;
  // Takes ownership of the handle. The display may be null only for kinds whose Free ignores it,
  // as Connection does for the display itself.
  XResource(Display *display, Handle handle) noexcept : display_(display), handle_(handle) {}
  ~XResource() { Reset(); }
  // The source is left with a null handle, so its destructor frees nothing.
  XResource(XResource &&other) noexcept
      : display_(other.display_), handle_(std::exchange(other.handle_, Traits::Null())) {}
  XResource &operator=(XResource &&other) noexcept {
    // Without this test, moving an owner onto itself would free the handle it is meant to keep.
    if (this != &other) {
      // The old handle goes first, while display_ is still the display it came from.
      Reset();
      display_ = other.display_;
      handle_ = std::exchange(other.handle_, Traits::Null());
    }
    return *this;
  }
  XResource(const XResource &) = delete;
  XResource &operator=(const XResource &) = delete;

  Handle Get() const noexcept { return handle_; }
  explicit operator bool() const noexcept { return handle_ != Traits::Null(); }
  void Reset() noexcept {
    if (handle_ != Traits::Null())
      Traits::Free(display_, handle_);
    // Nulling the handle makes a second Reset, or the destructor after a Reset, do nothing.
    handle_ = Traits::Null();
  }

private:
  Display *display_ = nullptr;
  // This alone tells whether something is owned; display_ may stay set after a move or a Reset.
  Handle handle_ = Traits::Null();
};

// The handle is itself the display, so the display argument goes unused.
struct DisplayTraits {
  using Handle = Display *;
  static Handle Null() noexcept { return nullptr; }
  static void Free(Display *, Handle h) noexcept { XCloseDisplay(h); }
};
// Destroying a window also destroys its subwindows, so the owner of a child window has to let go
// before the owner of its parent does.
struct WindowTraits {
  using Handle = Window;
  static Handle Null() noexcept { return 0; }
  static void Free(Display *d, Handle h) noexcept { XDestroyWindow(d, h); }
};
struct PixmapTraits {
  using Handle = Pixmap;
  static Handle Null() noexcept { return 0; }
  static void Free(Display *d, Handle h) noexcept { XFreePixmap(d, h); }
};
struct GcTraits {
  using Handle = GC;
  static Handle Null() noexcept { return nullptr; }
  static void Free(Display *d, Handle h) noexcept { XFreeGC(d, h); }
};
struct CursorTraits {
  using Handle = ::Cursor;
  static Handle Null() noexcept { return 0; }
  static void Free(Display *d, Handle h) noexcept { XFreeCursor(d, h); }
};
// XDestroyImage frees the pixel data along with the structure, so data supplied by the caller must
// come from malloc or be detached from the image first.
struct ImageTraits {
  using Handle = XImage *;
  static Handle Null() noexcept { return nullptr; }
  static void Free(Display *, Handle h) noexcept { XDestroyImage(h); }
};
struct XftFontTraits {
  using Handle = XftFont *;
  static Handle Null() noexcept { return nullptr; }
  static void Free(Display *d, Handle h) noexcept { XftFontClose(d, h); }
};
// Frees the Xft drawing context only; the window or pixmap it draws on keeps its own owner.
struct XftDrawTraits {
  using Handle = XftDraw *;
  static Handle Null() noexcept { return nullptr; }
  static void Free(Display *, Handle h) noexcept { XftDrawDestroy(h); }
};
struct ImTraits {
  using Handle = XIM;
  static Handle Null() noexcept { return nullptr; }
  static void Free(Display *, Handle h) noexcept { XCloseIM(h); }
};
struct IcTraits {
  using Handle = XIC;
  static Handle Null() noexcept { return nullptr; }
  static void Free(Display *, Handle h) noexcept { XDestroyIC(h); }
};
// Anything Xlib allocated for the caller: property data, query results.
struct XMemoryTraits {
  using Handle = void *;
  static Handle Null() noexcept { return nullptr; }
  static void Free(Display *, Handle h) noexcept { XFree(h); }
};

using DisplayOwner = XResource<DisplayTraits>;
using WindowOwner = XResource<WindowTraits>;
using PixmapOwner = XResource<PixmapTraits>;
using GcOwner = XResource<GcTraits>;
using CursorOwner = XResource<CursorTraits>;
using ImageOwner = XResource<ImageTraits>;
using XftFontOwner = XResource<XftFontTraits>;
using XftDrawOwner = XResource<XftDrawTraits>;
using ImOwner = XResource<ImTraits>;
using IcOwner = XResource<IcTraits>;
using XMemoryOwner = XResource<XMemoryTraits>;

// A colour allocated for Xft drawing; on colour-mapped visuals it holds a colormap cell.
class XftColorOwner {
public:
  XftColorOwner() noexcept = default;
  XftColorOwner(Display *display, Visual *visual, Colormap colormap,
                const XRenderColor &value) noexcept
      : display_(display), visual_(visual), colormap_(colormap) {
    // A failed allocation does not throw: the owner just stays empty, and callers find out through
    // operator bool or a null Get().
    allocated_ = XftColorAllocValue(display, visual, colormap, &value, &colour_) != 0;
  }
  ~XftColorOwner() { Reset(); }
  // The colour is copied to the new owner and stays in the old one too; the flag alone decides
  // which of them frees it.
  XftColorOwner(XftColorOwner &&other) noexcept
      : display_(other.display_), visual_(other.visual_), colormap_(other.colormap_),
        colour_(other.colour_), allocated_(std::exchange(other.allocated_, false)) {}
  XftColorOwner &operator=(XftColorOwner &&other) noexcept {
    if (this != &other) {
      // Must come before the fields are overwritten: the old colour is freed with the display,
      // visual and colormap it was allocated from.
      Reset();
      display_ = other.display_;
      visual_ = other.visual_;
      colormap_ = other.colormap_;
      colour_ = other.colour_;
      allocated_ = std::exchange(other.allocated_, false);
    }
    return *this;
  }
  XftColorOwner(const XftColorOwner &) = delete;
  XftColorOwner &operator=(const XftColorOwner &) = delete;

  explicit operator bool() const noexcept { return allocated_; }
  const XftColor *Get() const noexcept { return allocated_ ? &colour_ : nullptr; }
  // 0 can also be a real pixel value, so test the owner itself to learn whether it holds a colour.
  unsigned long Pixel() const noexcept { return allocated_ ? colour_.pixel : 0; }
  void Reset() noexcept {
    if (allocated_)
      XftColorFree(display_, visual_, colormap_, &colour_);
    allocated_ = false;
  }

private:
  Display *display_ = nullptr;
  Visual *visual_ = nullptr;
  Colormap colormap_ = 0;
  XftColor colour_{};
  bool allocated_ = false;
};

} // namespace platform::x11
