#pragma once
// What the X server holds for one client process, by resource type (XRes extension).
#include <X11/Xlib.h>
#include <sys/types.h>

#include <map>
#include <optional>
#include <string>

using ResourceCounts = std::map<std::string, unsigned>; // "WINDOW" -> 15, "PIXMAP" -> 13, ...

// Every X client of the process counted together; nothing when it has no connection.
std::optional<ResourceCounts> XResourcesOfProcess(Display *dpy, pid_t pid);

// How many X connections the process holds to the server.
int XClientsOfProcess(Display *dpy, pid_t pid);

// Resident memory of a process in KiB, from /proc.
long ResidentKiB(pid_t pid);
