#pragma once
// The screen-cast sessions open on a session bus, as the desktop keeps them: mutter's own
// (org.gnome.Mutter.ScreenCast, one per cast, the test's own among them) and the desktop
// portal's (one per client session). A cast that is over leaves neither; the desktop's "screen
// is shared" indicator follows mutter's.
#include <set>
#include <string>

#include "dbus_call.h"

// Object paths of the open sessions, e.g. "/org/gnome/Mutter/ScreenCast/Session/u3" and
// "/org/freedesktop/portal/desktop/session/1_42/mswatchet123". Services that are not on the bus
// have none.
std::set<std::string> OpenCastSessions(BusConnection &bus);

// The sessions in `now` that were not in `before`.
std::set<std::string> NewSince(const std::set<std::string> &before,
                               const std::set<std::string> &now);
