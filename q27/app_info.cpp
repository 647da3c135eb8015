/*
 * Fills the global xApp record at start-up and empties it at the end. Only the build time is
 * guarded against exceptions; one thrown by another step leaves Q27Startup.
 */
#include "q27/app_info.h"

#include "platform/os.h"
#include "q27/date_text.h"
#include "q27/exe_info.h"
#include "q27/number_text.h"
#include "q27/tick_count.h"

RxApp xApp;

void Q27Startup() {
  xApp.Appversion = xGetProjectVersion(Text(), true, false);
  xApp.Appversion_log = xGetProjectVersion(Text(), true, true);

  xApp.LaunchId = GetTickCountINT64();
  xApp.LaunchId_str = StrdI64(xApp.LaunchId);

  // The build time is a nicety: an unreadable or foreign executable must not stop the program.
  try {
    xApp.AppCompil = xPEHeaderDateTime(platform::ModuleFileName());
    xApp.AppCompil_str = DTToDn4Tn6(xApp.AppCompil);
  } catch (...) {
    // Both fields are reset because the failure may come from the formatting, after AppCompil was
    // already set.
    xApp.AppCompil = 0;
    xApp.AppCompil_str = u"?";
  }

  xApp.ProcId = platform::ApplicationProcessId();
  xApp.ProcId_str = StrdI64(xApp.ProcId);

  xApp.LaunchTime = platform::EncodeDateTime(platform::LocalNow());
}

void Q27Shutdown() {
  // Q27Startup does not set the separators again, so date texts must be made before this point.
  Q27_DateSeparator.clear();
  Q27_DateSeparator.shrink_to_fit();
  Q27_TimeSeparator.clear();
  Q27_TimeSeparator.shrink_to_fit();
  xApp = RxApp{};
}
