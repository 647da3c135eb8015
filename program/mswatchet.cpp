// mSwatchet: shows the colour under the mouse pointer. Start-up order matters: the application
// object first, then the utility library's record, then the window.
#include "platform/forms.h"
#include "q27/app_info.h"
#include "window/fswatchet.h"

int main() {
  platform::TApplication application(platform::DefaultBackend());
  platform::Application = &application;
  Q27Startup();

  platform::Application->Initialize();
  platform::Application->MainFormOnTaskBar = true;
  platform::Application->CreateForm(Form_mSwatch);
  platform::Application->Run();

  Q27Shutdown();
  return 0;
}
