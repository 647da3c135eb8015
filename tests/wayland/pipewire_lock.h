#pragma once
// Held while a thread touches objects of a PipeWire thread loop; released before any throw,
// since stopping the loop waits for it.
#include <pipewire/thread-loop.h>

class LoopLock {
public:
  explicit LoopLock(pw_thread_loop *loop) : loop_(loop) { pw_thread_loop_lock(loop_); }
  ~LoopLock() { pw_thread_loop_unlock(loop_); }
  LoopLock(const LoopLock &) = delete;
  LoopLock &operator=(const LoopLock &) = delete;

private:
  pw_thread_loop *loop_;
};
