/*
 * Plays a screen-cast portal on D-Bus from three kinds of object: the portal, a control object for
 * the test, and one object for each open session. OnCall receives their method calls and picks a
 * handler by method name. A client goes through CreateSession, SelectSources, Start and
 * OpenPipeWireRemote; the first three return a request path and then send the result as a Response
 * signal from that path. The sessions_ map ties this together: CreateSession fills it, Start
 * checks it, and CloseSession or EndSessions empties it. Control calls are passed to the stream
 * producer, and State reports the counters and options gathered on the way.
 */
#include "screencast_portal.h"

#include <gio/gunixfdlist.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace test_portal {

namespace {

constexpr const char *kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char *kControlPath = "/test";

// GDBus checks incoming calls against this data before OnCall runs, so the format strings there
// can rely on the argument types. A signature changed here must be changed in OnCall's
// g_variant_get too.
constexpr const char *kPortalXml = R"(<node>
  <interface name='org.freedesktop.portal.ScreenCast'>
    <method name='CreateSession'>
      <arg type='a{sv}' name='options' direction='in'/>
      <arg type='o' name='handle' direction='out'/>
    </method>
    <method name='SelectSources'>
      <arg type='o' name='session_handle' direction='in'/>
      <arg type='a{sv}' name='options' direction='in'/>
      <arg type='o' name='handle' direction='out'/>
    </method>
    <method name='Start'>
      <arg type='o' name='session_handle' direction='in'/>
      <arg type='s' name='parent_window' direction='in'/>
      <arg type='a{sv}' name='options' direction='in'/>
      <arg type='o' name='handle' direction='out'/>
    </method>
    <method name='OpenPipeWireRemote'>
      <arg type='o' name='session_handle' direction='in'/>
      <arg type='a{sv}' name='options' direction='in'/>
      <arg type='h' name='fd' direction='out'/>
    </method>
    <property name='AvailableSourceTypes' type='u' access='read'/>
    <property name='AvailableCursorModes' type='u' access='read'/>
    <property name='version' type='u' access='read'/>
  </interface>
</node>)";

// Close takes no argument: the object path the call is made on says which session is meant.
constexpr const char *kSessionXml = R"(<node>
  <interface name='org.freedesktop.portal.Session'>
    <method name='Close'/>
    <signal name='Closed'><arg type='a{sv}' name='details'/></signal>
    <property name='version' type='u' access='read'/>
  </interface>
</node>)";

constexpr const char *kControlXml = R"(<node>
  <interface name='test.msw.ScreenCastDouble'>
    <method name='Point'>
      <arg type='i' direction='in'/><arg type='i' direction='in'/><arg type='i' direction='in'/>
    </method>
    <method name='EndStream'><arg type='i' direction='in'/></method>
    <method name='Resize'>
      <arg type='i' direction='in'/><arg type='i' direction='in'/><arg type='i' direction='in'/>
      <arg type='i' direction='in'/>
    </method>
    <method name='Relayout'><arg type='as' direction='in'/></method>
    <method name='StopSharing'/>
    <method name='PointerOnly'/>
    <method name='State'><arg type='a{sv}' direction='out'/></method>
  </interface>
</node>)";

// The XML is compiled in, so a parse failure is a programming mistake, hence logic_error. The
// caller owns the returned reference; the destructor releases it.
GDBusNodeInfo *Parse(const char *xml) {
  GError *error = nullptr;
  GDBusNodeInfo *info = g_dbus_node_info_new_for_xml(xml, &error);
  if (!info) {
    const std::string message = error->message;
    g_error_free(error);
    throw std::logic_error("introspection data: " + message);
  }
  return info;
}

// Request and session paths carry the caller's unique name: ":1.42" -> "1_42".
std::string SenderPart(const char *sender) {
  // An object path element may hold only letters, digits and underscores, so both the colon and
  // the dots have to go.
  std::string s = sender[0] == ':' ? sender + 1 : sender;
  for (char &c : s)
    if (c == '.')
      c = '_';
  return s;
}

