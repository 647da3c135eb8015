#pragma once
// The one event loop of the back end: X events to the objects that own their windows, and the
// timers, waiting in poll() on the connection until the next deadline. Loops nest: a modal
// window runs its own while the outer one waits, and input to windows outside it is dropped.
// Each event to one of the program's windows wakes the held timers (see TimerQueue::Hold).
#include <X11/Xlib.h>
#include <poll.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/x11/loop/timer_queue.h"

namespace platform::x11 {

class EventTarget {
public:
  virtual void HandleEvent(XEvent &event) = 0;

protected:
  ~EventTarget() = default;
};

// Something else that waits in the loop's one poll(): a second connection, a library's main
// context. Every round that waits asks each partner first and tells it afterwards.
class PollPartner {
public:
  // Adds the descriptors to wait on; returns how long the partner lets the loop wait, -1 for
  // no limit, 0 when it has work now.
  virtual int Prepare(std::vector<pollfd> &fds) = 0;
  // After the wait, whether or not anything came: `fds` are those Prepare added, with revents.
  virtual void Dispatch(const pollfd *fds, std::size_t count) = 0;
  // Whether its work may make requests on the windows' connection or read events from it: the
  // loop then looks at that connection after every round, not only after one that woke for it.
  virtual bool UsesWindowsConnection() const { return true; }

protected:
  ~PollPartner() = default;
};

Millis NowMs();

class EventLoop {
public:
  explicit EventLoop(Display *display) : display_(display) {}
  EventLoop(const EventLoop &) = delete;
  EventLoop &operator=(const EventLoop &) = delete;

  // Events for `window` go to `target`; `topLevel` is the window's top-level (itself for one).
  void Register(Window window, Window topLevel, EventTarget &target);
  void Unregister(Window window) noexcept;
  // Events of an extension's `type` go to `target`, whatever window they name (GenericEvent:
  // every one of them).
  void RegisterType(int type, EventTarget &target);
  void UnregisterType(int type) noexcept;

  TimerQueue &Timers() { return timers_; }
  // Bytes that arrive on `fd` (a non-blocking pipe's reading end) only wake the loop, which
  // reads and drops them; -1 for none.
  void WakeOn(int fd) { wakeFd_ = fd; }
  // The partner waits with the loop until removed; it must outlive its membership.
  void AddPartner(PollPartner &partner);
  void RemovePartner(PollPartner &partner) noexcept;

  struct Options {
    bool timers = true;          // false: events only (the clipboard handover at exit)
    std::optional<Millis> until; // give up at this time
  };
  // Runs until done() holds, checked after each event and each round of timers. False when
  // `until` came first.
  bool RunUntil(const std::function<bool()> &done, const Options &options);
  bool RunUntil(const std::function<bool()> &done) { return RunUntil(done, Options()); }

  // While one lives, keyboard and pointer input reaches only `topLevel` and its children.
  class Modal {
  public:
    Modal(EventLoop &loop, Window topLevel);
    ~Modal();
    Modal(const Modal &) = delete;
    Modal &operator=(const Modal &) = delete;

  private:
    EventLoop &loop_;
  };
  // Whether input to this top-level is dropped now, by an open modal window.
  bool Blocked(Window topLevel) const;

  // The server time of the latest event that carried one; CurrentTime before any.
  Time LastEventTime() const { return lastTime_; }

private:
  void Dispatch(XEvent &event);
  // False when nothing can have come on the windows' connection.
  bool Wait(int timeoutMs);

  Display *display_;
  struct Registration {
    EventTarget *target;
    Window topLevel;
  };
  std::unordered_map<Window, Registration> targets_;
  std::unordered_map<int, EventTarget *> typeTargets_;
  std::vector<Window> modal_;
  TimerQueue timers_;
  Time lastTime_ = CurrentTime;
  int wakeFd_ = -1;
  std::vector<PollPartner *> partners_;
  std::vector<pollfd> pollFds_;
};

} // namespace platform::x11
