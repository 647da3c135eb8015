/*
 * Creates one System V memory segment and maps it both here and in the X server. Any step that
 * fails returns early with attached_ still false, which is what Ready() reports.
 */
#include "platform/x11/shared_pixels.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>
#include <memory>

namespace platform::x11 {

namespace {

struct ReplyFree {
  void operator()(void *reply) const { std::free(reply); }
};

} // namespace

SharedPixels::SharedPixels(xcb_connection_t *xcb, std::size_t bytes) : xcb_(xcb), size_(bytes) {
  const xcb_query_extension_reply_t *extension = xcb_get_extension_data(xcb_, &xcb_shm_id);
  if (!extension || !extension->present)
    return;
  const std::unique_ptr<xcb_shm_query_version_reply_t, ReplyFree> version(
      xcb_shm_query_version_reply(xcb_, xcb_shm_query_version(xcb_), nullptr));
  if (!version)
    return;
  // Readable and writable by this user alone.
  const int id = shmget(IPC_PRIVATE, size_, IPC_CREAT | 0600);
  if (id < 0)
    return;
  void *mapped = shmat(id, nullptr, 0);
  if (mapped == reinterpret_cast<void *>(-1)) {
    // Nothing is attached yet, so this destroys the segment; otherwise it would outlast the
    // process.
    shmctl(id, IPC_RMID, nullptr);
    return;
  }
  data_ = static_cast<std::uint8_t *>(mapped);
  segment_ = xcb_generate_id(xcb_);
  // Waits for the server's answer, so it has attached or refused before the id is marked for
  // removal below.
  xcb_generic_error_t *error =
      xcb_request_check(xcb_, xcb_shm_attach_checked(xcb_, segment_, static_cast<std::uint32_t>(id),
                                                     /*read_only=*/0));
  attached_ = error == nullptr;
  std::free(error);
  // Removed once both sides let go, however the process ends: no segment outlives it.
  shmctl(id, IPC_RMID, nullptr);
}

SharedPixels::~SharedPixels() {
  // A refused attach leaves data_ mapped but no server segment, hence two separate tests. The
  // flush sends the detach, which would otherwise wait in xcb's buffer.
  if (attached_) {
    xcb_shm_detach(xcb_, segment_);
    xcb_flush(xcb_);
  }
  if (data_)
    shmdt(data_);
}

} // namespace platform::x11