// The "&s" format borrows the text from `options`, and the returned string is a copy that outlives
// it. A missing key, a value of another type and an empty string all give "".
std::string Lookup(GVariant *options, const char *key) {
  const char *value = nullptr;
  return g_variant_lookup(options, key, "&s", &value) ? value : "";
}

// The client can work out this path before it calls and subscribe in time for the Response. Sender
// ":1.42" with handle_token "t1" gives /org/freedesktop/portal/desktop/request/1_42/t1. The
// method's reply and Respond both build it here, so the two agree.
std::string RequestPath(const char *sender, GVariant *options) {
  return std::string(kPortalPath) + "/request/" + SenderPart(sender) + "/" +
         Lookup(options, "handle_token");
}

// One table serves the portal, session and control objects. It has no property setter because the
// declared properties are read-only.
const GDBusInterfaceVTable kVTable = {
    ScreencastPortal::OnCall, ScreencastPortal::OnGetProperty, nullptr, {}};

} // namespace

// The scenario and the producer are held by reference and must outlive this object. `this` is the
// callback data of each registration, so the object must stay at its address until the destructor
// has unregistered them.
ScreencastPortal::ScreencastPortal(GDBusConnection *bus, const Scenario &scenario,
                                   StreamProducer &producer)
    : bus_(bus), scenario_(scenario), producer_(producer), portalInfo_(Parse(kPortalXml)),
      sessionInfo_(Parse(kSessionXml)), controlInfo_(Parse(kControlXml)) {
  portalId_ = g_dbus_connection_register_object(bus_, kPortalPath, portalInfo_->interfaces[0],
                                                &kVTable, this, nullptr, nullptr);
  controlId_ = g_dbus_connection_register_object(bus_, kControlPath, controlInfo_->interfaces[0],
                                                 &kVTable, this, nullptr, nullptr);
  // Registration returns 0 on failure, for example when the interface is already exported at that
  // path.
  if (!portalId_ || !controlId_)
    throw std::runtime_error("cannot export the portal's objects");
}

// Unregisters the sessions still open without a Closed signal; only EndSessions tells clients.
ScreencastPortal::~ScreencastPortal() {
  for (const auto &[path, session] : sessions_)
    g_dbus_connection_unregister_object(bus_, session.registration);
  g_dbus_connection_unregister_object(bus_, controlId_);
  g_dbus_connection_unregister_object(bus_, portalId_);
  g_dbus_node_info_unref(controlInfo_);
  g_dbus_node_info_unref(sessionInfo_);
  g_dbus_node_info_unref(portalInfo_);
}

GVariant *ScreencastPortal::OnGetProperty(GDBusConnection *, const char *, const char *,
                                          const char *, const char *property, GError **,
                                          gpointer data) {
  const auto &self = *static_cast<ScreencastPortal *>(data);
  if (!std::strcmp(property, "AvailableCursorModes"))
    return g_variant_new_uint32(self.scenario_.cursorModes);
  if (!std::strcmp(property, "AvailableSourceTypes"))
    return g_variant_new_uint32(1 | 2); // monitor, window
  // Reached for `version`, the one other property declared, on the portal and on session objects
  // alike.
  return g_variant_new_uint32(4);       // persist mode and restore tokens came with version 4
}

