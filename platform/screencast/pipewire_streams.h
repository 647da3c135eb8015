#pragma once
// The portal's PipeWire streams, one per monitor, read on PipeWire's own thread into a frame
// store: the newest full frame of each stream, held where PipeWire mapped it, and the pointer
// position from each buffer's cursor metadata.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/screencast/frame_store.h"

struct pw_thread_loop;
struct pw_context;
struct pw_core;
struct pw_registry;
struct spa_source;

namespace platform::screencast {

class PipeWireStreams {
public:
  // Why the cast stopped: empty when it ended (its node went, or it was unconnected after
  // streaming), else a few lower-case words on what failed.
  using EndCallback = std::function<void(const std::string &failure)>;
  // A stream's picture went while the cast goes on (its buffers taken back, its link gone).
  using GapCallback = std::function<void()>;

  // Takes over `remoteFd` (the portal's PipeWire remote) and connects to `nodes`, the i-th
  // feeding monitor i of `store`, which must outlive this. `onEnded` runs at most once, on
  // PipeWire's thread, when a stream or the connection fails for good or ends; one odd buffer
  // is no failure. `onGap` runs on PipeWire's thread too, each time a shown picture goes.
  // Throws std::runtime_error when PipeWire cannot start.
  PipeWireStreams(int remoteFd, const std::vector<std::uint32_t> &nodes, FrameStore &store,
                  EndCallback onEnded, GapCallback onGap = {});
  // From any thread but PipeWire's own (so never inside `onEnded`); waits for a running
  // `onEnded` to return, calls it no more, and takes this object's frames out of the store.
  ~PipeWireStreams();
  PipeWireStreams(const PipeWireStreams &) = delete;
  PipeWireStreams &operator=(const PipeWireStreams &) = delete;

  struct Stream; // one per node, in pipewire_streams.cpp

  // Whether any buffer so far came with cursor metadata.
  bool CursorSeen() const { return cursorSeen_; }
  // Whether any stream so far showed a picture.
  bool FrameSeen() const { return frameSeen_; }

private:
  friend struct Stream;
  void Ended(const std::string &failure);

  FrameStore &store_;
  EndCallback onEnded_;
  GapCallback onGap_;
  std::string startFailure_; // said on PipeWire's thread once it runs
  std::atomic<bool> ended_{false};
  std::atomic<bool> cursorSeen_{false};
  std::atomic<bool> frameSeen_{false};
  pw_thread_loop *loop_ = nullptr;
  pw_context *context_ = nullptr;
  pw_core *core_ = nullptr;
  std::vector<std::unique_ptr<Stream>> streams_;
  std::vector<std::uint32_t> nodes_;
  pw_registry *registry_ = nullptr;
  spa_source *formatDeadline_ = nullptr;
  struct Listeners;
  std::unique_ptr<Listeners> listeners_;
};

} // namespace platform::screencast
