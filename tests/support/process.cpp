/*
 * Starts child processes, collects their output and makes sure each is reaped once. The
 * constructor sets up the redirections and spawns; after that the end of the child is noticed only
 * by waitpid, in Running or Wait, and both record it through Reaped. From then on the stored
 * status answers and no more signals are sent. RunCapture builds on this: it drains the pipe until
 * it closes or time runs out, waits out the remaining time, and kills what is left.
 */
#include "process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace test_support {

namespace {

// This process's environment with `extra` set over it, as NAME=value lines.
std::vector<std::string> ChildEnvironment(const Env &extra) {
  std::vector<std::string> lines;
  for (char **e = environ; *e; ++e) {
    const std::string line = *e;
    // An inherited variable that is also in extra is dropped here, so its name appears once in the
    // result, with the new value.
    if (!extra.contains(line.substr(0, line.find('='))))
      lines.push_back(line);
  }
  for (const auto &[name, value] : extra)
    lines.push_back(name + "=" + value);
  return lines;
}

std::vector<char *> Pointers(std::vector<std::string> &strings) {
  std::vector<char *> pointers;
  // The pointers lead into the strings' own buffers, so the vector passed in must stay alive and
  // unchanged while they are used. The closing null is what exec expects at the end of argv and
  // envp.
  for (std::string &s : strings)
    pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

bool PollFor(ChildProcess &child, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (child.Running()) {
    if (std::chrono::steady_clock::now() >= end)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string> &argv, const SpawnOptions &options) {
  if (argv.empty())
    throw std::invalid_argument("no program to run");
  int pipeFds[2] = {-1, -1};
  // Close-on-exec keeps both original pipe ends out of the child, which gets only the copy made by
  // dup2. Another child inheriting the write end would hold the output open.
  if (options.captureOut && pipe2(pipeFds, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (options.captureOut)
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  // File actions run in the order added, so stdout is redirected before stderr is made a copy of
  // it, as in >file 2>&1.
  if (!options.captureOut && !options.outputFile.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, options.outputFile.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  } else if (options.err == ErrorOutput::Discard)
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  else if (options.err == ErrorOutput::IntoOut)
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);

  std::vector<std::string> args = argv, env = ChildEnvironment(options.env);
  const std::vector<char *> argp = Pointers(args), envp = Pointers(env);
  const int error = posix_spawnp(&pid_, argp[0], &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (options.captureOut) {
    // The parent must drop its write end, or reading would never reach end of file after the child
    // exits.
    close(pipeFds[1]);
    outFd_ = pipeFds[0];
  }
  if (error != 0) {
    // The destructor does not run when a constructor throws, so the read end is closed by hand.
    if (outFd_ >= 0)
      close(outFd_);
    throw std::runtime_error("cannot run " + argv[0] + ": " + std::strerror(error));
  }
  // Non-blocking reads let ReadOutput drain the pipe until EAGAIN instead of hanging once it is
  // empty.
  if (outFd_ >= 0)
    fcntl(outFd_, F_SETFL, O_NONBLOCK);
}

ChildProcess::~ChildProcess() {
  Stop();
  if (outFd_ >= 0)
    close(outFd_);
}

void ChildProcess::Reaped(int waitStatus) {
  reaped_ = true;
  // Death by a signal has no exit code and is stored as -1, the same value as while the child
  // runs.
  status_ = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
}

bool ChildProcess::Running() {
  if (reaped_)
    return false;
  int waitStatus = 0;
  if (waitpid(pid_, &waitStatus, WNOHANG) != pid_)
    return true;
  Reaped(waitStatus);
  return false;
}

void ChildProcess::Signal(int signal) {
  // Once reaped, the pid may belong to another process, so it must not be signalled.
  if (!reaped_)
    kill(pid_, signal);
}

bool ChildProcess::ReadOutput(int waitMs) {
  if (outFd_ < 0)
    return false;
  pollfd p{outFd_, POLLIN, 0};
  // A timeout or an interrupted poll says nothing about the pipe being closed, so the output still
  // counts as open.
  if (poll(&p, 1, waitMs) <= 0)
    return true;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(outFd_, buffer, sizeof buffer);
    if (n > 0) {
      out_.append(buffer, static_cast<size_t>(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      return true;
    } else {
      close(outFd_);
      outFd_ = -1;
      return false;
    }
  }
}

int ChildProcess::Wait() {
  int waitStatus = 0;
  if (!reaped_ && waitpid(pid_, &waitStatus, 0) == pid_)
    Reaped(waitStatus);
  return status_;
}

int ChildProcess::Kill() {
  Signal(SIGKILL);
  return Wait();
}

int ChildProcess::Stop(double graceSeconds) {
  if (!Running())
    return status_;
  Signal(SIGTERM);
  // A successful PollFor has already reaped the child through Running, and Kill reaps it through
  // Wait, so the status is final either way.
  if (!PollFor(*this, graceSeconds))
    Kill();
  return status_;
}

RunResult RunCapture(const std::vector<std::string> &argv, const Env &extraEnv,
                     double timeoutSeconds, ErrorOutput err) {
  std::optional<ChildProcess> started;
  try {
    started.emplace(argv, SpawnOptions{extraEnv, true, err, {}});
  } catch (const std::runtime_error &) {
    return {127, ""}; // what a shell reports for a command it cannot run
  }
  ChildProcess &child = *started;
  // One deadline covers reading and waiting, so a child cannot use the full timeout twice.
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  const auto left = [&] {
    return std::chrono::duration<double>(end - std::chrono::steady_clock::now()).count();
  };
  // Until the child closes its output, then to its end; a child may close its output and
  // still run, and the timeout holds for both.
  while (child.ReadOutput(100) && left() > 0) {
  }
  // The time left may be negative by now; PollFor still checks once whether the child has ended
  // before giving up.
  if (!PollFor(child, left()))
    child.Kill();
  return {child.Wait(), child.Out()};
}

} // namespace test_support