// Dispatch looks at the method name alone, which works because the three interfaces share no
// method name; a new method must keep it so. Returning a value or an error consumes the
// invocation, so each branch has to answer exactly once.
void ScreencastPortal::OnCall(GDBusConnection *, const char *sender, const char *path, const char *,
                              const char *method, GVariant *parameters,
                              GDBusMethodInvocation *invocation, gpointer data) {
  auto &self = *static_cast<ScreencastPortal *>(data);
  const std::string m = method;
  if (m == "CreateSession") {
    GVariant *options = g_variant_get_child_value(parameters, 0);
    self.CreateSession(sender, options, invocation);
    g_variant_unref(options);
  } else if (m == "SelectSources") {
    const char *session = nullptr;
    GVariant *options = nullptr;
    g_variant_get(parameters, "(&o@a{sv})", &session, &options);
    // g_variant_lookup leaves its target alone when the key is absent, so the two modes keep their
    // earlier values, while the restore token is overwritten with "". These fields belong to the
    // portal as a whole, not to a session.
    g_variant_lookup(options, "cursor_mode", "u", &self.cursorMode_);
    g_variant_lookup(options, "persist_mode", "u", &self.persistMode_);
    self.restoreToken_ = Lookup(options, "restore_token");
    // The options are stored before this check, so State shows a token that was refused. The
    // refusal is an error on the call itself, and no Response follows it.
    if (self.scenario_.rejectToken && !self.restoreToken_.empty()) {
      g_dbus_method_invocation_return_dbus_error(
          invocation, "org.freedesktop.DBus.Error.InvalidArgs", "restore token not accepted");
      g_variant_unref(options);
      return;
    }
    // `options` must stay referenced until Respond has run, since the handle token is read from it
    // a second time.
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(o)", RequestPath(sender, options).c_str()));
    self.Respond(sender, options, nullptr);
    g_variant_unref(options);
  } else if (m == "Start") {
    const char *session = nullptr, *parent = nullptr;
    GVariant *options = nullptr;
    g_variant_get(parameters, "(&o&s@a{sv})", &session, &parent, &options);
    self.Start(sender, session, options, invocation);
    g_variant_unref(options);
  } else if (m == "OpenPipeWireRemote") {
    self.OpenPipeWireRemote(invocation);
  } else if (m == "Close") {
    self.CloseSession(path, invocation);
  } else if (m == "Point") {
    gint32 monitor = 0, x = 0, y = 0;
    g_variant_get(parameters, "(iii)", &monitor, &x, &y);
    self.producer_.Point(monitor, x, y);
    g_dbus_method_invocation_return_value(invocation, nullptr);
  } else if (m == "EndStream") {
    gint32 monitor = 0;
    g_variant_get(parameters, "(i)", &monitor);
    self.producer_.End(monitor);
    g_dbus_method_invocation_return_value(invocation, nullptr);
  } else if (m == "Resize") {
    gint32 monitor = 0, width = 0, height = 0, lateMs = 0;
    g_variant_get(parameters, "(iiii)", &monitor, &width, &height, &lateMs);
    self.producer_.Resize(monitor, width, height, lateMs);
    g_dbus_method_invocation_return_value(invocation, nullptr);
  } else if (m == "Relayout") {
    std::vector<MonitorSetup> monitors;
    GVariantIter *texts = nullptr;
    g_variant_get(parameters, "(as)", &texts);
    const char *text = nullptr;
    // All texts are parsed before the producer is touched, so one bad MONITOR leaves streams and
    // sessions as they were. The exception is caught here because the caller is GLib's C code.
    try {
      while (g_variant_iter_next(texts, "&s", &text))
        monitors.push_back(ParseMonitor(text));
    } catch (const std::exception &e) {
      g_variant_iter_free(texts);
      g_dbus_method_invocation_return_dbus_error(
          invocation, "org.freedesktop.DBus.Error.InvalidArgs", e.what());
      return;
    }
    g_variant_iter_free(texts);
    self.producer_.Replace(monitors);
    self.EndSessions();
    // Answered last: when the test's call returns, the producer has its new monitors and the
    // Closed signals have been sent.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  } else if (m == "StopSharing") {
    // Streams are ended by index, the numbering EndStream uses, not by PipeWire node id.
    for (int i = 0; i < static_cast<int>(self.producer_.Nodes().size()); ++i)
      self.producer_.End(i);
    self.EndSessions();
    g_dbus_method_invocation_return_value(invocation, nullptr);
  } else if (m == "PointerOnly") {
    self.producer_.StartPointerOnly();
    g_dbus_method_invocation_return_value(invocation, nullptr);
  } else if (m == "State") {
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(@a{sv})", self.State()));
  } else {
    // GDBus itself turns down undeclared methods, so this catches a method added to the XML
    // without a branch above.
    g_dbus_method_invocation_return_dbus_error(invocation,
                                               "org.freedesktop.DBus.Error.UnknownMethod", method);
  }
}

