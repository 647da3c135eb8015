#pragma once
// Child processes for the end-to-end tests: one started and ended by its id, or one run to the
// end with its output captured.
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

using Env = std::map<std::string, std::string>;

struct RunResult {
  int status = -1; // exit code, or -1 when it did not exit normally
  std::string out;
};

RunResult RunCapture(const std::vector<std::string> &argv, const Env &extraEnv = {},
                     double timeoutSeconds = 30);

class ChildProcess {
public:
  // With `outputFile`, the child's stdout and stderr are appended to it.
  ChildProcess(const std::vector<std::string> &argv, const Env &extraEnv = {},
               const std::string &outputFile = {});
  ~ChildProcess(); // ends the process if it still runs
  ChildProcess(const ChildProcess &) = delete;
  ChildProcess &operator=(const ChildProcess &) = delete;

  pid_t Pid() const { return pid_; }
  bool Running();
  // Sends SIGTERM, then SIGKILL after a grace period; returns the exit status or -1.
  int Stop(double graceSeconds = 3);

private:
  pid_t pid_;
  int status_ = -1;
  bool reaped_ = false;
};
