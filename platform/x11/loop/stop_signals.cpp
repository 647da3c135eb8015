#include "platform/x11/loop/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform::x11 {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

volatile std::sig_atomic_t received = 0;
volatile std::sig_atomic_t wakeFd = -1;

void OnStop(int) {
  received = 1;
  const int saved = errno;
  if (wakeFd >= 0)
    (void)!write(wakeFd, "", 1); // a full pipe already wakes the loop
  errno = saved;
}

} // namespace

StopSignals::StopSignals() {
  if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0)
    return; // no handlers then: the signals keep their default effect
  wakeFd = pipe_[1];
  received = 0;
  for (int i = 0; i < 3; ++i) {
    struct sigaction current {};
    if (sigaction(kSignals[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
      continue; // started with it ignored (nohup, a background job): keep it so
    struct sigaction action {};
    action.sa_handler = OnStop;
    sigemptyset(&action.sa_mask);
    // Once handled, the next one of the kind takes its default course: a user who asks twice
    // is not kept waiting by the hand-over.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    installed_[i] = sigaction(kSignals[i], &action, &previous_[i]) == 0;
  }
}

StopSignals::~StopSignals() {
  for (int i = 0; i < 3; ++i)
    if (installed_[i])
      sigaction(kSignals[i], &previous_[i], nullptr);
  wakeFd = -1;
  for (const int fd : pipe_)
    if (fd >= 0)
      close(fd);
}

bool StopSignals::Received() const {
  return received != 0;
}

void StopSignals::Reset() {
  received = 0;
}

} // namespace platform::x11