// The request's handle is returned by the method (the reply goes out first); its answer
// follows as the Response signal, sent to the caller alone as the real portal does.
void ScreencastPortal::Respond(const char *sender, GVariant *options, GVariant *results) {
  // No object is registered at the request path; emitting a signal does not need one. The 0 in the
  // signal is the portal protocol's code for success. `results` may be a floating variant, which
  // the signal's tuple takes over.
  const std::string request = RequestPath(sender, options);
  if (!results)
    results = g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0);
  g_dbus_connection_emit_signal(bus_, sender, request.c_str(), "org.freedesktop.portal.Request",
                                "Response", g_variant_new("(u@a{sv})", 0u, results), nullptr);
}

void ScreencastPortal::CreateSession(const char *sender, GVariant *options,
                                     GDBusMethodInvocation *invocation) {
  // Sender ":1.42" with session_handle_token "s1" gives
  // /org/freedesktop/portal/desktop/session/1_42/s1.
  const std::string session = std::string(kPortalPath) + "/session/" + SenderPart(sender) + "/" +
                              Lookup(options, "session_handle_token");
  const guint id = g_dbus_connection_register_object(
      bus_, session.c_str(), sessionInfo_->interfaces[0], &kVTable, this, nullptr, nullptr);
  // Registration fails when a client reuses the token of a session still open. Returning here
  // keeps the existing map entry and its registration id.
  if (!id) {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.Failed",
                                               "cannot export the session");
    return;
  }
  sessions_[session] = {id, sender};
  ++created_;
  GVariantBuilder results;
  g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
  // The handle travels as a string in these results, as the portal protocol has it, though later
  // calls take it as an object path.
  g_variant_builder_add(&results, "{sv}", "session_handle", g_variant_new_string(session.c_str()));
  g_dbus_method_invocation_return_value(invocation,
                                        g_variant_new("(o)", RequestPath(sender, options).c_str()));
  Respond(sender, options, g_variant_builder_end(&results));
}

// Nodes and monitors are matched by index, so the producer's two lists must be in the same order.
// Position, size and mapping id are left out unless the scenario gives them, as some desktops do
// not send them. The result is a floating variant for the caller to hand on.
GVariant *ScreencastPortal::Streams() const {
  GVariantBuilder streams;
  g_variant_builder_init(&streams, G_VARIANT_TYPE("a(ua{sv})"));
  const auto &nodes = producer_.Nodes();
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const MonitorSetup &m = producer_.Monitors()[i];
    GVariantBuilder props;
    g_variant_builder_init(&props, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&props, "{sv}", "source_type", g_variant_new_uint32(1));
    if (m.position)
      g_variant_builder_add(&props, "{sv}", "position",
                            g_variant_new("(ii)", m.position->a, m.position->b));
    if (m.size)
      g_variant_builder_add(&props, "{sv}", "size", g_variant_new("(ii)", m.size->a, m.size->b));
    if (!m.mappingId.empty())
      g_variant_builder_add(&props, "{sv}", "mapping_id",
                            g_variant_new_string(m.mappingId.c_str()));
    g_variant_builder_add(&streams, "(ua{sv})", nodes[i], &props);
  }
  return g_variant_builder_end(&streams);
}

