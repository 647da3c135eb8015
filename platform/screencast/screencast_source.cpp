#include "platform/screencast/screencast_source.h"

#include <gio/gio.h>
#include <glib-unix.h>
#include <libportal/portal.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include <unistd.h>

#include "platform/screencast/monitor_places.h"
#include "platform/screencast/pipewire_streams.h"
#include "platform/screencast/randr_watch.h"
#include "platform/screencast/token_file.h"

namespace platform::screencast {

bool WaylandSession() {
  const char *display = std::getenv("WAYLAND_DISPLAY");
  const char *type = std::getenv("XDG_SESSION_TYPE");
  return (display && display[0]) || (type && std::strcmp(type, "wayland") == 0);
}

namespace {

// A portal that restores a choice from its token answers at once; one still unanswered after
// this long is most likely showing its dialog (the token was stale) and waits for the user.
constexpr guint kDialogLikelyMs = 2000;
// Pictures without a pointer position for this long: the pointer is elsewhere, or the stream
// carries none, and the user is told why the samples stay white.
constexpr int kPointerAwaitedSeconds = 3;
constexpr const char *kPortalName = "org.freedesktop.portal.Desktop";
// A stream without a picture for this long (its session manager gone, say) is told; the short
// gap of a renegotiated size is not. Timed from the gap's own start, to the millisecond.
constexpr std::chrono::milliseconds kGapTold{2000};
// mutter ends its casts on any new monitor layout, and Xwayland tells of the layout a moment
// before or after: an end this close to a change is the change's, not the user's.
constexpr gint64 kChangeNearEndUs = 3 * G_USEC_PER_SEC;

} // namespace

struct ScreencastSource::Worker {
  Worker(FrameStore &store, std::string tokenPath, Reporter report)
      : store(store), tokenPath(std::move(tokenPath)), report(std::move(report)) {}
  // Opened on the thread that makes the worker, before the GLib thread reads it: Xlib is not
  // set up for threads, and the program opens its own displays on that thread.
  RandrWatch monitors;
  ~Worker() {
    if (bus)
      g_object_unref(bus);
    g_object_unref(cancellable);
    g_main_loop_unref(loop);
    g_main_context_unref(context); // with any news still queued for it
  }
  Worker(const Worker &) = delete;
  Worker &operator=(const Worker &) = delete;

  FrameStore &store;
  const std::string tokenPath;
  const Reporter report;
  GMainContext *const context = g_main_context_new();
  GMainLoop *const loop = g_main_loop_new(context, FALSE);
  GCancellable *const cancellable = g_cancellable_new();
  // The rest belongs to the GLib thread.
  XdpPortal *portal = nullptr;
  XdpSession *session = nullptr;
  GDBusConnection *bus = nullptr; // libportal's too: one connection per process
  guint responses = 0;            // our subscription to the portal's answers
  std::string portalSession;      // the last session the portal made for us, by its path
  std::unique_ptr<PipeWireStreams> streams;
  GSource *dialogTimer = nullptr;
  GSource *pointerWatch = nullptr;
  GSource *gapWatch = nullptr;
  GSource *monitorWatch = nullptr;
  gint64 lastChange = -1;      // when the monitors last changed (monotonic µs); -1: never
  GSource *endTimer = nullptr; // a cast ended: waiting for a monitor change to explain it
  bool unplacedSaid = false;
  bool resuming = false; // starting again after a monitor change, with the kept token
  unsigned cast = 0;     // which cast the streams' news is about
  guint portalWatch = 0; // the portal's name, until it answers
  bool awaitingPortal = false;
  bool noPortalSaid = false;
  // The gap last told, by its start: each gap is told once.
  std::optional<std::chrono::steady_clock::time_point> gapTold;
  int picturesWithoutPointer = 0; // seconds
  bool tokenSent = false;
  bool asked = false;
  bool over = false; // failed, refused or ended: said once, nothing left open

