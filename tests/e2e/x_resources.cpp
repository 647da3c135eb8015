/*
 * Measures a process from outside: its X resources and connections as the server reports them, and
 * its memory from /proc. Both X queries fetch the ids of all clients and pick out those whose pid
 * matches.
 */
#include "x_resources.h"

#include <X11/extensions/XRes.h>

#include <fstream>
#include <sstream>

#include "tests/support/x_property.h"

std::optional<ResourceCounts> XResourcesOfProcess(Display *dpy, pid_t pid) {
  // Client 0 stands for every client; the mask asks for their process ids.
  XResClientIdSpec all{0, XRES_CLIENT_ID_PID_MASK};
  long count = 0;
  XResClientIdValue *ids = nullptr;
  if (XResQueryClientIds(dpy, 1, &all, &count, &ids) != Success)
    return std::nullopt;
  std::optional<ResourceCounts> result;
  for (long i = 0; i < count; ++i) {
    if (XResGetClientPid(&ids[i]) != pid)
      continue;
    int types = 0;
    XResType *resources = nullptr;
    // A client id value begins with the client's id record (standard layout).
    const auto &record = *reinterpret_cast<const XResClientIdSpec *>(&ids[i]);
    if (!XResQueryClientResources(dpy, record.client, &types, &resources))
      continue;
    // Created only once a client's resources were read, so no result differs from an empty map.
    if (!result)
      result.emplace();
    // Counts add up over connections: 10 and 5 WINDOW give 15. Types without a name share "?".
    for (int t = 0; t < types; ++t) {
      const std::string name = test_support::AtomName(dpy, resources[t].resource_type);
      (*result)[name.empty() ? "?" : name] += resources[t].count;
    }
    XFree(resources);
  }
  XResClientIdsDestroy(count, ids);
  return result;
}

// Gives 0 for a process without connections, -1 when the query fails.
int XClientsOfProcess(Display *dpy, pid_t pid) {
  XResClientIdSpec all{0, XRES_CLIENT_ID_PID_MASK};
  long count = 0;
  XResClientIdValue *ids = nullptr;
  if (XResQueryClientIds(dpy, 1, &all, &count, &ids) != Success)
    return -1;
  int clients = 0;
  for (long i = 0; i < count; ++i)
    clients += XResGetClientPid(&ids[i]) == pid;
  XResClientIdsDestroy(count, ids);
  return clients;
}

long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) {
      // Skips the six characters of "VmRSS:"; from "VmRSS: 5120 kB" it reads 5120.
      std::istringstream fields(line.substr(6));
      long kib = 0;
      fields >> kib;
      return kib;
    }
  return -1;
}
