/*
 * Reads the arguments into an action and the text to print, without printing or exiting itself.
 * Every argument ends the reading except a first "--", so the program runs only with no arguments
 * or with that one alone.
 */
#include "program/command_line.h"

#include "identity.h"
#include "product_texts.h"

namespace program {

namespace {

std::string Usage() {
  return std::string("Usage: " MSW_PRODUCT_NAME " [-h | --help | -V | --version]\n" MSW_SUMMARY
                     ".\n"
                     "\n"
                     "The window shows the pixel under the pointer (1x1) and the averages of the\n"
                     "5 x 5 and 21 x 21 squares around it (5x5, 20x20), each as a colour panel\n"
                     "with its hex text and its lightness (L:0 to L:255), ten times a second.\n"
                     "\n"
                     "Keys in the window:\n") +
         MSW_KEYS_LIST +
         "\n"
         "Options:\n"
         "  -h, --help     print this help and exit\n"
         "  -V, --version  print the name and version and exit\n"
         "\n"
         "On a Wayland session the desktop asks once for permission to share the screen;\n"
         "the answer is kept in $XDG_STATE_HOME/" MSW_PRODUCT_NAME "/screencast-token\n"
         "(~/.local/state/" MSW_PRODUCT_NAME "/screencast-token). Delete it to be asked again.\n";
}

CommandLineOutcome Refuse(const std::string &what, const std::string &arg) {
  // The offending argument is quoted in the message, which ends in a newline and is ready to
  // print.
  return {CommandLineOutcome::Action::Refuse,
          MSW_PRODUCT_NAME ": " + what + " '" + arg + "'; try '" MSW_PRODUCT_NAME " --help'\n"};
}

} // namespace

CommandLineOutcome ReadCommandLine(const std::vector<std::string> &args) {
  // The first argument decides, as getopt's callers do when --help comes first. After "--"
  // nothing is an option, and the program takes no other arguments.
  bool optionsEnded = false;
  // In "--help --bad" the help wins and the second argument is not looked at; in "--bad --help"
  // the first is refused.
  for (const std::string &arg : args) {
    if (!optionsEnded) {
      if (arg == "-h" || arg == "--help")
        return {CommandLineOutcome::Action::Help, Usage()};
      if (arg == "-V" || arg == "--version")
        return {CommandLineOutcome::Action::Version, MSW_PRODUCT_NAME " " MSW_VERSION_TEXT "\n"};
      // Only the first "--" is skipped; a second one, or "--help" after it, is refused as an
      // unexpected argument.
      if (arg == "--") {
        optionsEnded = true;
        continue;
      }
      // A lone "-" is no option and falls through to the refusal below, as does an empty argument.
      if (arg.size() > 1 && arg[0] == '-')
        return Refuse("unknown option", arg);
    }
    return Refuse("unexpected argument", arg);
  }
  // The default outcome is Run with no text.
  return {};
}

} // namespace program
