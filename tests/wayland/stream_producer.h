#pragma once
// The compositor's half of the test portal: one PipeWire video source per monitor of the
// scenario, each showing its own stream pattern with the pointer as cursor metadata, ten
// frames a second unless the scenario says otherwise, the way its desktop sends them.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "portal_scenario.h"

struct pw_thread_loop;
struct pw_context;
struct pw_core;
struct spa_source;

namespace test_portal {

class StreamProducer {
public:
  // Connects to the session's PipeWire and waits until every stream has its node; throws if
  // that does not happen.
  explicit StreamProducer(const Scenario &scenario);
  ~StreamProducer();
  StreamProducer(const StreamProducer &) = delete;
  StreamProducer &operator=(const StreamProducer &) = delete;

  // The streams of now, and the monitors they show.
  const std::vector<std::uint32_t> &Nodes() const { return nodes_; }
  const std::vector<MonitorSetup> &Monitors() const { return monitors_; }
  // Ends every stream and starts streams of `monitors` in their place, as a compositor whose
  // monitors changed; throws if they get no nodes.
  void Replace(const std::vector<MonitorSetup> &monitors);
  // The pointer at stream pixel (x, y) of `monitor`; a monitor out of range puts it off all.
  void Point(int monitor, int x, int y);
  // Frames of width x height from now on, agreed anew with the consumer, as a compositor whose
  // monitor changed size; no frame at all for `lateMs` first.
  void Resize(int monitor, int width, int height, int lateMs);
  // Removes a stream's node, as a compositor that ends the cast.
  void End(int monitor);
  // From now on, buffers carry the pointer alone, as the scenario's desktop sends them.
  void StartPointerOnly() { pointerOnly_ = true; }

  struct Output; // one stream, in stream_producer.cpp

  struct Pointer {
    int monitor = -1, x = 0, y = 0;
  };
  Pointer CurrentPointer() const;

private:
  bool Connect(); // the streams of monitors_, until each has its node; with the loop locked
  void Teardown() noexcept;

  const Scenario scenario_;
  pw_thread_loop *loop_ = nullptr;
  pw_context *context_ = nullptr;
  pw_core *core_ = nullptr;
  spa_source *timer_ = nullptr;
  std::vector<std::unique_ptr<Output>> outputs_;
  std::vector<std::uint32_t> nodes_;
  std::vector<MonitorSetup> monitors_;
  mutable std::mutex mutex_;
  Pointer pointer_;
  std::atomic<bool> pointerOnly_{false};
};

} // namespace test_portal
