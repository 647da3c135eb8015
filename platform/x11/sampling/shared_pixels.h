#pragma once
// Memory the X server writes screen pixels into (MIT-SHM). A read that carries its pixels in
// its reply comes in pieces, each a wake-up; into this memory, a read is answered by one short
// reply, and a copy into a pixmap over it (where the server offers such pixmaps) by none at all:
// the reply of the next question shows it is done.
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>

namespace platform::x11 {

class SharedPixels {
public:
  // A square block of side x side pixels of four bytes, attached on the server at once (one
  // round trip) for reads from `root`. Not Ready() where the server lacks the extension or
  // cannot reach this process's memory (another machine, another IPC namespace): reads then
  // carry their pixels as before.
  SharedPixels(xcb_connection_t *xcb, xcb_window_t root, int side);
  ~SharedPixels();
  SharedPixels(const SharedPixels &) = delete;
  SharedPixels &operator=(const SharedPixels &) = delete;

  bool Ready() const { return attached_; }
  xcb_shm_seg_t Segment() const { return segment_; }
  int Side() const { return side_; }
  // What the server wrote, valid once the reply of the read that wrote it (or of a question
  // asked after a copy) has come, and until the next read or copy into it is sent.
  std::uint8_t *Data() const { return data_; }
  std::size_t Size() const { return size_; }

  // A pixmap of the root's depth over the memory, side x side, 32 bits a pixel, rows
  // `PixmapStride()` bytes apart; 0 where the server offers no shared pixmaps or the depth's
  // pixels are not 32 bits. `CopyGc()` copies from the root with what every window shows.
  xcb_pixmap_t Pixmap() const { return pixmap_; }
  xcb_gcontext_t CopyGc() const { return gc_; }
  int PixmapStride() const { return side_ * 4; }

private:
  void MakePixmap(xcb_window_t root, bool offered);

  xcb_connection_t *xcb_;
  int side_;
  std::size_t size_;
  std::uint8_t *data_ = nullptr;
  xcb_shm_seg_t segment_ = 0;
  bool attached_ = false;
  xcb_pixmap_t pixmap_ = 0;
  xcb_gcontext_t gc_ = 0;
};

} // namespace platform::x11
