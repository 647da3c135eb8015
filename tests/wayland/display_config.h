#pragma once
// mutter's display configuration (org.gnome.Mutter.DisplayConfig), as gnome-control-center uses
// it: what a monitor shows and at which scale, and a new scale for it.
//
// Found by trying (mutter 43, Debian 12, headless with one virtual monitor): a 1024 x 768
// monitor offers scale 1 only, a 2048 x 1536 one scales 1 and 2. A new scale takes in a logical
// layout only (layout-mode 1), which needs the experimental feature
// `scale-monitor-framebuffer`; in the physical layout (2) the scale is accepted and changes
// nothing. mutter 48 answers with the same signature and property names.
#include <string>
#include <vector>

#include "dbus_call.h"

struct MonitorConfig {
  unsigned serial = 0;     // of the configuration read, for a change of it
  unsigned layoutMode = 0; // 1 logical, 2 physical
  std::string modeId;      // the current mode, "2048x1536@60.000"
  int width = 0, height = 0;
  std::vector<double> supportedScales; // of the current mode
  double scale = 0;                    // of the logical monitor that shows it; 0 without one
};

// The monitor named `connector` ("Meta-0"); throws if mutter has none of that name.
MonitorConfig ReadMonitorConfig(BusConnection &bus, const std::string &connector);

// Shows `connector` alone at (0, 0) in its current mode at `scale`, until mutter ends (not
// stored in monitors.xml, and so not waiting for a confirmation either). Throws with
// mutter's answer when it refuses.
void ApplyScale(BusConnection &bus, const std::string &connector, double scale);
