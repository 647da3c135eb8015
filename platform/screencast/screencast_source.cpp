#include "platform/screencast/screencast_source.h"

#include <gio/gio.h>
#include <libportal/portal.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include <unistd.h>

#include "platform/screencast/pipewire_streams.h"
#include "platform/screencast/token_file.h"

namespace platform::screencast {

bool WaylandSession() {
  const char *display = std::getenv("WAYLAND_DISPLAY");
  const char *type = std::getenv("XDG_SESSION_TYPE");
  return (display && display[0]) || (type && std::strcmp(type, "wayland") == 0);
}

struct ScreencastSource::Worker {
  Worker(FrameStore &store, std::string tokenPath, Reporter report)
      : store(store), tokenPath(std::move(tokenPath)), report(std::move(report)) {}
  ~Worker() {
    g_object_unref(cancellable);
    g_main_loop_unref(loop);
    g_main_context_unref(context);
  }
  Worker(const Worker &) = delete;
  Worker &operator=(const Worker &) = delete;

  FrameStore &store;
  const std::string tokenPath;
  const Reporter report;
  GMainContext *const context = g_main_context_new();
  GMainLoop *const loop = g_main_loop_new(context, FALSE);
  GCancellable *const cancellable = g_cancellable_new();
  XdpPortal *portal = nullptr;
  XdpSession *session = nullptr;
  std::unique_ptr<PipeWireStreams> streams;
  std::atomic<bool> ended{false};

  void Run() {
    g_main_context_push_thread_default(context);
    Begin();
    g_main_loop_run(loop);
    streams.reset();
    if (session) {
      // Our own closing is no news to the user.
      g_signal_handlers_disconnect_by_data(session, this);
      xdp_session_close(session);
      g_object_unref(session);
    }
    if (portal)
      g_object_unref(portal);
    g_main_context_pop_thread_default(context);
  }

  // From any thread: the loop ends at its next turn, whether it runs yet or not.
  void Quit() {
    g_cancellable_cancel(cancellable);
    GSource *source = g_idle_source_new();
    g_source_set_callback(
        source,
        [](gpointer data) {
          g_main_loop_quit(static_cast<GMainLoop *>(data));
          return G_SOURCE_REMOVE;
        },
        loop, nullptr);
    g_source_attach(source, context);
    g_source_unref(source);
  }

  void Begin() {
    // Without a session bus libportal cannot even start: ask the bus first.
    GError *error = nullptr;
    GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, cancellable, &error);
    if (!bus) {
      Failed(error, kNoPortal);
      return;
    }
    GVariant *reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
        "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.freedesktop.portal.ScreenCast", "AvailableCursorModes"),
        G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, -1, cancellable, &error);
    g_object_unref(bus);
    if (!reply) {
      Failed(error, kNoPortal);
      return;
    }
    GVariant *value = nullptr;
    g_variant_get(reply, "(v)", &value);
    const guint32 modes =
        g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32) ? g_variant_get_uint32(value) : 0;
    g_variant_unref(value);
    g_variant_unref(reply);
    // Without the pointer as metadata the stream cannot tell where to sample (wlroots).
    if (!(modes & XDP_CURSOR_MODE_METADATA)) {
      report(kNoPointer);
      return;
    }

    const std::optional<std::string> token = ReadToken(tokenPath);
    if (!token)
      report(kAsking);
    portal = xdp_portal_new();
    xdp_portal_create_screencast_session(portal, XDP_OUTPUT_MONITOR, XDP_SCREENCAST_FLAG_MULTIPLE,
                                         XDP_CURSOR_MODE_METADATA, XDP_PERSIST_MODE_PERSISTENT,
                                         token ? token->c_str() : nullptr, cancellable, OnCreated,
                                         this);
  }

  static void OnCreated(GObject *source, GAsyncResult *result, gpointer data) {
    auto &self = *static_cast<Worker *>(data);
    GError *error = nullptr;
    self.session = xdp_portal_create_screencast_session_finish(XDP_PORTAL(source), result, &error);
    if (!self.session) {
      self.Failed(error, nullptr);
      return;
    }
    xdp_session_start(self.session, nullptr, self.cancellable, OnStarted, &self);
  }

  static void OnStarted(GObject *, GAsyncResult *result, gpointer data) {
    auto &self = *static_cast<Worker *>(data);
    GError *error = nullptr;
    if (!xdp_session_start_finish(self.session, result, &error)) {
      self.Failed(error, nullptr);
      return;
    }
    // Only a cast that started can end; a refused one closes its session too.
    g_signal_connect(self.session, "closed", G_CALLBACK(OnClosed), &self);
    // A token serves one start: keep the new one for the next.
    if (char *token = xdp_session_get_restore_token(self.session)) {
      WriteToken(self.tokenPath, token);
      g_free(token);
    }
    self.Stream();
  }

  static void OnClosed(XdpSession *, gpointer data) {
    auto &self = *static_cast<Worker *>(data);
    self.streams.reset();
    self.Ended();
  }

  void Stream() {
    std::vector<std::uint32_t> nodes;
    std::vector<MonitorOrigin> origins;
    if (GVariant *list = xdp_session_get_streams(session)) {
      GVariantIter iter;
      g_variant_iter_init(&iter, list);
      guint32 node = 0;
      GVariant *properties = nullptr;
      while (g_variant_iter_next(&iter, "(u@a{sv})", &node, &properties)) {
        MonitorOrigin origin;
        // Without a position the stream is the only one, at the desktop's origin.
        g_variant_lookup(properties, "position", "(ii)", &origin.x, &origin.y);
        g_variant_unref(properties);
        nodes.push_back(node);
        origins.push_back(origin);
      }
    }
    const int fd = xdp_session_open_pipewire_remote(session);
    if (nodes.empty() || fd < 0) {
      if (fd >= 0)
        close(fd);
      report("the screen cast gave no stream; samples stay white");
      return;
    }
    store.Reset(origins);
    try {
      streams =
          std::make_unique<PipeWireStreams>(fd, nodes, store, [this](const std::string &failure) {
            Ended(failure.empty() ? kEnded
                                  : "the screen cast failed: " + failure + "; samples stay white");
          });
    } catch (const std::exception &e) {
      store.Clear();
      report(std::string(e.what()) + "; samples stay white");
    }
  }

  // From either thread, once.
  void Ended(const std::string &line = kEnded) {
    store.Clear();
    if (!g_cancellable_is_cancelled(cancellable) && !ended.exchange(true))
      report(line);
  }

  // `fallback`: what to say for any failure but a refusal; nullptr: the portal's own words.
  void Failed(GError *error, const char *fallback) {
    const bool ours = g_cancellable_is_cancelled(cancellable);
    const bool refused = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    if (!ours) {
      if (refused && !fallback)
        report(kRefused);
      else if (fallback)
        report(fallback);
      else
        report(std::string("the screen cast failed: ") + (error ? error->message : "?") +
               "; samples stay white");
    }
    if (error)
      g_error_free(error);
  }
};

ScreencastSource::ScreencastSource(std::string tokenPath, Reporter report)
    : worker_(std::make_unique<Worker>(store_, std::move(tokenPath), std::move(report))) {
  thread_ = std::thread([worker = worker_.get()] { worker->Run(); });
}

ScreencastSource::~ScreencastSource() {
  worker_->Quit();
  thread_.join();
}

} // namespace platform::screencast
