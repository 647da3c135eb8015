#pragma once
// SIGTERM, SIGINT and SIGHUP as requests to close, as closing the main window is: the handler
// only notes the signal and wakes the event loop through a pipe; the loop then ends, and the
// clipboard is handed over as at any normal exit. A second such signal ends the process at once.
#include <csignal>

namespace platform::x11 {

// The handlers are the process's: one of these lives at a time, the back end's.
class StopSignals {
public:
  StopSignals();  // installs the handlers, except for signals the process was told to ignore
  ~StopSignals(); // puts back what was there before
  StopSignals(const StopSignals &) = delete;
  StopSignals &operator=(const StopSignals &) = delete;

  // Readable once a signal has come; the event loop waits on it beside the connection.
  int WakeFd() const { return pipe_[0]; }
  bool Received() const;
  // Forgets a signal already acted on.
  void Reset();

private:
  int pipe_[2] = {-1, -1};
  struct sigaction previous_[3] = {};
  bool installed_[3] = {};
};

} // namespace platform::x11
