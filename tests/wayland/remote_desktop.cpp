#include "remote_desktop.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <thread>

namespace {

constexpr const char *kMutterRd = "org.gnome.Mutter.RemoteDesktop";
constexpr const char *kMutterSc = "org.gnome.Mutter.ScreenCast";
constexpr int kWarmUpMs = 300;
constexpr std::uint32_t kLeftButton = 0x110; // BTN_LEFT: mutter takes evdev codes

void Pause(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string PathOf(const VariantPtr &reply) {
  const char *path = nullptr;
  g_variant_get(reply.get(), "(&o)", &path);
  return path;
}

} // namespace

RemoteDesktop::RemoteDesktop(const std::string &busAddress, const std::string &monitor)
    : bus_(busAddress) {
  session_ = PathOf(bus_.Call(kMutterRd, "/org/gnome/Mutter/RemoteDesktop", kMutterRd,
                              "CreateSession", nullptr, "(o)"));
  const VariantPtr id = bus_.Property(kMutterRd, session_.c_str(),
                                      "org.gnome.Mutter.RemoteDesktop.Session", "SessionId");
  // Absolute motion is given in a stream's coordinates: the screen-cast session is bound to
  // the remote-desktop one, and its stream of the monitor maps 1:1 to the monitor's pixels.
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&options, "{sv}", "remote-desktop-session-id",
                        g_variant_new_string(g_variant_get_string(id.get(), nullptr)));
  const std::string screenCast =
      PathOf(bus_.Call(kMutterSc, "/org/gnome/Mutter/ScreenCast", kMutterSc, "CreateSession",
                       g_variant_new("(a{sv})", &options), "(o)"));
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&properties, "{sv}", "cursor-mode", g_variant_new_uint32(0)); // hidden
  stream_ = PathOf(bus_.Call(kMutterSc, screenCast.c_str(), "org.gnome.Mutter.ScreenCast.Session",
                             "RecordMonitor",
                             g_variant_new("(sa{sv})", monitor.c_str(), &properties), "(o)"));

  const guint subscription = g_dbus_connection_signal_subscribe(
      bus_.Get(), kMutterSc, "org.gnome.Mutter.ScreenCast.Stream", "PipeWireStreamAdded",
      stream_.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      [](GDBusConnection *, const char *, const char *, const char *, const char *,
         GVariant *parameters,
         gpointer data) { g_variant_get(parameters, "(u)", static_cast<std::uint32_t *>(data)); },
      &node_, nullptr);
  bus_.Call(kMutterRd, session_.c_str(), "org.gnome.Mutter.RemoteDesktop.Session", "Start",
            nullptr);
  const bool added = IterateUntil([this] { return node_ != 0; }, 10);
  g_dbus_connection_signal_unsubscribe(bus_.Get(), subscription);
  if (!added)
    throw std::runtime_error("mutter announced no PipeWire stream for " + monitor);

  // mutter makes the session's virtual keyboard on its first key and hands Xwayland a new
  // keymap: keys in the first moments after that are lost. A modifier alone types nothing.
  Key(XK_Shift_L, true);
  Key(XK_Shift_L, false);
  Pause(kWarmUpMs);
}

RemoteDesktop::~RemoteDesktop() {
  try {
    bus_.Call(kMutterRd, session_.c_str(), "org.gnome.Mutter.RemoteDesktop.Session", "Stop",
              nullptr, nullptr, 2000);
  } catch (const std::exception &) {
    // The compositor may be gone already; the session ends with it.
  }
}

void RemoteDesktop::Notify(const char *method, GVariant *parameters) {
  bus_.Call(kMutterRd, session_.c_str(), "org.gnome.Mutter.RemoteDesktop.Session", method,
            parameters);
}

void RemoteDesktop::MovePointer(double x, double y) {
  Notify("NotifyPointerMotionAbsolute", g_variant_new("(sdd)", stream_.c_str(), x, y));
}

void RemoteDesktop::Button(bool pressed) {
  Notify("NotifyPointerButton", g_variant_new("(ib)", static_cast<gint32>(kLeftButton), pressed));
}

void RemoteDesktop::Click(double x, double y) {
  MovePointer(x, y);
  Pause(50); // as a hand would: the target sees the pointer arrive before the press
  Button(true);
  Pause(30);
  Button(false);
}

void RemoteDesktop::Key(std::uint32_t keysym, bool pressed) {
  Notify("NotifyKeyboardKeysym", g_variant_new("(ub)", keysym, pressed));
}

void RemoteDesktop::Type(const std::string &keysymName) {
  const KeySym sym = XStringToKeysym(keysymName.c_str());
  if (sym == NoSymbol)
    throw std::runtime_error("no keysym " + keysymName);
  Key(static_cast<std::uint32_t>(sym), true);
  Pause(20);
  Key(static_cast<std::uint32_t>(sym), false);
}
