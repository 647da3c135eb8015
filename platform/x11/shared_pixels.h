#pragma once
// Memory the X server writes screen pixels into (MIT-SHM). A read into it is answered by one
// short reply; a read without it carries the pixels in its reply, which arrives in pieces that
// each wake the process.
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>

namespace platform::x11 {

class SharedPixels {
public:
  // Attached on the server at once (one round trip). Not Ready() where the server lacks the
  // extension or cannot reach this process's memory (another machine, another IPC namespace):
  // reads then carry their pixels as before.
  SharedPixels(xcb_connection_t *xcb, std::size_t bytes);
  ~SharedPixels();
  SharedPixels(const SharedPixels &) = delete;
  SharedPixels &operator=(const SharedPixels &) = delete;

  bool Ready() const { return attached_; }
  xcb_shm_seg_t Segment() const { return segment_; }
  // What the server wrote, valid once the reply of the read that wrote it has come and until
  // the next read into it is sent.
  const std::uint8_t *Data() const { return data_; }
  std::size_t Size() const { return size_; }

private:
  xcb_connection_t *xcb_;
  std::size_t size_;
  std::uint8_t *data_ = nullptr;
  xcb_shm_seg_t segment_ = 0;
  bool attached_ = false;
};

} // namespace platform::x11
