/*
 * Runs commands by fork and exec, in two ways. RunCapture blocks while it gathers standard output
 * through a pipe, then reaps the child and decodes its status. ChildProcess leaves the command
 * running: Running checks it without blocking and records the status when it reaps it, and Stop,
 * which the destructor also calls, relies on that record.
 */
#include "process.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "x_session.h"

namespace {

[[noreturn]] void Exec(const std::vector<std::string> &argv, const Env &extraEnv) {
  for (const auto &[k, v] : extraEnv)
    setenv(k.c_str(), v.c_str(), 1);
  std::vector<char *> args;
  for (const auto &a : argv)
    args.push_back(const_cast<char *>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  // Reached only when exec fails; _exit skips the exit handlers and buffered output inherited from
  // the parent.
  _exit(127);
}

int Decode(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

RunResult RunCapture(const std::vector<std::string> &argv, const Env &extraEnv,
                     double timeoutSeconds) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    Exec(argv, extraEnv);
  }
  // Reading meets end of file only when every write end is closed, including the parent's own.
  close(fds[1]);
  RunResult result;
  char buffer[4096];
  pollfd p{fds[0], POLLIN, 0};
  // Counts only polls that time out: with a limit of 1 second, the eleventh silent poll (1100 ms)
  // kills the child.
  int waitedMs = 0;
  for (;;) {
    const int ready = poll(&p, 1, 100);
    if (ready > 0) {
      const ssize_t n = read(fds[0], buffer, sizeof buffer);
      if (n <= 0)
        break;
      result.out.append(buffer, static_cast<size_t>(n));
    } else if ((waitedMs += 100) > timeoutSeconds * 1000) {
      kill(pid, SIGKILL);
      break;
    }
  }
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = Decode(status);
  return result;
}

ChildProcess::ChildProcess(const std::vector<std::string> &argv, const Env &extraEnv,
                           const std::string &outputFile) {
  const int out = outputFile.empty()
                      ? -1
                      : open(outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (!outputFile.empty() && out < 0)
    throw std::runtime_error("cannot open " + outputFile);
  pid_ = fork();
  if (pid_ < 0)
    throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    if (out >= 0) {
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
    }
    Exec(argv, extraEnv);
  }
  if (out >= 0)
    close(out);
}

ChildProcess::~ChildProcess() {
  Stop();
}

bool ChildProcess::Running() {
  if (reaped_)
    return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    // The system may reuse a reaped pid, so later calls return early instead of waiting on it or
    // signalling it.
    reaped_ = true;
    status_ = Decode(status);
    return false;
  }
  return true;
}

int ChildProcess::Stop(double graceSeconds) {
  if (!Running())
    return status_;
  kill(pid_, SIGTERM);
  if (!WaitFor([this] { return !Running(); }, graceSeconds)) {
    kill(pid_, SIGKILL);
    WaitFor([this] { return !Running(); }, 5);
  }
  return status_;
}
