#pragma once
// Child processes for the tests, started with posix_spawn. Output is read without blocking, so
// a caller can keep its own event loop turning while the child runs (a child that asks this
// process's clipboard needs that).
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace test_support {

// Variables set for the child on top of this process's environment.
using Env = std::map<std::string, std::string>;

enum class ErrorOutput {
  Inherit, // this process's stderr
  Discard,
  IntoOut, // with stdout, as 2>&1
};

struct SpawnOptions {
  Env env;
  bool captureOut = false;
  ErrorOutput err = ErrorOutput::Inherit;
  // When set (and stdout is not captured), stdout and stderr are appended to this file.
  std::string outputFile;
};

class ChildProcess {
public:
  // Throws std::runtime_error when the program cannot be started.
  explicit ChildProcess(const std::vector<std::string> &argv, const SpawnOptions &options = {});
  ~ChildProcess(); // ends the process if it still runs
  ChildProcess(const ChildProcess &) = delete;
  ChildProcess &operator=(const ChildProcess &) = delete;

  pid_t Pid() const { return pid_; }
  // Whether it still runs; never blocks.
  bool Running();
  void Signal(int signal);
  // Reads the captured output that has arrived, waiting at most waitMs for some; false once
  // the output is closed (or not captured).
  bool ReadOutput(int waitMs = 0);
  const std::string &Out() const { return out_; }

  // The exit code once it has ended, -1 while it runs or when it did not exit normally.
  int ExitCode() const { return status_; }
  // Waits for the end.
  int Wait();
  int Kill();
  // SIGTERM, then SIGKILL after the grace period.
  int Stop(double graceSeconds = 3);

private:
  void Reaped(int waitStatus);

  pid_t pid_ = 0;
  int outFd_ = -1;
  std::string out_;
  int status_ = -1;
  bool reaped_ = false;
};

struct RunResult {
  int status = -1; // exit code, or -1 when it did not exit normally
  std::string out;
};

// Runs to the end with stdout captured; killed after the timeout.
RunResult RunCapture(const std::vector<std::string> &argv, const Env &extraEnv = {},
                     double timeoutSeconds = 30, ErrorOutput err = ErrorOutput::Inherit);

} // namespace test_support
