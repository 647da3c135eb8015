#include "platform/x11/sampling/shared_pixels.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <cstdlib>
#include <memory>

#include "platform/x11/core/xcb_reply.h"

namespace platform::x11 {

namespace {

// The root's depth, and whether its pixels take 32 bits in a pixmap.
bool RootPixelsAre32Bits(xcb_connection_t *xcb, xcb_window_t root, std::uint8_t &depth) {
  const xcb_setup_t *setup = xcb_get_setup(xcb);
  for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens)) {
    if (screens.data->root != root)
      continue;
    depth = screens.data->root_depth;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem;
         xcb_format_next(&formats))
      if (formats.data->depth == depth)
        return formats.data->bits_per_pixel == 32;
  }
  return false;
}

} // namespace

SharedPixels::SharedPixels(xcb_connection_t *xcb, xcb_window_t root, int side)
    : xcb_(xcb), side_(side), size_(static_cast<std::size_t>(side) * side * 4) {
  const xcb_query_extension_reply_t *extension = xcb_get_extension_data(xcb_, &xcb_shm_id);
  if (!extension || !extension->present)
    return;
  const XcbReply<xcb_shm_query_version_reply_t> version(
      xcb_shm_query_version_reply(xcb_, xcb_shm_query_version(xcb_), nullptr));
  if (!version)
    return;
  // Readable and writable by this user alone.
  const int id = shmget(IPC_PRIVATE, size_, IPC_CREAT | 0600);
  if (id < 0)
    return;
  void *mapped = shmat(id, nullptr, 0);
  if (mapped == reinterpret_cast<void *>(-1)) {
    shmctl(id, IPC_RMID, nullptr);
    return;
  }
  data_ = static_cast<std::uint8_t *>(mapped);
  segment_ = xcb_generate_id(xcb_);
  xcb_generic_error_t *error =
      xcb_request_check(xcb_, xcb_shm_attach_checked(xcb_, segment_, static_cast<std::uint32_t>(id),
                                                     /*read_only=*/0));
  attached_ = error == nullptr;
  std::free(error);
  // Removed once both sides let go, however the process ends: no segment outlives it.
  shmctl(id, IPC_RMID, nullptr);
  if (attached_)
    MakePixmap(root,
               version->shared_pixmaps && version->pixmap_format == XCB_IMAGE_FORMAT_Z_PIXMAP);
}

void SharedPixels::MakePixmap(xcb_window_t root, bool offered) {
  // Read as they lie: 32-bit pixels in this machine's byte order.
  constexpr auto kNativeOrder = std::endian::native == std::endian::little
                                    ? XCB_IMAGE_ORDER_LSB_FIRST
                                    : XCB_IMAGE_ORDER_MSB_FIRST;
  std::uint8_t depth = 0;
  if (!offered || xcb_get_setup(xcb_)->image_byte_order != kNativeOrder ||
      !RootPixelsAre32Bits(xcb_, root, depth))
    return;
  const xcb_pixmap_t pixmap = xcb_generate_id(xcb_);
  const auto extent = static_cast<std::uint16_t>(side_);
  xcb_generic_error_t *error = xcb_request_check(
      xcb_, xcb_shm_create_pixmap_checked(xcb_, pixmap, root, extent, extent, depth, segment_, 0));
  if (error) {
    std::free(error);
    return;
  }
  // What the root shows, its children included, as a read of the root gives it; no exposure
  // events for parts that lie off the screen.
  const xcb_gcontext_t gc = xcb_generate_id(xcb_);
  const std::uint32_t values[] = {XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS, 0};
  xcb_create_gc(xcb_, gc, pixmap, XCB_GC_SUBWINDOW_MODE | XCB_GC_GRAPHICS_EXPOSURES, values);
  pixmap_ = pixmap;
  gc_ = gc;
}

SharedPixels::~SharedPixels() {
  if (gc_)
    xcb_free_gc(xcb_, gc_);
  if (pixmap_)
    xcb_free_pixmap(xcb_, pixmap_);
  if (attached_) {
    xcb_shm_detach(xcb_, segment_);
    xcb_flush(xcb_);
  }
  if (data_)
    shmdt(data_);
}

} // namespace platform::x11
