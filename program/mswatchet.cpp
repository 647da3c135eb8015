// mSwatchet: shows the colour under the mouse pointer. Start-up order matters: the application
// object first, then the utility library's record, then the window.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/forms.h"
#include "program/command_line.h"
#include "q27/app_info.h"
#include "window/fswatchet.h"

namespace {

// The native build answers its command line before anything needs a display; the Windows
// build has no command line and ignores what it is given.
bool CommandLineSaysRun(int argc, char **argv, int &exitStatus) {
#ifdef _WIN32
  (void)argc;
  (void)argv;
  (void)exitStatus;
  return true;
#else
  const auto outcome =
      program::ReadCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  using Action = program::CommandLineOutcome::Action;
  if (outcome.action == Action::Run)
    return true;
  const bool refused = outcome.action == Action::Refuse;
  std::fputs(outcome.text.c_str(), refused ? stderr : stdout);
  exitStatus = refused ? program::kUsageExitStatus : (std::fflush(stdout) == 0 ? 0 : 1);
  return false;
#endif
}

} // namespace

int main(int argc, char **argv) {
  int exitStatus = 0;
  if (!CommandLineSaysRun(argc, argv, exitStatus))
    return exitStatus;
  // Whatever stops the program from starting (no display, no font) or escapes its loop ends
  // here: one clear report where this build's users look, and exit code 1, never an abort.
  try {
    platform::TApplication application(platform::DefaultBackend());
    platform::Application = &application;
    Q27Startup();

    platform::Application->Initialize();
    platform::Application->MainFormOnTaskBar = true;
    platform::Application->CreateForm(Form_mSwatch);
    platform::Application->Run();

    Q27Shutdown();
    return 0;
  } catch (const std::exception &e) {
    platform::ReportFatalError(e.what());
  } catch (...) {
    platform::ReportFatalError("unknown error");
  }
  return 1;
}
