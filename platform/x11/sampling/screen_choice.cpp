#include "platform/x11/sampling/screen_choice.h"

#include <X11/extensions/Xrandr.h>

#include <cstring>
#include <memory>

#include "platform/x11/core/x_errors.h"

namespace platform::x11 {

namespace {

struct ResourcesFree {
  void operator()(XRRScreenResources *r) const noexcept { XRRFreeScreenResources(r); }
};
struct OutputFree {
  void operator()(XRROutputInfo *o) const noexcept { XRRFreeOutputInfo(o); }
};

bool OutputsNamedXwayland(const Connection &connection) {
  Display *dpy = connection.Dpy();
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XRRQueryExtension(dpy, &event, &error) || !XRRQueryVersion(dpy, &major, &minor) ||
      (major == 1 && minor < 3))
    return false;
  QuietRequests quiet(dpy);
  const std::unique_ptr<XRRScreenResources, ResourcesFree> resources(
      XRRGetScreenResourcesCurrent(dpy, connection.Root()));
  if (!resources)
    return false;
  for (int i = 0; i < resources->noutput; ++i) {
    const std::unique_ptr<XRROutputInfo, OutputFree> output(
        XRRGetOutputInfo(dpy, resources.get(), resources->outputs[i]));
    if (output && output->name && std::strncmp(output->name, "XWAYLAND", 8) == 0)
      return true;
  }
  return false;
}

} // namespace

bool XwaylandServer(const Connection &connection) {
  int opcode = 0, event = 0, error = 0;
  return XQueryExtension(connection.Dpy(), "XWAYLAND", &opcode, &event, &error) ||
         OutputsNamedXwayland(connection);
}

bool UseScreencast(bool waylandSession, bool xwaylandServer,
                   const std::function<bool()> &rootReadable) {
  if (!waylandSession)
    return false;
  return xwaylandServer || !rootReadable();
}

} // namespace platform::x11
