/*
 * Finds out over D-Bus whether the accessibility bus runs or can be started. SessionBusAddress
 * picks the bus to ask; AccessibilityBusOffered opens a connection to it, registers with Hello,
 * then tries Owned and, failing that, Activatable. All three questions go through AskBus, and a
 * failure at one of them counts as a no to it.
 */
#include "platform/accessibility/bus_check.h"

#include <dbus/dbus.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace platform::accessibility {

namespace {

constexpr const char *kBusName = "org.a11y.Bus";
// Applies to each call separately: Hello, NameHasOwner and ListActivatableNames may together take
// up to three seconds.
constexpr int kReplyLimitMs = 1000;

struct ConnectionOwner {
  DBusConnection *connection;
  ~ConnectionOwner() {
    // Null after a failed open. A private connection has to be closed before its last reference is
    // dropped.
    if (connection) {
      dbus_connection_close(connection);
      dbus_connection_unref(connection);
    }
  }
};

struct MessageOwner {
  DBusMessage *message;
  ~MessageOwner() {
    if (message)
      dbus_message_unref(message);
  }
};

// The bus's answer to a method of its own that takes at most one string.
DBusMessage *AskBus(DBusConnection *connection, const char *method, const char *argument) {
  DBusMessage *call = dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                   "org.freedesktop.DBus", method);
  if (!call)
    return nullptr;
  // Releases the request on each way out; the reply belongs to the caller, who puts it in a
  // MessageOwner.
  const MessageOwner owner{call};
  if (argument && !dbus_message_append_args(call, DBUS_TYPE_STRING, &argument, DBUS_TYPE_INVALID))
    return nullptr;
  // With no error object passed, a timeout and an error reply both reach the caller as null.
  return dbus_connection_send_with_reply_and_block(connection, call, kReplyLimitMs, nullptr);
}

bool Owned(DBusConnection *connection) {
  const MessageOwner reply{AskBus(connection, "NameHasOwner", kBusName)};
  dbus_bool_t owned = FALSE;
  return reply.message &&
         dbus_message_get_args(reply.message, nullptr, DBUS_TYPE_BOOLEAN, &owned,
                               DBUS_TYPE_INVALID) &&
         owned;
}

bool Activatable(DBusConnection *connection) {
  const MessageOwner reply{AskBus(connection, "ListActivatableNames", nullptr)};
  char **names = nullptr;
  int count = 0;
  if (!reply.message || !dbus_message_get_args(reply.message, nullptr, DBUS_TYPE_ARRAY,
                                               DBUS_TYPE_STRING, &names, &count, DBUS_TYPE_INVALID))
    return false;
  bool found = false;
  for (int i = 0; i < count && !found; ++i)
    found = std::strcmp(names[i], kBusName) == 0;
  // libdbus allocates the array for the caller, so it is freed here, once the comparisons are
  // done.
  dbus_free_string_array(names);
  return found;
}

} // namespace

std::string SessionBusAddress() {
  if (const char *address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
    return address;
  // The per-user bus of systemd sessions, which libdbus also looks for.
  const char *runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime)
    return {};
  const std::string path = std::string(runtime) + "/bus";
  struct stat status {};
  // Only a socket belonging to this user counts; otherwise the address stays empty and no bus is
  // asked.
  if (stat(path.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode) || status.st_uid != getuid())
    return {};
  return "unix:path=" + path;
}

bool AccessibilityBusOffered(const std::string &sessionBus) {
  DBusError error;
  dbus_error_init(&error);
  // A private connection can be closed here without cutting off other users of libdbus in the
  // process.
  const ConnectionOwner connection{dbus_connection_open_private(sessionBus.c_str(), &error)};
  dbus_error_free(&error);
  if (!connection.connection)
    return false;
  // Closing is ours to do: an exit on disconnect would end the program.
  dbus_connection_set_exit_on_disconnect(connection.connection, FALSE);
  // Hello by hand: libdbus's own registration waits 25 s for a bus that does not answer.
  const MessageOwner hello{AskBus(connection.connection, "Hello", nullptr)};
  if (!hello.message || dbus_message_get_type(hello.message) != DBUS_MESSAGE_TYPE_METHOD_RETURN)
    return false;
  // A running bus settles the question, so the activatable names are fetched only when the name
  // has no owner.
  return Owned(connection.connection) || Activatable(connection.connection);
}

} // namespace platform::accessibility
