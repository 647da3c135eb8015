#pragma once
// A GLib main context waiting in the event loop's poll(), for libraries that run on one (the
// accessibility bridge) while the program keeps its own loop.
#include <glib.h>

#include <vector>

#include "platform/x11/loop/event_loop.h"

namespace platform::x11 {

class GlibPartner final : public PollPartner {
public:
  // Owns the context for the thread until destroyed.
  explicit GlibPartner(GMainContext *context);
  ~GlibPartner();
  GlibPartner(const GlibPartner &) = delete;
  GlibPartner &operator=(const GlibPartner &) = delete;

  int Prepare(std::vector<pollfd> &fds) override;
  void Dispatch(const pollfd *fds, std::size_t count) override;

private:
  GMainContext *context_;
  std::vector<GPollFD> fds_;
  gint priority_ = 0;
};

} // namespace platform::x11
