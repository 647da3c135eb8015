#pragma once
// The desktop portal's "Screen Share" dialog, answered as a user would: found on the screen
// and clicked or keyed through the remote-desktop session.
//
// What was found by trying (xdg-desktop-portal 1.16 with xdg-desktop-portal-gnome 43 on
// mutter 43, Debian 12):
// - The dialog is a GTK 4 window centred on the monitor: Cancel and Share in its header bar,
//   "Remember this selection" ticked, one row per monitor ("MetaVendor" for the virtual one).
//   With a fresh permission store no row is chosen and Share is greyed out; a later dialog
//   may come with the row already chosen. Rows toggle on a click (the request allows several
//   sources), so the row is clicked only while Share is still greyed out.
// - Keys reach it once it has the focus, which it took when it opened; Escape cancels, and
//   the request then ends as refused.
// - Colours (libadwaita 1.2's default style) tell its parts apart from the test pattern, which
//   has none of them: the dialog's face is (250, 250, 250), an unchosen row (255, 255, 255),
//   Share (53, 132, 228) when it can be pressed and (144, 183, 231) when not.
// - GNOME 48 (xdg-desktop-portal-gnome 48, libadwaita 1.7, Debian 13): the same parts, with
//   the header bar in the face's colour, now (250, 250, 251); the only monitor comes chosen,
//   so Share can be pressed at once. The screen behind the dialog is dimmed.
// - On a monitor at scale 2 (mutter 43) the dialog is drawn twice as large in the same colours,
//   and a ticked check box is then as large as a button was. Its places are in the cast's
//   (the monitor's) pixels, which is what the remote-desktop pointer takes.
// - After Share with "Remember", the portal stores the choice in the permission store's
//   "screencast" table (in $XDG_DATA_HOME/flatpak/db) under the restore token, with the
//   monitor's match string; a later request with that token starts without a dialog, also in
//   a new session on the same home. Seeding that table directly would skip the dialog too,
//   but then the first start would no longer be tested as users see it.
#include <optional>
#include <string>

#include "remote_desktop.h"
#include "screen_grabber.h"
#include "tests/support/test_pattern.h" // Point

struct ShareDialog {
  int left = 0, top = 0, right = 0, bottom = 0; // the dialog's face below its header, inclusive
  std::optional<Point> share;                   // Share, when it can be pressed
  std::optional<Point> unchosenRow;             // a monitor row that is not chosen
};

std::optional<ShareDialog> FindShareDialog(const Frame &frame);

// Waits up to `seconds` for the dialog and answers it; true once it has gone after the answer.
// Otherwise `failure` says how far it got. The portal's dialog is a program of its own that
// starts on demand: on two loaded cores it has taken well over 30 s to show.
bool AnswerShareDialog(RemoteDesktop &input, ScreenGrabber &screen, bool share,
                       std::string &failure, double seconds = 120);
