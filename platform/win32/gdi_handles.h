#pragma once
// One owner per kind of GDI handle. Each releases its handle the way it was obtained, moves
// but never copies, and never throws from its destructor.
#include <utility>

#include "platform/win32/windows_api.h"

namespace platform::win32 {

// A bitmap, font or brush, deleted when the owner goes. It must not be selected into a live DC
// at that point: ObjectSelection puts the previous object back first.
template <class Handle> class GdiObject {
public:
  GdiObject() noexcept = default;
  explicit GdiObject(Handle handle) noexcept : handle_(handle) {}
  ~GdiObject() noexcept { Reset(); }
  GdiObject(GdiObject &&other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  GdiObject &operator=(GdiObject &&other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  GdiObject(const GdiObject &) = delete;
  GdiObject &operator=(const GdiObject &) = delete;

  Handle Get() const noexcept { return handle_; }
  explicit operator bool() const noexcept { return handle_ != nullptr; }
  void Reset() noexcept {
    if (handle_)
      DeleteObject(handle_);
    handle_ = nullptr;
  }

private:
  Handle handle_ = nullptr;
};

using Bitmap = GdiObject<HBITMAP>;
using FontObject = GdiObject<HFONT>;
using Brush = GdiObject<HBRUSH>;

// A DC from GetDC or GetWindowDC, given back with ReleaseDC(window, dc).
class WindowDC {
public:
  WindowDC() noexcept = default;
  WindowDC(HDC dc, HWND releaseWith) noexcept : dc_(dc), window_(releaseWith) {}
  static WindowDC Client(HWND window) noexcept { return WindowDC(GetDC(window), window); }
  ~WindowDC() noexcept { Reset(); }
  WindowDC(WindowDC &&other) noexcept
      : dc_(std::exchange(other.dc_, nullptr)), window_(std::exchange(other.window_, nullptr)) {}
  WindowDC &operator=(WindowDC &&other) noexcept {
    if (this != &other) {
      Reset();
      dc_ = std::exchange(other.dc_, nullptr);
      window_ = std::exchange(other.window_, nullptr);
    }
    return *this;
  }
  WindowDC(const WindowDC &) = delete;
  WindowDC &operator=(const WindowDC &) = delete;

  HDC Get() const noexcept { return dc_; }
  explicit operator bool() const noexcept { return dc_ != nullptr; }

private:
  void Reset() noexcept {
    if (dc_)
      ReleaseDC(window_, dc_);
    dc_ = nullptr;
    window_ = nullptr;
  }

  HDC dc_ = nullptr;
  HWND window_ = nullptr;
};

// A memory DC from CreateCompatibleDC, deleted with DeleteDC.
class MemoryDC {
public:
  MemoryDC() noexcept = default;
  explicit MemoryDC(HDC compatibleWith) noexcept : dc_(CreateCompatibleDC(compatibleWith)) {}
  ~MemoryDC() noexcept { Reset(); }
  MemoryDC(MemoryDC &&other) noexcept : dc_(std::exchange(other.dc_, nullptr)) {}
  MemoryDC &operator=(MemoryDC &&other) noexcept {
    if (this != &other) {
      Reset();
      dc_ = std::exchange(other.dc_, nullptr);
    }
    return *this;
  }
  MemoryDC(const MemoryDC &) = delete;
  MemoryDC &operator=(const MemoryDC &) = delete;

  HDC Get() const noexcept { return dc_; }
  explicit operator bool() const noexcept { return dc_ != nullptr; }

private:
  void Reset() noexcept {
    if (dc_)
      DeleteDC(dc_);
    dc_ = nullptr;
  }

  HDC dc_ = nullptr;
};

// An object selected into a DC; the object it displaced goes back in when this ends.
class ObjectSelection {
public:
  ObjectSelection() noexcept = default;
  ObjectSelection(HDC dc, HGDIOBJ object) noexcept : dc_(dc), previous_(SelectObject(dc, object)) {
    if (!previous_ || previous_ == HGDI_ERROR)
      dc_ = nullptr, previous_ = nullptr;
  }
  ~ObjectSelection() noexcept { Reset(); }
  ObjectSelection(ObjectSelection &&other) noexcept
      : dc_(std::exchange(other.dc_, nullptr)), previous_(std::exchange(other.previous_, nullptr)) {
  }
  ObjectSelection &operator=(ObjectSelection &&other) noexcept {
    if (this != &other) {
      Reset();
      dc_ = std::exchange(other.dc_, nullptr);
      previous_ = std::exchange(other.previous_, nullptr);
    }
    return *this;
  }
  ObjectSelection(const ObjectSelection &) = delete;
  ObjectSelection &operator=(const ObjectSelection &) = delete;

  explicit operator bool() const noexcept { return dc_ != nullptr; }

private:
  void Reset() noexcept {
    if (dc_)
      SelectObject(dc_, previous_);
    dc_ = nullptr;
    previous_ = nullptr;
  }

  HDC dc_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

// BeginPaint ... EndPaint.
class PaintSession {
public:
  explicit PaintSession(HWND window) noexcept : window_(window) { dc_ = BeginPaint(window, &ps_); }
  ~PaintSession() noexcept { Reset(); }
  PaintSession(PaintSession &&other) noexcept
      : window_(std::exchange(other.window_, nullptr)), dc_(std::exchange(other.dc_, nullptr)),
        ps_(other.ps_) {}
  PaintSession &operator=(PaintSession &&other) noexcept {
    if (this != &other) {
      Reset();
      window_ = std::exchange(other.window_, nullptr);
      dc_ = std::exchange(other.dc_, nullptr);
      ps_ = other.ps_;
    }
    return *this;
  }
  PaintSession(const PaintSession &) = delete;
  PaintSession &operator=(const PaintSession &) = delete;

  HDC Dc() const noexcept { return dc_; }

private:
  void Reset() noexcept {
    if (window_)
      EndPaint(window_, &ps_);
    window_ = nullptr;
    dc_ = nullptr;
  }

  HWND window_ = nullptr;
  HDC dc_ = nullptr;
  PAINTSTRUCT ps_{};
};

// A memory DC with a bitmap of its own selected into it: the off-screen surface of a screen
// capture or of a buffered paint. Torn down in order: bitmap out, bitmap deleted, DC deleted.
// Not movable: the selection refers to the DC it lives beside.
class BitmapCanvas {
public:
  // Throws EOSError when the system cannot provide the DC or the bitmap.
  BitmapCanvas(HDC compatibleWith, int width, int height);
  BitmapCanvas(const BitmapCanvas &) = delete;
  BitmapCanvas &operator=(const BitmapCanvas &) = delete;

  HDC Dc() const noexcept { return dc_.Get(); }
  int Width() const noexcept { return width_; }
  int Height() const noexcept { return height_; }

private:
  MemoryDC dc_;
  Bitmap bitmap_;
  ObjectSelection selection_;
  int width_, height_;
};

} // namespace platform::win32
