/*
 * Reads a monitor's state from mutter over D-Bus and sends back a layout with a new scale.
 * ReadMonitorConfig walks the nested reply twice: the physical monitors give the mode and its
 * scales, the logical ones the scale in use. ApplyScale starts with such a read, because its
 * request needs the serial, the mode id and the exact scale value found there.
 */
#include "display_config.h"

#include <cmath>
#include <stdexcept>

namespace {

constexpr const char *kName = "org.gnome.Mutter.DisplayConfig";
constexpr const char *kPath = "/org/gnome/Mutter/DisplayConfig";
// Serial, monitors, logical monitors, properties. The child indices used below count positions in
// these tuples, so they must change together with this string.
constexpr const char *kStateType = "(ua((ssss)a(siiddada{sv})a{sv})a(iiduba(ssss)a{sv})a{sv})";
constexpr unsigned kTemporary = 1; // ApplyMonitorsConfig's method: not stored, not confirmed

bool Flag(GVariant *properties, const char *name) {
  gboolean value = FALSE;
  // A property that is missing or not a boolean counts as false.
  return g_variant_lookup(properties, name, "b", &value) && value;
}

} // namespace

MonitorConfig ReadMonitorConfig(BusConnection &bus, const std::string &connector) {
  const VariantPtr state = bus.Call(kName, kPath, kName, "GetCurrentState", nullptr, kStateType);
  MonitorConfig config;
  GVariant *monitors = nullptr, *logical = nullptr, *properties = nullptr;
  g_variant_get(state.get(), "(u@a((ssss)a(siiddada{sv})a{sv})@a(iiduba(ssss)a{sv})@a{sv})",
                &config.serial, &monitors, &logical, &properties);
  // "@" handed out a new reference for each of the three; these owners release them, also when a
  // throw leaves the function.
  const VariantPtr ownMonitors(monitors), ownLogical(logical), ownProperties(properties);
  // Without this property layoutMode keeps its 0, neither logical nor physical.
  g_variant_lookup(properties, "layout-mode", "u", &config.layoutMode);

  bool found = false;
  for (gsize i = 0; i < g_variant_n_children(monitors); ++i) {
    const VariantPtr monitor(g_variant_get_child_value(monitors, i));
    const VariantPtr identity(g_variant_get_child_value(monitor.get(), 0));
    const char *name = nullptr;
    // "&s" borrows the string from the variant instead of copying it, so `name` is good only while
    // the variant lives.
    g_variant_get_child(identity.get(), 0, "&s", &name);
    if (connector != name)
      continue;
    found = true;
    const VariantPtr modes(g_variant_get_child_value(monitor.get(), 1));
    for (gsize m = 0; m < g_variant_n_children(modes.get()); ++m) {
      const VariantPtr mode(g_variant_get_child_value(modes.get(), m));
      const VariantPtr modeProperties(g_variant_get_child_value(mode.get(), 6));
      // If no mode is current, modeId stays empty and the sizes 0; ApplyScale tests for that.
      if (!Flag(modeProperties.get(), "is-current"))
        continue;
      const char *id = nullptr;
      g_variant_get_child(mode.get(), 0, "&s", &id);
      g_variant_get_child(mode.get(), 1, "i", &config.width);
      g_variant_get_child(mode.get(), 2, "i", &config.height);
      config.modeId = id;
      const VariantPtr scales(g_variant_get_child_value(mode.get(), 5));
      gsize n = 0;
      const auto *values =
          static_cast<const double *>(g_variant_get_fixed_array(scales.get(), &n, sizeof(double)));
      // Copies the doubles, since `values` points into `scales`, which is released at the end of
      // this pass.
      config.supportedScales.assign(values, values + n);
    }
  }
  if (!found)
    throw std::runtime_error("mutter has no monitor " + connector);

  for (gsize i = 0; i < g_variant_n_children(logical); ++i) {
    const VariantPtr monitor(g_variant_get_child_value(logical, i));
    const VariantPtr shown(g_variant_get_child_value(monitor.get(), 5));
    for (gsize s = 0; s < g_variant_n_children(shown.get()); ++s) {
      const VariantPtr identity(g_variant_get_child_value(shown.get(), s));
      const char *name = nullptr;
      g_variant_get_child(identity.get(), 0, "&s", &name);
      // The scale belongs to the logical monitor, which may show several connectors; one that is
      // in none keeps scale 0.
      if (connector == name)
        g_variant_get_child(monitor.get(), 2, "d", &config.scale);
    }
  }
  return config;
}

void ApplyScale(BusConnection &bus, const std::string &connector, double scale) {
  const MonitorConfig now = ReadMonitorConfig(bus, connector);
  if (now.modeId.empty())
    throw std::runtime_error("mutter shows " + connector + " in no mode");
  // mutter takes a scale only as it lists it (2.0, or a fraction such as 1.7518248558044434).
  double listed = 0;
  std::string offered;
  for (const double s : now.supportedScales) {
    offered += (offered.empty() ? "" : ", ") + std::to_string(s);
    // Asking for 1.752 picks a listed 1.7518248558044434 (0.0002 away), while 1.75 is 0.0018 away
    // and matches nothing. The listed value is what gets sent, not the caller's rounding.
    if (std::fabs(s - scale) < 1e-3)
      listed = s;
  }
  if (listed == 0)
    throw std::runtime_error("mutter offers " + connector + " at " + now.modeId +
                             " only the scales " + offered);

  GVariantBuilder shown;
  g_variant_builder_init(&shown, G_VARIANT_TYPE("a(ssa{sv})"));
  // A null pointer for "a{sv}" stands for an empty dictionary.
  g_variant_builder_add(&shown, "(ssa{sv})", connector.c_str(), now.modeId.c_str(), nullptr);
  GVariantBuilder logical;
  g_variant_builder_init(&logical, G_VARIANT_TYPE("a(iiduba(ssa{sv}))"));
  // Position (0, 0), the scale, transform 0 and primary. Passing `&shown` ends that builder and
  // takes its contents, so it must be filled before this and not used after; the same goes for
  // `logical` in the call below.
  g_variant_builder_add(&logical, "(iiduba(ssa{sv}))", 0, 0, listed, 0u, TRUE, &shown);
  // The serial ties the request to the configuration just read, so one that changed in between is
  // refused and Call throws.
  bus.Call(kName, kPath, kName, "ApplyMonitorsConfig",
           g_variant_new("(uua(iiduba(ssa{sv}))a{sv})", now.serial, kTemporary, &logical, nullptr));
}
