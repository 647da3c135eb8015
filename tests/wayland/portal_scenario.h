#pragma once
// What the test screen-cast portal plays: the monitors it casts and how the compositor behind
// it behaves, from its command line, so that one program plays every desktop:
//
//   msw_test_portal [--cursor-modes N] [--off kde|gnome] [--pointer-only none|kde|gnome]
//                   [--cursor-meta offered|none] [--token accepted|rejected]
//                   --monitor MONITOR [--monitor MONITOR]...
//
// --cursor-meta none: the compositor agrees no cursor metadata, so buffers carry no pointer.
// --token rejected: SelectSources fails when it is given a restore token.
// MONITOR is key=value fields joined by ':': frame=WxH (stream pixels, required), size=WxH and
// pos=XxY (the stream's `size` and `position` properties, absent unless given), mapping=ID,
// format=BGRx|RGBx|BGR (BGR is not a format screen-cast clients take), maxsize0 (buffers
// whose memory says it holds nothing).
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace test_portal {

struct Pair {
  int a = 0, b = 0;
};

enum class PixelFormat { BGRx, RGBx, BGR };

struct MonitorSetup {
  int width = 0, height = 0; // of the frames
  std::optional<Pair> size, position;
  std::string mappingId;
  PixelFormat format = PixelFormat::BGRx;
  bool maxsizeZero = false;
};

// How a stream says the pointer is not over its monitor.
enum class OffMonitor {
  Gnome, // cursor id 0
  Kde,   // cursor id 0 at (-1, -1)
};

// Pointer-only updates, once the control interface says so (after the first frames).
enum class PointerOnly {
  None,  // every buffer is a whole frame
  Gnome, // an empty chunk
  Kde,   // an empty chunk flagged corrupted
};

struct Scenario {
  std::uint32_t cursorModes = 7; // hidden, embedded, metadata
  OffMonitor off = OffMonitor::Gnome;
  PointerOnly pointerOnly = PointerOnly::None;
  bool cursorMeta = true;
  bool rejectToken = false;
  int framesPerSecond = 10; // as the program reads them; a test may ask for a flood
  std::vector<MonitorSetup> monitors;
};

// Throw std::invalid_argument with what they could not read.
Scenario ParseScenario(const std::vector<std::string> &args);
MonitorSetup ParseMonitor(const std::string &text); // one MONITOR

} // namespace test_portal
