#pragma once
// What both end-to-end suites read off the screen and compare: the texts the program derives
// from a colour, and its three colour panels.
#include <map>
#include <string>

#include "tests/support/test_pattern.h"
#include "tests/support/x_session.h"

// "L:N" for a colour, as the lightness label shows it.
std::string LightnessOf(Rgb c);
// "#RRGGBB" back to a colour.
Rgb ParseHex(const std::string &hex);
// A colour as the hex labels show it, "#RRGGBB".
std::string HexText(Rgb c);

struct PanelSpot {
  const char *panel, *hex, *lightness;
  int left; // in the client area; every panel is 50 x 41 at top 25
};
extern const PanelSpot kPanels[3];

// Checks the panel's fill, and that its caption shows in `caption`'s colour and not in the
// opposite one. `client` is the window's client origin in X's coordinates.
void ExpectPanel(XSession &x, Point client, const PanelSpot &spot, Rgb fill, Rgb caption);

// Whether each panel on screen is filled with the colour its hex text in `texts` names.
bool PanelsShowTexts(XSession &x, Point client, const std::map<std::string, std::string> &texts);