  void Run() {
    g_main_context_push_thread_default(context);
    WatchMonitors();
    Begin();
    g_main_loop_run(loop);
    Close(); // our own closing is no news to the user
    StopWatchingForPortal();
    if (monitorWatch) {
      g_source_destroy(monitorWatch);
      g_source_unref(monitorWatch);
    }
    if (responses)
      g_dbus_connection_signal_unsubscribe(bus, responses);
    if (portal)
      g_object_unref(portal);
    g_main_context_pop_thread_default(context);
  }

  void StopWatchingForPortal() {
    if (portalWatch)
      g_dbus_connection_signal_unsubscribe(bus, portalWatch);
    portalWatch = 0;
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
    bus = g_bus_get_sync(G_BUS_TYPE_SESSION, cancellable, &error);
    if (!bus) {
      Failed(error, kNoPortal);
      return;
    }
    // A portal may come after us (a login race, on a bus that starts nothing on demand):
    // watched before it is asked, so that none comes unseen in between.
    portalWatch = g_dbus_connection_signal_subscribe(
        bus, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
        "/org/freedesktop/DBus", kPortalName, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection *, const char *, const char *, const char *, const char *,
           GVariant *parameters, gpointer data) {
          auto &self = *static_cast<Worker *>(data);
          const char *name = nullptr, *before = nullptr, *now = nullptr;
          if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sss)")))
            return;
          g_variant_get(parameters, "(&s&s&s)", &name, &before, &now);
          if (self.awaitingPortal && now[0]) {
            self.awaitingPortal = false;
            self.AskPortal();
          }
        },
        this, nullptr);
    AskPortal();
  }

  void AskPortal() {
    GError *error = nullptr;
    GVariant *reply = g_dbus_connection_call_sync(
        bus, kPortalName, "/org/freedesktop/portal/desktop", "org.freedesktop.DBus.Properties",
        "Get", g_variant_new("(ss)", "org.freedesktop.portal.ScreenCast", "AvailableCursorModes"),
        G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, -1, cancellable, &error);
    if (!reply) {
      // Said once; the portal's name getting an owner asks again.
      if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        if (!noPortalSaid)
          report(kNoPortal);
        noPortalSaid = true;
        awaitingPortal = true;
      }
      g_error_free(error);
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
      Over(kNoPointer);
      return;
    }
    StopWatchingForPortal();

    std::optional<std::string> token = ReadToken(tokenPath);
    // xdg-desktop-portal issues UUIDs and fails the whole session given anything else.
    if (token && !g_uuid_string_is_valid(token->c_str()))
      token.reset();
    if (!token)
      SayAsking();
    // libportal does not close a session whose sources it failed to select (a token the portal
    // will not take): its path comes in the portal's answer to creating it.
    responses = g_dbus_connection_signal_subscribe(
        bus, nullptr, "org.freedesktop.portal.Request", "Response", nullptr, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection *, const char *, const char *, const char *, const char *,
           GVariant *parameters, gpointer data) {
          if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})")))
            return;
          GVariant *results = g_variant_get_child_value(parameters, 1);
          const char *path = nullptr;
          if (g_variant_lookup(results, "session_handle", "&s", &path))
            static_cast<Worker *>(data)->portalSession = path;
          g_variant_unref(results);
        },
        this, nullptr);
    portal = xdp_portal_new();
    Create(token ? token->c_str() : nullptr);
  }

  void Create(const char *token) {
    tokenSent = token != nullptr;
    xdp_portal_create_screencast_session(portal, XDP_OUTPUT_MONITOR, XDP_SCREENCAST_FLAG_MULTIPLE,
                                         XDP_CURSOR_MODE_METADATA, XDP_PERSIST_MODE_PERSISTENT,
                                         token, cancellable, OnCreated, this);
  }

  void CloseLeftSession() {
    if (portalSession.empty())
      return;
    g_dbus_connection_call(bus, "org.freedesktop.portal.Desktop", portalSession.c_str(),
                           "org.freedesktop.portal.Session", "Close", nullptr, nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    portalSession.clear();
  }

  void SayAsking() {
    if (!asked && !g_cancellable_is_cancelled(cancellable))
      report(kAsking);
    asked = true;
  }

  static void OnCreated(GObject *source, GAsyncResult *result, gpointer data) {
    auto &self = *static_cast<Worker *>(data);
    GError *error = nullptr;
    self.session = xdp_portal_create_screencast_session_finish(XDP_PORTAL(source), result, &error);
    if (!self.session && self.resuming) {
      // Taken up again only as the user allowed it before: a token refused now asks nothing,
      // and is not tried again.
      g_error_free(error);
      self.CloseLeftSession();
      self.Over(kEnded);
      return;
    }
    if (!self.session && self.tokenSent && !g_cancellable_is_cancelled(self.cancellable)) {
      // A token the portal will not take must not end the cast before it began: ask as if
      // there were none, with the first attempt's session closed.
      g_error_free(error);
      self.CloseLeftSession();
      self.SayAsking();
      self.Create(nullptr);
      return;
    }
    if (!self.session) {
      self.Failed(error, nullptr);
      return;
    }
    // The portal does not say whether a token was taken or a dialog is shown: a Start that
    // keeps us waiting is the sign that the user is being asked after all.
    if (!self.asked) {
      self.dialogTimer = g_timeout_source_new(kDialogLikelyMs);
      g_source_set_callback(
          self.dialogTimer,
          [](gpointer data) {
            auto &self = *static_cast<Worker *>(data);
            g_source_unref(self.dialogTimer);
            self.dialogTimer = nullptr;
            self.SayAsking();
            return G_SOURCE_REMOVE;
          },
          &self, nullptr);
      g_source_attach(self.dialogTimer, self.context);
    }
    xdp_session_start(self.session, nullptr, self.cancellable, OnStarted, &self);
  }

  void StopDialogTimer() {
    if (!dialogTimer)
      return;
    g_source_destroy(dialogTimer);
    g_source_unref(dialogTimer);
    dialogTimer = nullptr;
  }

  static void OnStarted(GObject *, GAsyncResult *result, gpointer data) {
    auto &self = *static_cast<Worker *>(data);
    self.StopDialogTimer();
    GError *error = nullptr;
    if (!xdp_session_start_finish(self.session, result, &error)) {
      self.Failed(error, nullptr);
      return;
    }
    // Closed by the portal or the compositor: the user or the desktop stopped the cast.
    g_signal_connect(self.session, "closed", G_CALLBACK(OnClosed), &self);
    self.resuming = false;
    // A token serves one start: keep the new one for the next.
    if (char *token = xdp_session_get_restore_token(self.session)) {
      if (!WriteToken(self.tokenPath, token)) {
        const char *reason = g_strerror(errno);
        self.report(std::string("cannot keep the screen-sharing permission: ") +
                    (self.tokenPath.empty() ? "no $XDG_STATE_HOME or $HOME" : self.tokenPath) +
                    ": " + reason);
      }
      g_free(token);
    }
    self.Stream();
  }

  static void OnClosed(XdpSession *, gpointer data) { static_cast<Worker *>(data)->CastEnded(); }

  // The monitors' changes, from the X server, for as long as the worker runs.
  void WatchMonitors() {
    if (monitors.Fd() < 0)
      return;
    monitorWatch = g_unix_fd_source_new(monitors.Fd(), G_IO_IN);
    g_source_set_callback(monitorWatch,
                          G_SOURCE_FUNC(+[](gint, GIOCondition, gpointer data) -> gboolean {
                            auto &self = *static_cast<Worker *>(data);
                            if (self.monitors.Changed()) {
                              self.lastChange = g_get_monotonic_time();
                              if (self.endTimer) {
                                self.StopEndTimer();
                                self.Resume();
                              }
                            }
                            return G_SOURCE_CONTINUE;
                          }),
                          this, nullptr);
    g_source_attach(monitorWatch, context);
  }

  // The compositor or the user ended the cast. mutter ends every cast when the monitors
  // change: one that served and ended that close to a change is taken up again with the kept
  // token, which asks nothing, on the new layout. Otherwise the user stopped it (the desktop's
  // indicator), and it stays ended: consent is the user's. A cast taken up again that ends
  // before it served is not taken up again, so nothing loops.
  void CastEnded() {
    if (over)
      return;
    const bool served = streams && streams->FrameSeen();
    Close();
    if (!served || monitors.Fd() < 0) {
      Over(kEnded);
      return;
    }
    if (lastChange >= 0 && g_get_monotonic_time() - lastChange <= kChangeNearEndUs) {
      Resume();
      return;
    }
    endTimer = g_timeout_source_new(static_cast<guint>(kChangeNearEndUs / 1000));
    g_source_set_callback(
        endTimer,
        [](gpointer data) {
          auto &self = *static_cast<Worker *>(data);
          g_source_unref(self.endTimer);
          self.endTimer = nullptr;
          self.Over(kEnded);
          return G_SOURCE_REMOVE;
        },
        this, nullptr);
    g_source_attach(endTimer, context);
  }

  void StopEndTimer() {
    if (!endTimer)
      return;
    g_source_destroy(endTimer);
    g_source_unref(endTimer);
    endTimer = nullptr;
  }

  void Resume() {
    std::optional<std::string> token = ReadToken(tokenPath);
    if (!token || !g_uuid_string_is_valid(token->c_str())) {
      Over(kEnded);
      return;
    }
    resuming = true;
    Create(token->c_str());
  }

  void Stream() {
    std::vector<std::uint32_t> nodes;
    std::vector<std::optional<StreamPosition>> positions;
    std::vector<StreamPosition> sizes; // (0, 0) when not given
    if (GVariant *list = xdp_session_get_streams(session)) {
      GVariantIter iter;
      g_variant_iter_init(&iter, list);
      guint32 node = 0;
      GVariant *properties = nullptr;
      while (g_variant_iter_next(&iter, "(u@a{sv})", &node, &properties)) {
        StreamPosition position, size;
        const bool given =
            g_variant_lookup(properties, "position", "(ii)", &position.x, &position.y);
        if (!g_variant_lookup(properties, "size", "(ii)", &size.x, &size.y))
          size = {};
        g_variant_unref(properties);
        nodes.push_back(node);
        positions.push_back(given ? std::optional(position) : std::nullopt);
        sizes.push_back(size);
      }
    }
    const int fd = xdp_session_open_pipewire_remote(session);
    if (nodes.empty() || fd < 0) {
      if (fd >= 0)
        close(fd);
      Over("the screen cast gave no stream; samples stay white");
      return;
    }
    MonitorPlaces places = PlaceMonitors(positions);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      places.origins[i].width = sizes[i].x;
      places.origins[i].height = sizes[i].y;
    }
    store.Reset(places.origins);
    try {
      const unsigned thisCast = ++cast;
      streams = std::make_unique<PipeWireStreams>(
          fd, nodes, store,
          [this, thisCast](const std::string &failure) { StreamsEnded(thisCast, failure); },
          [this, thisCast] {
            Post([thisCast](Worker &self) {
              if (self.cast == thisCast)
                self.WatchGap();
            });
          });
    } catch (const std::exception &e) {
      Over(std::string(e.what()) + "; samples stay white");
      return;
    }
    if (places.unplaced && !unplacedSaid)
      report(kNoPositions);
    unplacedSaid = unplacedSaid || places.unplaced;
    WatchForPointer();
  }

  // Says once why the samples stay white while pictures come and no pointer position does.
  void WatchForPointer() {
    pointerWatch = g_timeout_source_new_seconds(1);
    g_source_set_callback(
        pointerWatch,
        [](gpointer data) -> gboolean {
          auto &self = *static_cast<Worker *>(data);
          if (self.store.Pointer())
            return self.StopPointerWatch();
          if (!self.store.ShowsAFrame() || ++self.picturesWithoutPointer < kPointerAwaitedSeconds)
            return G_SOURCE_CONTINUE;
          self.report(self.streams && self.streams->CursorSeen() ? kPointerElsewhere
                                                                 : kNoPointerData);
          return self.StopPointerWatch();
        },
        this, nullptr);
    g_source_attach(pointerWatch, context);
  }

  gboolean StopPointerWatch() {
    if (pointerWatch) {
      g_source_destroy(pointerWatch);
      g_source_unref(pointerWatch);
      pointerWatch = nullptr;
    }
    return G_SOURCE_REMOVE;
  }

  // Runs `job` on the GLib thread, from any thread.
  void Post(std::function<void(Worker &)> job) {
    struct Job {
      Worker *worker;
      std::function<void(Worker &)> run;
    };
    GSource *source = g_idle_source_new();
    g_source_set_callback(
        source,
        [](gpointer data) {
          auto &job = *static_cast<Job *>(data);
          job.run(*job.worker);
          return G_SOURCE_REMOVE;
        },
        new Job{this, std::move(job)}, [](gpointer data) { delete static_cast<Job *>(data); });
    g_source_attach(source, context);
    g_source_unref(source);
  }

  // A picture went: if the pointer's monitor is still without one when that gap has lasted
  // kGapTold, say so, once a gap. Looks only while a gap may last, so a cast at rest wakes nobody.
  void WatchGap() {
    if (!gapWatch && !over)
      LookAtGapIn(kGapTold);
  }

  void LookAtGapIn(std::chrono::milliseconds wait) {
    gapWatch = g_timeout_source_new(static_cast<guint>(wait.count()));
    g_source_set_callback(
        gapWatch,
        [](gpointer data) -> gboolean {
          auto &self = *static_cast<Worker *>(data);
          self.StopGapWatch();
          const auto since = self.store.PictureAwaitedSince();
          if (!since || since == self.gapTold)
            return G_SOURCE_REMOVE;
          const auto lasted = std::chrono::duration_cast<std::chrono::milliseconds>(
              std::chrono::steady_clock::now() - *since);
          if (lasted < kGapTold) { // a gap begun since the first look
            self.LookAtGapIn(kGapTold - lasted);
            return G_SOURCE_REMOVE;
          }
          self.report(kNoPicture);
          self.gapTold = since;
          return G_SOURCE_REMOVE;
        },
        this, nullptr);
    g_source_attach(gapWatch, context);
  }

  gboolean StopGapWatch() {
    if (gapWatch) {
      g_source_destroy(gapWatch);
      g_source_unref(gapWatch);
      gapWatch = nullptr;
    }
    return G_SOURCE_REMOVE;
  }

  // On PipeWire's thread, which must not destroy its own streams: the GLib thread closes.
  // News of a cast that is over by then (taken up again since) is none.
  void StreamsEnded(unsigned ofCast, const std::string &failure) {
    Post([ofCast, failure](Worker &self) {
      if (self.cast != ofCast || !self.streams)
        return;
      if (failure.empty())
        self.CastEnded();
      else
        self.Over("the screen cast failed: " + failure + "; samples stay white");
    });
  }

  // Nothing stays open once the cast cannot serve: every stream, and the portal's session, so
  // that the desktop stops showing the screen as shared. Says `line` once, for the first cause.
  void Over(const std::string &line) {
    if (over)
      return;
    over = true;
    Close();
    if (!g_cancellable_is_cancelled(cancellable))
      report(line);
  }

  void Close() {
    StopDialogTimer();
    StopPointerWatch();
    StopGapWatch();
    StopEndTimer();
    gapTold.reset();
    store.Clear();
    streams.reset();
    if (session) {
      // Closing emits "closed" here too: no news.
      g_signal_handlers_disconnect_by_data(session, this);
      xdp_session_close(session);
      g_object_unref(session);
      session = nullptr;
    }
  }

  // `fallback`: what to say for any failure but a refusal; nullptr: the portal's own words.
  void Failed(GError *error, const char *fallback) {
    const bool refused = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    if (refused && !fallback)
      Over(kRefused);
    else if (fallback)
      Over(fallback);
    else
      Over(std::string("the screen cast failed: ") + (error ? error->message : "?") +
           "; samples stay white");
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
