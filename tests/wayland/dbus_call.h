#pragma once
// Blocking GDBus calls on one connection, with owned replies and errors as exceptions.
#include <gio/gio.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

struct VariantUnref {
  void operator()(GVariant *v) const noexcept { g_variant_unref(v); }
};
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;

class BusConnection {
public:
  explicit BusConnection(const std::string &address);
  ~BusConnection();
  BusConnection(const BusConnection &) = delete;
  BusConnection &operator=(const BusConnection &) = delete;

  GDBusConnection *Get() const { return connection_; }

  // Calls a method and returns its reply tuple; throws with the D-Bus error's text.
  VariantPtr Call(const char *destination, const char *path, const char *interface,
                  const char *method, GVariant *parameters, const char *replyType = nullptr,
                  int timeoutMs = 10000);
  bool NameHasOwner(const char *name);
  VariantPtr Property(const char *destination, const char *path, const char *interface,
                      const char *name);

private:
  GDBusConnection *connection_;
};

// Runs the thread's default main context until `done` holds or `seconds` pass; D-Bus signals
// to subscribers on this thread are dispatched meanwhile.
bool IterateUntil(const std::function<bool()> &done, double seconds);
