#pragma once
// The portal's PipeWire streams, one per monitor, read on PipeWire's own thread into a frame
// store: every full frame, and the pointer position from each buffer's cursor metadata.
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

namespace platform::screencast {

class PipeWireStreams {
public:
  // Takes over `remoteFd` (the portal's PipeWire remote) and connects to `nodes`, the i-th
  // feeding monitor i of `store`. `onEnded` runs once, on PipeWire's thread, when a stream or
  // the connection fails or ends: with an empty text when the cast ended, else a few words on
  // what failed. Throws std::runtime_error when PipeWire cannot start.
  PipeWireStreams(int remoteFd, const std::vector<std::uint32_t> &nodes, FrameStore &store,
                  std::function<void(const std::string &failure)> onEnded);
  ~PipeWireStreams();
  PipeWireStreams(const PipeWireStreams &) = delete;
  PipeWireStreams &operator=(const PipeWireStreams &) = delete;

  struct Stream; // one per node, in pipewire_streams.cpp

  // Whether any buffer so far came with cursor metadata.
  bool CursorSeen() const { return cursorSeen_; }

private:
  friend struct Stream;
  void Ended();

  FrameStore &store_;
  std::function<void(const std::string &failure)> onEnded_;
  std::atomic<bool> ended_{false};
  std::atomic<bool> cursorSeen_{false};
  pw_thread_loop *loop_ = nullptr;
  pw_context *context_ = nullptr;
  pw_core *core_ = nullptr;
  std::vector<std::unique_ptr<Stream>> streams_;
  std::vector<std::uint32_t> nodes_;
  pw_registry *registry_ = nullptr;
  struct Listeners;
  std::unique_ptr<Listeners> listeners_;
};

} // namespace platform::screencast
