/*
 * Runs one GLib main-context iteration split around the loop's poll(): Prepare does the prepare
 * and query steps, Dispatch the check and dispatch steps. fds_ and priority_ carry the state from
 * one to the other, so each Dispatch relies on the Prepare before it.
 */
#include "platform/x11/loop/glib_partner.h"

#include <algorithm>

namespace platform::x11 {

GlibPartner::GlibPartner(GMainContext *context) : context_(g_main_context_ref(context)) {
  g_main_context_acquire(context_);
}

GlibPartner::~GlibPartner() {
  g_main_context_release(context_);
  g_main_context_unref(context_);
}

int GlibPartner::Prepare(std::vector<pollfd> &fds) {
  const bool ready = g_main_context_prepare(context_, &priority_);
  gint timeout = -1;
  fds_.resize(std::max<std::size_t>(fds_.size(), 4));
  // The query returns how many descriptors it needs even when the array is too small: with room
  // for 4 and 6 wanted, the array grows to 6 and the query runs again.
  for (;;) {
    const gint wanted = g_main_context_query(context_, priority_, &timeout, fds_.data(),
                                             static_cast<gint>(fds_.size()));
    if (static_cast<std::size_t>(wanted) <= fds_.size()) {
      fds_.resize(static_cast<std::size_t>(wanted));
      break;
    }
    fds_.resize(static_cast<std::size_t>(wanted));
  }
  for (const GPollFD &fd : fds_)
    fds.push_back({fd.fd, static_cast<short>(fd.events), 0});
  return ready ? 0 : timeout;
}

void GlibPartner::Dispatch(const pollfd *fds, std::size_t count) {
  for (std::size_t i = 0; i < fds_.size(); ++i)
    fds_[i].revents = i < count ? static_cast<gushort>(fds[i].revents) : 0;
  if (g_main_context_check(context_, priority_, fds_.data(), static_cast<gint>(fds_.size())))
    g_main_context_dispatch(context_);
}

} // namespace platform::x11
