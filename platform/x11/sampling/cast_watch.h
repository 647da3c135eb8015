#pragma once
// The rest of the tick on a Wayland session. There the tick reads the screen cast's frame
// store and nothing else, so while the store holds what the last tick read, no tick can show
// anything new: at rest the tick waits on no clock for the store's wake-up pipe (its bell), which
// the cast's threads ring with the next frame or pointer position. Awake, the bell stays unarmed
// and the cast's news costs the loop nothing.
#include <cstdint>
#include <optional>

#include "platform/screencast/frame_store.h"
#include "platform/x11/loop/event_loop.h"
#include "platform/x11/sampling/tick_pacer.h"

namespace platform::x11 {

class CastWatch final : public RestListener, public PollPartner {
public:
  // Waits in the loop and paces its tick until destroyed; `store` must outlive it.
  CastWatch(const screencast::FrameStore &store, EventLoop &loop, TickPacer &pacer);
  ~CastWatch();
  CastWatch(const CastWatch &) = delete;
  CastWatch &operator=(const CastWatch &) = delete;

  // Without a bell the tick keeps its clock.
  bool Trusted() const override { return store_.Bell().Fd() >= 0; }
  bool MayRest() const override { return Trusted(); }
  void Rest(bool resting) override;
  bool LooksAtRest() const override { return true; }

  // Before a tick reads the store: tells the pacer whether it changed since the last tick read.
  void BeforeRead();

  int Prepare(std::vector<pollfd> &fds) override;
  void Dispatch(const pollfd *fds, std::size_t count) override;
  bool UsesWindowsConnection() const override { return false; }

private:
  // Whether the store changed since the last tick read it.
  bool StoreChanged() const { return !seen_ || store_.Generation() != *seen_; }

  const screencast::FrameStore &store_;
  EventLoop &loop_;
  TickPacer &pacer_;
  std::optional<std::uint64_t> seen_; // the generation the last tick read
  bool resting_ = false;
};

} // namespace platform::x11
