// msw_wl_pattern: a native Wayland client, fullscreen on the compositor's monitor, showing the
// end-to-end test pattern until it is ended. Tests see it shown through their own screen cast.
//
//   msw_wl_pattern [--scale N]
//
// With --scale, for a monitor the desktop shows at scale N, the buffer has N x N pixels for
// each of the surface's (wl_surface.set_buffer_scale): each of its pixels is one of the
// monitor's, and the pattern's squares lie at those pixels.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/test_pattern.h"
#include "xdg-shell-client-protocol.h"

namespace {

struct State {
  wl_compositor *compositor = nullptr;
  wl_shm *shm = nullptr;
  xdg_wm_base *wmBase = nullptr;
  wl_surface *surface = nullptr;
  wl_buffer *buffer = nullptr;
  int scale = 1;
  int width = 0, height = 0; // what the last configure asked for, in surface (logical) units
  int drawnWidth = 0, drawnHeight = 0;
  bool configured = false, closed = false;
};

void Global(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t) {
  auto *s = static_cast<State *>(data);
  if (!std::strcmp(interface, wl_compositor_interface.name))
    s->compositor =
        static_cast<wl_compositor *>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
  else if (!std::strcmp(interface, wl_shm_interface.name))
    s->shm = static_cast<wl_shm *>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  else if (!std::strcmp(interface, xdg_wm_base_interface.name))
    s->wmBase =
        static_cast<xdg_wm_base *>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
}
void GlobalRemove(void *, wl_registry *, uint32_t) {}
const wl_registry_listener kRegistry{Global, GlobalRemove};

void Ping(void *, xdg_wm_base *base, uint32_t serial) {
  xdg_wm_base_pong(base, serial);
}
const xdg_wm_base_listener kWmBase{Ping};

void SurfaceConfigure(void *data, xdg_surface *surface, uint32_t serial) {
  xdg_surface_ack_configure(surface, serial);
  static_cast<State *>(data)->configured = true;
}
const xdg_surface_listener kSurface{SurfaceConfigure};

void ToplevelConfigure(void *data, xdg_toplevel *, int32_t width, int32_t height, wl_array *) {
  auto *s = static_cast<State *>(data);
  if (width > 0 && height > 0)
    s->width = width, s->height = height;
}
void ToplevelClose(void *data, xdg_toplevel *) {
  static_cast<State *>(data)->closed = true;
}
const xdg_toplevel_listener kToplevel{ToplevelConfigure, ToplevelClose, nullptr, nullptr};

// One shm buffer holding the whole pattern; the compositor keeps showing it without redraws.
bool Draw(State &s) {
  const int width = s.width * s.scale, height = s.height * s.scale;
  const int stride = width * 4;
  const size_t size = static_cast<size_t>(stride) * height;
  const int fd = memfd_create("msw-pattern", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0)
    return false;
  void *map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) {
    close(fd);
    return false;
  }
  // XRGB8888 is 0x00RRGGBB in a native 32-bit word; the pattern holds 0x00BBGGRR.
  const std::vector<Rgb> pattern = Pattern(width, height);
  auto *pixels = static_cast<uint32_t *>(map);
  for (size_t i = 0; i < pattern.size(); ++i) {
    const Rgb c = pattern[i];
    pixels[i] = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
  }
  munmap(map, size);
  wl_shm_pool *pool = wl_shm_create_pool(s.shm, fd, static_cast<int32_t>(size));
  close(fd);
  if (s.buffer)
    wl_buffer_destroy(s.buffer);
  s.buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);

  wl_region *opaque = wl_compositor_create_region(s.compositor);
  wl_region_add(opaque, 0, 0, s.width, s.height);
  wl_surface_set_opaque_region(s.surface, opaque);
  wl_region_destroy(opaque);
  wl_surface_set_buffer_scale(s.surface, s.scale);
  wl_surface_attach(s.surface, s.buffer, 0, 0);
  wl_surface_damage(s.surface, 0, 0, s.width, s.height);
  wl_surface_commit(s.surface);
  s.drawnWidth = s.width, s.drawnHeight = s.height;
  return true;
}

} // namespace

int main(int argc, char **argv) {
  State s;
  const bool scaled = argc == 3 && !std::strcmp(argv[1], "--scale");
  if (scaled)
    s.scale = std::atoi(argv[2]);
  if ((argc != 1 && !scaled) || s.scale < 1) {
    std::fprintf(stderr, "usage: msw_wl_pattern [--scale N]\n");
    return 2;
  }
  wl_display *display = wl_display_connect(nullptr);
  if (!display) {
    std::fprintf(stderr, "msw_wl_pattern: cannot connect to the Wayland display\n");
    return 1;
  }
  wl_registry *registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistry, &s);
  wl_display_roundtrip(display);
  if (!s.compositor || !s.shm || !s.wmBase) {
    std::fprintf(stderr, "msw_wl_pattern: the compositor lacks wl_shm or xdg_wm_base\n");
    return 1;
  }
  xdg_wm_base_add_listener(s.wmBase, &kWmBase, &s);
  s.surface = wl_compositor_create_surface(s.compositor);
  xdg_surface *xdgSurface = xdg_wm_base_get_xdg_surface(s.wmBase, s.surface);
  xdg_surface_add_listener(xdgSurface, &kSurface, &s);
  xdg_toplevel *toplevel = xdg_surface_get_toplevel(xdgSurface);
  xdg_toplevel_add_listener(toplevel, &kToplevel, &s);
  xdg_toplevel_set_title(toplevel, "mSwatchet test pattern");
  xdg_toplevel_set_app_id(toplevel, "msw_wl_pattern");
  xdg_toplevel_set_fullscreen(toplevel, nullptr);
  wl_surface_commit(s.surface);

  while (!s.closed && wl_display_dispatch(display) != -1) {
    // Drawn once the compositor has said how large the fullscreen surface is, and again if
    // that changes; a first configure of 0 x 0 leaves the size to us, which is no use here.
    if (s.configured && s.width > 0 && (s.width != s.drawnWidth || s.height != s.drawnHeight)) {
      if (!Draw(s)) {
        std::fprintf(stderr, "msw_wl_pattern: cannot make the shared-memory buffer\n");
        return 1;
      }
    }
  }
  return 0;
}
