/*
 * Checks ReadCommandLine by passing it argument lists directly, so no process has to be started.
 * One test compares only the chosen action over a table; the other compares exact version and
 * error texts and checks the help's contents and line widths. The lists leave out the program
 * name, which is why an empty one means Run.
 */
#include "program/command_line.h"

#include <gtest/gtest.h>

#include "identity.h"

namespace {

using program::CommandLineOutcome;
using program::ReadCommandLine;
using Action = CommandLineOutcome::Action;

TEST(CommandLine, Answers) {
  struct Case {
    std::vector<std::string> args;
    Action action;
  };
  const Case cases[] = {
      {{}, Action::Run},
      {{"--"}, Action::Run},
      {{"-h"}, Action::Help},
      {{"--help"}, Action::Help},
      {{"--help", "--bogus"}, Action::Help}, // the first decides
      {{"-V"}, Action::Version},
      {{"--version"}, Action::Version},
      {{"--version", "--help"}, Action::Version},
      {{"--bogus", "--help"}, Action::Refuse},
      {{"-v"}, Action::Refuse}, // -V only, as many tools keep -v for verbose
      {{"--help=1"}, Action::Refuse},
      {{"-hV"}, Action::Refuse},
      {{"file.png"}, Action::Refuse},
      {{"-"}, Action::Refuse},
      {{"--", "--help"}, Action::Refuse}, // after "--" nothing is an option
      {{""}, Action::Refuse},
  };
  for (const Case &c : cases) {
    std::string shown;
    // Brackets keep the failing case readable: {""} shows as "[]", while an empty list shows as
    // nothing.
    for (const auto &a : c.args)
      shown += "[" + a + "]";
    EXPECT_EQ(ReadCommandLine(c.args).action, c.action) << shown;
  }
}

TEST(CommandLine, Texts) {
  // Both macros must expand to string literals, as they are joined to their neighbours at compile
  // time.
  EXPECT_EQ(ReadCommandLine({"--version"}).text, MSW_PRODUCT_NAME " " MSW_VERSION_TEXT "\n");
  EXPECT_EQ(ReadCommandLine({"--foo"}).text,
            MSW_PRODUCT_NAME ": unknown option '--foo'; try '" MSW_PRODUCT_NAME " --help'\n");
  EXPECT_EQ(ReadCommandLine({"a b"}).text,
            MSW_PRODUCT_NAME ": unexpected argument 'a b'; try '" MSW_PRODUCT_NAME " --help'\n");

  const std::string help = ReadCommandLine({"-h"}).text;
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(help.rfind("Usage: " MSW_PRODUCT_NAME " ", 0), 0u) << help;
  for (const char *needle :
       {"--help", "--version", "Space", "Ctrl+1", "Ctrl+Q", "screencast-token"})
    EXPECT_NE(help.find(needle), std::string::npos) << needle;
  // A terminal's width: every line fits in 80 columns.
  size_t start = 0;
  // The width leaves out the line break and counts bytes: 79 passes, 80 fails.
  for (size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
  // The loop leaves start just after the last break, so text following it would go unmeasured and
  // make start smaller than the size.
  EXPECT_EQ(start, help.size()) << "ends with a line break";
}

} // namespace
