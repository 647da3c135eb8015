#pragma once
// Owners for the non-GDI handles the back end takes: icons, global memory and its lock, and
// the open clipboard. Move-only, destructors never throw.
#include <utility>

#include "platform/win32/windows_api.h"

namespace platform::win32 {

// An icon from LoadImage without LR_SHARED, destroyed with DestroyIcon.
class Icon {
public:
  Icon() noexcept = default;
  explicit Icon(HICON icon) noexcept : icon_(icon) {}
  ~Icon() noexcept { Reset(); }
  Icon(Icon &&other) noexcept : icon_(std::exchange(other.icon_, nullptr)) {}
  Icon &operator=(Icon &&other) noexcept {
    if (this != &other) {
      Reset();
      icon_ = std::exchange(other.icon_, nullptr);
    }
    return *this;
  }
  Icon(const Icon &) = delete;
  Icon &operator=(const Icon &) = delete;

  HICON Get() const noexcept { return icon_; }

private:
  void Reset() noexcept {
    if (icon_)
      DestroyIcon(icon_);
    icon_ = nullptr;
  }

  HICON icon_ = nullptr;
};

// A GlobalAlloc block, freed unless Release() handed it to someone else (the clipboard).
class GlobalMemory {
public:
  GlobalMemory(UINT flags, SIZE_T bytes) noexcept : memory_(GlobalAlloc(flags, bytes)) {}
  ~GlobalMemory() noexcept {
    if (memory_)
      GlobalFree(memory_);
  }
  GlobalMemory(GlobalMemory &&other) noexcept : memory_(std::exchange(other.memory_, nullptr)) {}
  GlobalMemory &operator=(GlobalMemory &&other) noexcept {
    if (this != &other) {
      if (memory_)
        GlobalFree(memory_);
      memory_ = std::exchange(other.memory_, nullptr);
    }
    return *this;
  }
  GlobalMemory(const GlobalMemory &) = delete;
  GlobalMemory &operator=(const GlobalMemory &) = delete;

  HGLOBAL Get() const noexcept { return memory_; }
  explicit operator bool() const noexcept { return memory_ != nullptr; }
  HGLOBAL Release() noexcept { return std::exchange(memory_, nullptr); }

private:
  HGLOBAL memory_;
};

// GlobalLock ... GlobalUnlock.
class GlobalLockView {
public:
  explicit GlobalLockView(HGLOBAL memory) noexcept
      : memory_(memory), data_(memory ? GlobalLock(memory) : nullptr) {}
  ~GlobalLockView() noexcept { Reset(); }
  GlobalLockView(GlobalLockView &&other) noexcept
      : memory_(std::exchange(other.memory_, nullptr)), data_(std::exchange(other.data_, nullptr)) {
  }
  GlobalLockView &operator=(GlobalLockView &&other) noexcept {
    if (this != &other) {
      Reset();
      memory_ = std::exchange(other.memory_, nullptr);
      data_ = std::exchange(other.data_, nullptr);
    }
    return *this;
  }
  GlobalLockView(const GlobalLockView &) = delete;
  GlobalLockView &operator=(const GlobalLockView &) = delete;

  void *Data() const noexcept { return data_; }

private:
  void Reset() noexcept {
    if (data_)
      GlobalUnlock(memory_);
    memory_ = nullptr;
    data_ = nullptr;
  }

  HGLOBAL memory_;
  void *data_;
};

// The clipboard, open for this process between construction and destruction.
class ClipboardSession {
public:
  // Another program may hold the clipboard for a moment: a few short retries, then EOSError.
  explicit ClipboardSession(HWND owner);
  ~ClipboardSession() noexcept {
    if (open_)
      CloseClipboard();
  }
  ClipboardSession(ClipboardSession &&other) noexcept : open_(std::exchange(other.open_, false)) {}
  ClipboardSession &operator=(ClipboardSession &&other) noexcept {
    if (this != &other) {
      if (open_)
        CloseClipboard();
      open_ = std::exchange(other.open_, false);
    }
    return *this;
  }
  ClipboardSession(const ClipboardSession &) = delete;
  ClipboardSession &operator=(const ClipboardSession &) = delete;

private:
  bool open_ = false;
};

} // namespace platform::win32
