/*
 * Runs the inspector through the Wine loader and cuts up what it prints. The command and the
 * environment both come from MSW_ variables, which must be set before either is built.
 * StartListener joins the two, and its output goes through Lines first, then Fields.
 */
#include "windows_inspector.h"

#include <cstdlib>
#include <sstream>

#include "tests/support/x_session.h"

std::vector<std::string> InspectorCommand(std::vector<std::string> args) {
  args.insert(args.begin(), {std::getenv("MSW_WINE_LOADER"), std::getenv("MSW_WINDOWS_INSPECT")});
  return args;
}

test_support::Env InspectorEnv() {
  // The empty override keeps Wine from loading mscoree and mshtml.
  return {{"WINEPREFIX", std::getenv("MSW_E2E_WINEPREFIX")},
          {"WINEDEBUG", "-all"},
          {"WINEDLLOVERRIDES", "mscoree,mshtml="},
          {"WINEARCH", std::getenv("MSW_WINEARCH")},
          {"WINELOADER", std::getenv("MSW_WINE_LOADER")}};
}

std::unique_ptr<test_support::ChildProcess> StartListener() {
  test_support::SpawnOptions options;
  options.env = InspectorEnv();
  options.captureOut = true;
  options.err = test_support::ErrorOutput::Discard;
  auto listener =
      std::make_unique<test_support::ChildProcess>(InspectorCommand({"listen"}), options);
  const bool ready = WaitFor(
      [&] {
        listener->ReadOutput(50);
        return listener->Out().find("ready") != std::string::npos;
      },
      60);
  // On a timeout the listener is destroyed on return.
  return ready ? std::move(listener) : nullptr;
}

std::vector<std::string> Lines(const std::string &out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Empty fields in the middle are kept, a trailing one is not: "a\t\tb" gives three fields, "a\t"
// one, an empty line none.
std::vector<std::string> Fields(const std::string &line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, '\t');)
    fields.push_back(field);
  return fields;
}
