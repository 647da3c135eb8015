/*
 * Turns command-line words into the description of a simulated portal: option and value pairs fill
 * one scenario, and each --monitor value is itself split into fields to make one monitor. Input
 * that fits no known form ends in an exception that quotes it, so a caller gets a whole scenario
 * or none.
 */
#include "portal_scenario.h"

#include <cstdio>
#include <sstream>

namespace test_portal {

namespace {

// Reading the last number must run into the end of the text, which sets eof: "1920x1080" passes,
// while "1920x1080p" or a trailing space is refused.
Pair ParsePair(const std::string &text, const std::string &what) {
  Pair p;
  char x = 0;
  std::istringstream in(text);
  if (!(in >> p.a >> x >> p.b) || x != 'x' || !in.eof())
    throw std::invalid_argument(what + " wants AxB, not " + text);
  return p;
}

} // namespace

MonitorSetup ParseMonitor(const std::string &text) {
  MonitorSetup m;
  std::istringstream fields(text);
  for (std::string field; std::getline(fields, field, ':');) {
    const auto eq = field.find('=');
    const std::string key = field.substr(0, eq);
    // A field without '=' is a bare flag such as maxsize0: substr up to npos makes the whole field
    // its key.
    const std::string value = eq == std::string::npos ? "" : field.substr(eq + 1);
    if (key == "frame") {
      const Pair frame = ParsePair(value, key);
      m.width = frame.a;
      m.height = frame.b;
    } else if (key == "size") {
      m.size = ParsePair(value, key);
    } else if (key == "pos") {
      m.position = ParsePair(value, key);
    } else if (key == "mapping") {
      m.mappingId = value;
    } else if (key == "format") {
      if (value == "BGRx")
        m.format = PixelFormat::BGRx;
      else if (value == "RGBx")
        m.format = PixelFormat::RGBx;
      else if (value == "BGR")
        m.format = PixelFormat::BGR;
      else
        throw std::invalid_argument("unknown format " + value);
    } else if (key == "maxsize0") {
      m.maxsizeZero = true;
    } else {
      throw std::invalid_argument("unknown monitor field " + key);
    }
  }
  // Checked after the loop because fields come in any order; a zero or negative frame is refused
  // too.
  if (m.width <= 0 || m.height <= 0)
    throw std::invalid_argument("a monitor needs frame=WxH: " + text);
  return m;
}

Scenario ParseScenario(const std::vector<std::string> &args) {
  Scenario s;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string &arg = args[i];
    if (i + 1 >= args.size())
      throw std::invalid_argument(arg + " wants a value");
    // Steps onto the value, so the loop's own increment lands on the next option. A known option
    // with an unlisted value falls through to the final throw.
    const std::string &value = args[++i];
    if (arg == "--cursor-modes")
      s.cursorModes = static_cast<std::uint32_t>(std::stoul(value));
    else if (arg == "--off" && (value == "kde" || value == "gnome"))
      s.off = value == "kde" ? OffMonitor::Kde : OffMonitor::Gnome;
    else if (arg == "--pointer-only" && value == "none")
      s.pointerOnly = PointerOnly::None;
    else if (arg == "--pointer-only" && (value == "kde" || value == "gnome"))
      s.pointerOnly = value == "kde" ? PointerOnly::Kde : PointerOnly::Gnome;
    else if (arg == "--cursor-meta" && (value == "offered" || value == "none"))
      s.cursorMeta = value == "offered";
    else if (arg == "--token" && (value == "accepted" || value == "rejected"))
      s.rejectToken = value == "rejected";
    else if (arg == "--monitor")
      s.monitors.push_back(ParseMonitor(value));
    else
      throw std::invalid_argument("cannot read " + arg + " " + value);
  }
  if (s.monitors.empty())
    throw std::invalid_argument("no --monitor");
  return s;
}

} // namespace test_portal