void ScreencastPortal::Start(const char *sender, const char *session, GVariant *options,
                             GDBusMethodInvocation *invocation) {
  // This also refuses a session that was closed by the client or ended by the compositor.
  if (!sessions_.count(session)) {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound",
                                               "no such session");
    return;
  }
  // Incremented before the token is built, so each granted Start hands out a different token.
  ++started_;
  g_dbus_method_invocation_return_value(invocation,
                                        g_variant_new("(o)", RequestPath(sender, options).c_str()));
  GVariantBuilder results;
  g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&results, "{sv}", "streams", Streams());
  g_variant_builder_add(&results, "{sv}", "persist_mode", g_variant_new_uint32(persistMode_));
  // Shaped as xdg-desktop-portal's, which clients check.
  char token[37];
  // The first Start gives a token ending in 000000000001. The length is 32 digits and 4 dashes, 36
  // characters, plus the terminating zero: the 37 of the buffer. A 32-bit counter has at most 10
  // digits, so it cannot outgrow the 12 places.
  std::snprintf(token, sizeof token, "7e57c0de-0000-4000-8000-%012u", started_);
  g_variant_builder_add(&results, "{sv}", "restore_token", g_variant_new_string(token));
  Respond(sender, options, g_variant_builder_end(&results));
}

// A connection of the client's own to the session's PipeWire: the real portal's is limited
// to the cast's nodes, which a test of the client does not need.
void ScreencastPortal::OpenPipeWireRemote(GDBusMethodInvocation *invocation) {
  const char *runtime = std::getenv("XDG_RUNTIME_DIR");
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s/pipewire-0", runtime ? runtime : "");
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The socket is connected here, so the client receives a descriptor it can use at once. The
  // short-circuit skips connect when socket failed, and only a descriptor that was opened is
  // closed.
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
    if (fd >= 0)
      close(fd);
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.Failed",
                                               "cannot reach PipeWire");
    return;
  }
  GUnixFDList *fds = g_unix_fd_list_new_from_array(&fd, 1); // takes the descriptor
  // The 0 is an index into the descriptor list, not a descriptor number. The reply keeps its own
  // reference to the list, so ours can be dropped right after.
  g_dbus_method_invocation_return_value_with_unix_fd_list(invocation, g_variant_new("(h)", 0), fds);
  g_object_unref(fds);
}

// Only a close asked for by the client counts in closed_. No Closed signal is sent, since the
// client already knows.
void ScreencastPortal::CloseSession(const std::string &path, GDBusMethodInvocation *invocation) {
  const auto found = sessions_.find(path);
  if (found != sessions_.end()) {
    ++closed_;
    g_dbus_connection_unregister_object(bus_, found->second.registration);
    sessions_.erase(found);
  }
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

// Each Closed signal goes to the session's owner alone. closed_ stays as it is, which lets a test
// tell the compositor's ending from the client's. The map is cleared after the loop because
// erasing inside it would invalidate the iteration.
void ScreencastPortal::EndSessions() {
  for (const auto &[path, session] : sessions_) {
    g_dbus_connection_emit_signal(
        bus_, session.owner.c_str(), path.c_str(), "org.freedesktop.portal.Session", "Closed",
        g_variant_new("(@a{sv})", g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0)),
        nullptr);
    g_dbus_connection_unregister_object(bus_, session.registration);
  }
  sessions_.clear();
}

// The counters only grow, while `open` is the current size of the map. With two sessions created,
// one closed by the client and then StopSharing, it reports created 2, closed 1, open 0.
GVariant *ScreencastPortal::State() const {
  GVariantBuilder b;
  g_variant_builder_init(&b, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&b, "{sv}", "created", g_variant_new_uint32(created_));
  g_variant_builder_add(&b, "{sv}", "started", g_variant_new_uint32(started_));
  g_variant_builder_add(&b, "{sv}", "closed", g_variant_new_uint32(closed_));
  g_variant_builder_add(&b, "{sv}", "open",
                        g_variant_new_uint32(static_cast<std::uint32_t>(sessions_.size())));
  g_variant_builder_add(&b, "{sv}", "cursor_mode", g_variant_new_uint32(cursorMode_));
  g_variant_builder_add(&b, "{sv}", "persist_mode", g_variant_new_uint32(persistMode_));
  g_variant_builder_add(&b, "{sv}", "restore_token", g_variant_new_string(restoreToken_.c_str()));
  return g_variant_builder_end(&b);
}

} // namespace test_portal
