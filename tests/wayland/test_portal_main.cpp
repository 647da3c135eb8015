// msw_test_portal: a desktop portal for the compositor table, on the session bus it is started
// with. It casts what the command line describes (portal_scenario.h) from PipeWire streams of
// its own, and takes the name org.freedesktop.portal.Desktop once every stream has its node,
// so that owning the name means ready. Ends on SIGTERM or SIGINT.
#include <gio/gio.h>
#include <glib-unix.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "portal_scenario.h"
#include "screencast_portal.h"
#include "stream_producer.h"

namespace {

gboolean Quit(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop *>(loop));
  return G_SOURCE_REMOVE;
}

} // namespace

int main(int argc, char **argv) {
  try {
    const test_portal::Scenario scenario =
        test_portal::ParseScenario(std::vector<std::string>(argv + 1, argv + argc));
    test_portal::StreamProducer producer(scenario);

    GError *error = nullptr;
    GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
      std::fprintf(stderr, "msw_test_portal: no session bus: %s\n", error->message);
      g_error_free(error);
      return 1;
    }
    {
      test_portal::ScreencastPortal portal(bus, scenario, producer);
      GMainLoop *loop = g_main_loop_new(nullptr, FALSE);
      g_unix_signal_add(SIGTERM, Quit, loop);
      g_unix_signal_add(SIGINT, Quit, loop);
      const guint owner = g_bus_own_name_on_connection(
          bus, "org.freedesktop.portal.Desktop", G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, nullptr,
          [](GDBusConnection *, const char *, gpointer loop) {
            // Another portal has the name: this one would answer nobody.
            std::fprintf(stderr, "msw_test_portal: the portal's name is taken\n");
            g_main_loop_quit(static_cast<GMainLoop *>(loop));
          },
          loop, nullptr);
      g_main_loop_run(loop);
      g_bus_unown_name(owner);
      g_main_loop_unref(loop);
    }
    g_object_unref(bus);
    return 0;
  } catch (const std::exception &e) {
    std::fprintf(stderr, "msw_test_portal: %s\n", e.what());
    return 1;
  }
}
