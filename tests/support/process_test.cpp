// The launcher the test suites share: what the child sees, what comes back.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/support/process.h"

using namespace test_support;

namespace {

// Runs each case through the same call and compares exit code and output, covering the
// environment, the three stderr modes, large output, death by signal and a missing program.
TEST(RunCapture, HandsBackOutputAndExitCode) {
  // These two are set in the parent: one must reach the child unchanged, the other must be
  // overridden. MSW_SUPPORT_ADDED is not set here, which the last check relies on.
  setenv("MSW_SUPPORT_KEPT", "kept", 1);
  setenv("MSW_SUPPORT_REPLACED", "old", 1);
  const struct {
    const char *what;
    std::vector<std::string> argv;
    Env env;
    ErrorOutput err;
    int status;
    std::string out;
  } cases[] = {
      {"stdout and exit code",
       {"sh", "-c", "printf 'a\\nb'; exit 3"},
       {},
       ErrorOutput::Inherit,
       3,
       "a\nb"},
      {"environment: inherited, replaced, added",
       {"sh", "-c", "echo $MSW_SUPPORT_KEPT $MSW_SUPPORT_REPLACED $MSW_SUPPORT_ADDED"},
       {{"MSW_SUPPORT_REPLACED", "new"}, {"MSW_SUPPORT_ADDED", "added"}},
       ErrorOutput::Inherit,
       0,
       "kept new added\n"},
      {"set to empty is still set",
       {"sh", "-c", "echo ${MSW_SUPPORT_KEPT-unset}."},
       {{"MSW_SUPPORT_KEPT", ""}},
       ErrorOutput::Inherit,
       0,
       ".\n"},
      {"stderr with stdout",
       {"sh", "-c", "echo out; echo err >&2"},
       {},
       ErrorOutput::IntoOut,
       0,
       "out\nerr\n"},
      {"stderr discarded",
       {"sh", "-c", "echo err >&2; echo out"},
       {},
       ErrorOutput::Discard,
       0,
       "out\n"},
      {"more output than a pipe holds",
       {"sh", "-c", "head -c 200000 /dev/zero | tr '\\0' x"},
       {},
       ErrorOutput::Inherit,
       0,
       std::string(200000, 'x')},
      {"ended by a signal", {"sh", "-c", "kill -9 $$"}, {}, ErrorOutput::Inherit, -1, ""},
      {"no such program", {"msw-no-such-program"}, {}, ErrorOutput::Inherit, 127, ""},
  };
  for (const auto &c : cases) {
    // The 200000-byte case passes only because output is read while the child runs; with a full
    // pipe and no reader, the child would block until the timeout.
    const RunResult r = RunCapture(c.argv, c.env, 30, c.err);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.out, c.out) << c.what;
  }
  // The caller's own environment is left as it was.
  EXPECT_STREQ(getenv("MSW_SUPPORT_REPLACED"), "old");
  EXPECT_EQ(getenv("MSW_SUPPORT_ADDED"), nullptr);
}

TEST(RunCapture, KillsAChildThatOutlivesTheTimeout) {
  // The timeout is generous for the first line, far short of the sleep: killed either way, and
  // what it printed is kept.
  for (const char *script : {"echo started; exec sleep 30",        // output still open
                             "echo started; exec sleep 30 >&-"}) { // output closed first
    // With exec, sleep takes over the shell's pid, so the kill hits the sleeper itself. In the
    // second script the closed stdout ends the reading early, and the rest of the 2 seconds is
    // spent polling for the exit.
    const RunResult r = RunCapture({"sh", "-c", script}, {}, 2);
    EXPECT_EQ(r.status, -1) << script;
    EXPECT_EQ(r.out, "started\n") << script;
  }
}

TEST(ChildProcess, CannotStartAMissingProgram) {
  // The constructor throws here, while RunCapture turns the same failure into status 127.
  EXPECT_THROW(ChildProcess({"msw-no-such-program"}), std::runtime_error);
}

TEST(ChildProcess, RunsUntilSignalledAndReportsHowItEnded) {
  // Exits 7 on SIGTERM, so the code shows the signal was delivered and handled.
  ChildProcess child(
      {"sh", "-c", "trap 'exit 7' TERM; echo ready; while :; do sleep 0.05; done"},
      {.env = {}, .captureOut = true, .err = ErrorOutput::Inherit, .outputFile = {}});
  // Waiting for "ready" proves the trap is installed. A SIGTERM sent earlier would end the shell
  // by default action and give -1 instead of 7.
  while (child.Out().empty() && child.ReadOutput(100)) {
  }
  EXPECT_EQ(child.Out(), "ready\n");
  EXPECT_TRUE(child.Running());
  EXPECT_EQ(child.ExitCode(), -1) << "no exit code while it runs";
  // The shell runs its trap only after the current sleep returns, so naps of 0.05 seconds let it
  // answer well within the default grace of 3 seconds.
  EXPECT_EQ(child.Stop(), 7);
  EXPECT_FALSE(child.Running());
  EXPECT_EQ(child.ExitCode(), 7);
}

TEST(ChildProcess, KilledWhenItIgnoresTheRequestToStop) {
  ChildProcess child(
      {"sh", "-c", "trap '' TERM; echo ready; while :; do sleep 0.05; done"},
      {.env = {}, .captureOut = true, .err = ErrorOutput::Inherit, .outputFile = {}});
  while (child.Out().empty() && child.ReadOutput(100)) {
  }
  // SIGTERM is ignored, so after 0.2 seconds Stop falls back to SIGKILL, and an end by signal
  // reports -1.
  EXPECT_EQ(child.Stop(0.2), -1);
  EXPECT_FALSE(child.Running());
}

TEST(ChildProcess, SignalReachesTheChild) {
  ChildProcess child({"sleep", "30"});
  child.Signal(SIGKILL);
  // Wait blocks until the child is gone, so the Running check after it cannot race with the
  // signal's delivery.
  EXPECT_EQ(child.Wait(), -1);
  EXPECT_FALSE(child.Running());
}

} // namespace
