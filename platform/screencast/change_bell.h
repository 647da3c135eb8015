#pragma once
// Tells a reader that waits in poll() that a writer on another thread changed what it reads,
// and only when the reader asked for it: a reader that is awake anyway (reading on its own
// clock) is not woken by each write. One ring per arming, through an eventfd.
#include <atomic>

namespace platform::screencast {

class ChangeBell {
public:
  ChangeBell();
  ~ChangeBell();
  ChangeBell(const ChangeBell &) = delete;
  ChangeBell &operator=(const ChangeBell &) = delete;

  // Readable once rung; -1 when the system gave no descriptor: then no reader may wait for it.
  int Fd() const { return fd_; }
  // The reader: the next ring wakes it; disarmed, none does. A change made before arming rings
  // nothing: the reader looks at what it reads after arming (see FrameStore::Generation).
  void Arm() { armed_.store(true); }
  void Disarm() { armed_.store(false); }
  // A writer, once its change is there for readers to see. Any thread.
  void Ring();
  // The reader, after its wait: takes what rang, so that the descriptor is quiet again; whether
  // anything had.
  bool Take();

private:
  int fd_ = -1;
  std::atomic<bool> armed_{false};
};

} // namespace platform::screencast
