#include "platform/x11/sampling/cast_watch.h"

namespace platform::x11 {

CastWatch::CastWatch(const screencast::FrameStore &store, EventLoop &loop, TickPacer &pacer)
    : store_(store), loop_(loop), pacer_(pacer) {
  loop_.AddPartner(*this);
  pacer_.SetListener(this);
}

CastWatch::~CastWatch() {
  pacer_.SetListener(nullptr);
  loop_.RemovePartner(*this);
  // The cast's threads may still write, and ring: the bell is the store's, and outlives us.
  store_.Bell().Disarm();
}

void CastWatch::Rest(bool resting) {
  resting_ = resting;
  if (resting)
    store_.Bell().Arm(); // what came before the arming, Prepare finds
  else
    store_.Bell().Disarm();
}

void CastWatch::BeforeRead() {
  const std::uint64_t generation = store_.Generation();
  if (!seen_ || generation != *seen_)
    pacer_.Changed();
  seen_ = generation;
}

int CastWatch::Prepare(std::vector<pollfd> &fds) {
  fds.push_back({store_.Bell().Fd(), POLLIN, 0});
  // Armed after the last tick read: a write between the two rang no bell.
  return resting_ && StoreChanged() ? 0 : -1;
}

void CastWatch::Dispatch(const pollfd *fds, std::size_t count) {
  // A ring that came just as the tick woke on its own is stale: taken, or poll() spins.
  if (count > 0 && (fds[0].revents & POLLIN))
    store_.Bell().Take();
  if (resting_ && StoreChanged())
    pacer_.Report(NowMs());
}

} // namespace platform::x11
