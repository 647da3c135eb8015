// mSwatchet: shows the colour under the mouse pointer. Start-up order matters: the application
// object first, then the utility library's record, then the window.
#include <exception>

#include "platform/forms.h"
#include "q27/app_info.h"
#include "window/fswatchet.h"

int main() {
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
