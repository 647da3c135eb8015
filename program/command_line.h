#pragma once
// The native program's command line, as a Unix tool's: --help and --version answer without a
// display, anything else is refused before a window opens.
#include <string>
#include <vector>

namespace program {

struct CommandLineOutcome {
  enum class Action { Run, Help, Version, Refuse };
  Action action = Action::Run;
  std::string text; // what to print: to stdout for Help and Version, to stderr for Refuse
};

// `args` without the program's own name.
CommandLineOutcome ReadCommandLine(const std::vector<std::string> &args);

// Exit status of a refused command line, as usage errors have by convention.
constexpr int kUsageExitStatus = 2;

} // namespace program
