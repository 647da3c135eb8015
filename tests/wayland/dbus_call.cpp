/*
 * Wraps blocking D-Bus calls on one GDBus connection, turning failures into exceptions and replies
 * into owned variants. NameHasOwner and Property both go through Call, so they share its error
 * path and its check of the reply type. Signals need a running main context, which the blocking
 * calls do not provide; IterateUntil supplies it while a caller waits.
 */
#include "dbus_call.h"

#include <chrono>
#include <functional>

namespace {

[[noreturn]] void Fail(const std::string &what, GError *error) {
  // Copies the text first, because the error that owns it is freed next.
  const std::string message = what + ": " + (error ? error->message : "unknown error");
  g_clear_error(&error);
  throw std::runtime_error(message);
}

} // namespace

BusConnection::BusConnection(const std::string &address) {
  GError *error = nullptr;
  connection_ = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (!connection_)
    Fail("cannot connect to " + address, error);
  // A session bus that goes away at the end of a test is no reason to end the test process.
  g_dbus_connection_set_exit_on_close(connection_, FALSE);
}

BusConnection::~BusConnection() {
  // Closed explicitly, since a reference taken through Get() would otherwise keep the connection
  // open past this object.
  g_dbus_connection_close_sync(connection_, nullptr, nullptr);
  g_object_unref(connection_);
}

VariantPtr BusConnection::Call(const char *destination, const char *path, const char *interface,
                               const char *method, GVariant *parameters, const char *replyType,
                               int timeoutMs) {
  GError *error = nullptr;
  // Consumes a floating `parameters`, as g_variant_new returns it, so callers do not release it. A
  // reply of another type than `replyType` is an error as well, which lets callers unpack with a
  // fixed format string.
  GVariant *reply =
      g_dbus_connection_call_sync(connection_, destination, path, interface, method, parameters,
                                  replyType ? G_VARIANT_TYPE(replyType) : nullptr,
                                  G_DBUS_CALL_FLAGS_NONE, timeoutMs, nullptr, &error);
  if (!reply)
    Fail(std::string(interface) + "." + method, error);
  return VariantPtr(reply);
}

bool BusConnection::NameHasOwner(const char *name) {
  const VariantPtr reply =
      Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
           g_variant_new("(s)", name), "(b)");
  // "b" writes a whole gboolean, which is an int, so a C++ bool would be too small here.
  gboolean owned = FALSE;
  g_variant_get(reply.get(), "(b)", &owned);
  return owned;
}

VariantPtr BusConnection::Property(const char *destination, const char *path, const char *interface,
                                   const char *name) {
  const VariantPtr reply = Call(destination, path, "org.freedesktop.DBus.Properties", "Get",
                                g_variant_new("(ss)", interface, name), "(v)");
  // "v" unwraps the inner value and hands over a new reference, so the result outlives `reply`.
  GVariant *value = nullptr;
  g_variant_get(reply.get(), "(v)", &value);
  return VariantPtr(value);
}

bool IterateUntil(const std::function<bool()> &done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // `done` is asked before the clock, so a condition that already holds succeeds even with 0
  // seconds.
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end)
      return false;
    // Wakes at least every 20 ms to look at the clock.
    GSource *timer = g_timeout_source_new(20);
    g_source_set_callback(
        timer, [](gpointer) { return G_SOURCE_REMOVE; }, nullptr, nullptr);
    g_source_attach(timer, nullptr);
    g_main_context_iteration(nullptr, TRUE);
    // Another source may have ended the iteration first; the unfired timer would then stay
    // attached, one more for each pass.
    g_source_destroy(timer);
    g_source_unref(timer);
  }
  return true;
}
