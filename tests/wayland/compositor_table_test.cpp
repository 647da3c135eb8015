// The compositor table: the native program on the real mutter and Xwayland, with the desktop
// portal replaced by a test portal (msw_test_portal) that plays each desktop's screen cast:
// what the portal says of its streams (position, size, mapping id), how the streams carry the
// pointer, and how they fail. Each row moves the pointer through the test portal and checks
// the shown coordinates, the 1x1 sample, the program's lines on stderr, and whether the portal
// session is still open.
//
// Every stream shows stream_pattern.h: red = x mod 256, green = y mod 256, blue = 0x40 per
// monitor (0x40 the first, 0x80 the second), so a sample says which pixel it came from.
#include <gtest/gtest.h> // before Xlib, whose macros (None, Bool) break it

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "dbus_call.h"
#include "display_config.h"
#include "program_lines.h"
#include "tests/support/file_text.h"
#include "tests/support/program_under_test.h"
#include "tests/support/wake_ups.h"
#include "tests/support/x_session.h"
#include "wayland_session.h"

using namespace program_lines;
using test_support::ReadAll;

namespace {

constexpr const char *kWhite = "#FFFFFF";
constexpr const char *kControl = "test.msw.ScreenCastDouble";

struct Move {
  int monitor, x, y;           // stream pixel; monitor -1: off every monitor
  const char *shows = nullptr; // Label_Coor once this move has come through, when it shows
  // Made after a still while in which nothing shown changed (buffers may still come): the
  // program's main thread barely wakes, and the move shows within two ticks.
  bool afterRest = false;
};

// Past the program's still period (2 s), then the span whose wake-ups are counted: ticking,
// its main thread wakes 15 times in it.
constexpr int kStillMs = 2500, kCountedMs = 1500;
// "Within two ticks", with room for a loaded machine.
constexpr double kTicksSeconds = 0.6;

// The stream's frames at a new size, agreed anew; the first of them `lateMs` late.
struct Resize {
  int width, height, lateMs;
};

// The monitors change: mutter's own (a real new scale, so that Xwayland tells of it) and the
// test portal's, whose compositor ends the cast and casts `monitors` from then on. Then `move`
// must show: the cast was taken up again.
struct Relayout {
  std::vector<std::string> monitors; // MONITOR texts, as the test portal reads them
  bool changeFirst;                  // mutter's change before the cast ends, else after
  Move move;
};

struct Row {
  const char *name;
  std::vector<std::string> portal; // the test portal's scenario
  std::vector<Move> moves;
  const char *coordinates;      // expected Label_Coor after the moves
  const char *hex1;             // expected Label1x1
  const char *line;             // the one line on stderr ("..." stands for any words), or none
  bool sessionOpen;             // whether the portal session stays open
  int endStream = -1;           // afterwards the compositor ends this monitor's stream
  unsigned created = 1;         // portal sessions the program created
  const char *token = nullptr;  // the token file before the start
  int pointerOnlyAfter = -1;    // buffers carry the pointer alone once this move showed
  const char *hex20 = nullptr;  // expected Label20x20, where the square's edge matters
  const char *lineOr = nullptr; // the line another PipeWire release says instead
  // After the moves, monitor 0's stream renegotiates its size, each time: meanwhile the window
  // shows the last position with its own samples, or the unknown state, never one without
  // the other.
  std::vector<Resize> resizes = {};
  bool portalLate = false; // the program starts before the portal, which comes once it said so
  std::vector<Relayout> relayouts = {}; // after the moves, in turn
  bool userStop = false; // after the moves, the user stops sharing at the desktop's indicator
};

// gtest names a row by its name, not its bytes.
void PrintTo(const Row &row, std::ostream *out) {
  *out << row.name;
}

// Two monitors side by side at scale 1, as the desktop places them.
const std::vector<std::string> kTwoPlaced = {"--monitor", "frame=1024x768:pos=0x0:size=1024x768",
                                             "--monitor",
                                             "frame=1024x768:pos=1024x0:size=1024x768"};

std::vector<std::string> With(std::vector<std::string> args, std::vector<std::string> more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

const std::vector<Row> &Rows() {
  static const std::vector<Row> rows = {
      // GNOME: logical positions, frames and pointer in stream pixels. The pointer ends on the
      // first monitor, so the second one's stream says id 0 at (0, 0) after the first's report.
      {"gnome-two-monitors",
       kTwoPlaced,
       {{1, 100, 200, "x=1124, y=200"}, {0, 500, 300}},
       "x=500, y=300",
       "#F42C40",
       nullptr,
       true},
      // GNOME, the first monitor at scale 2: 2048 x 1536 stream pixels, 1024 x 768 logical.
      // The second starts at logical 1024, inside the first one's stream pixels: the sample
      // comes from the pointer's own monitor.
      {"gnome-scale-2",
       {"--monitor", "frame=2048x1536:pos=0x0:size=1024x768", "--monitor",
        "frame=1024x768:pos=1024x0:size=1024x768"},
       {{0, 1500, 300, "x=1500, y=300"}, {1, 10, 20}},
       "x=1034, y=20",
       "#0A1480",
       nullptr,
       true},
      // A laptop at 200 % beside an external monitor at 100 %, the pointer 2 px inside the
      // external one: the 21 x 21 square's left 8 columns lie beyond its edge. They count as
      // off-screen (white); the laptop's picture at those numbers is the middle of its screen.
      {"mixed-scales-at-the-boundary",
       {"--monitor", "frame=2048x1536:pos=0x0:size=1024x768", "--monitor",
        "frame=1024x768:pos=1024x0:size=1024x768"},
       {{1, 2, 100}},
       "x=1026, y=100",
       "#026480",
       nullptr,
       true,
       -1,
       1,
       nullptr,
       -1,
       "#649FB0"},
      // KDE 5.27: no position, size in physical pixels.
      {"kde-5.27-one-monitor",
       {"--off", "kde", "--monitor", "frame=2048x1536:size=2048x1536"},
       {{0, 1500, 900}},
       "x=1500, y=900",
       "#DC8440",
       nullptr,
       true},
      // Several streams and no positions: each monitor's own coordinates, said once.
      {"kde-5.27-two-monitors",
       {"--off", "kde", "--monitor", "frame=2048x1536:size=2048x1536", "--monitor",
        "frame=1024x768:size=1024x768"},
       {{0, 100, 100, "x=100, y=100"}, {1, 300, 400}},
       "x=300, y=400",
       "#2C9080",
       kPerMonitor,
       true},
      // KDE 6.0 - 6.5: no position, size logical (a scale-2 monitor).
      {"kde-6-one-monitor",
       {"--off", "kde", "--monitor", "frame=2048x1536:size=1024x768"},
       {{0, 1800, 1400}},
       "x=1800, y=1400",
       "#087840",
       nullptr,
       true},
      // KDE 6.6: logical positions with mapping ids; the second monitor at scale 2.
      {"kde-6.6-positions",
       {"--off", "kde", "--monitor", "frame=1024x768:pos=0x0:size=1024x768:mapping=m0", "--monitor",
        "frame=2048x1536:pos=1024x0:size=1024x768:mapping=m1"},
       {{1, 1500, 1000}},
       "x=2524, y=1000",
       "#DCE880",
       nullptr,
       true},
      // KDE's "Full Workspace": one stream of both screens, no position.
      {"workspace-stream",
       {"--off", "kde", "--monitor", "frame=2048x768:size=2048x768"},
       {{0, 1500, 700}},
       "x=1500, y=700",
       "#DCBC40",
       nullptr,
       true},
      // wlroots: no cursor metadata offered (modes hidden and embedded only), so no session is
      // even asked for.
      {"wlroots-no-metadata",
       {"--cursor-modes", "3", "--monitor", "frame=1024x768:pos=0x0:size=1024x768"},
       {{0, 100, 100}},
       "x=0, y=0",
       kWhite,
       kNoPointer,
       false,
       -1,
       0},
      // The portal offers metadata, but the compositor agrees none with the stream: pictures
      // without a pointer show nothing, the corner's pixel neither.
      {"no-cursor-metadata",
       {"--cursor-meta", "none", "--monitor", "frame=1024x768:pos=0x0:size=1024x768"},
       {{0, 100, 100}},
       "x=0, y=0",
       kWhite,
       kNoPointerData,
       true},
      // Only one monitor shared, the pointer on another all along.
      {"pointer-never-on-a-shared-monitor",
       {"--monitor", "frame=1024x768:pos=0x0:size=1024x768"},
       {{-1, 0, 0}},
       "x=0, y=0",
       kWhite,
       kPointerElsewhere,
       true},
      // KDE: a stream whose monitor the pointer left says id 0 at (-1, -1); then the pointer
      // leaves every monitor. It stays where a stream last had it.
      {"pointer-off-a-monitor",
       With({"--off", "kde"}, kTwoPlaced),
       {{0, 5, 5, "x=5, y=5"}, {1, 200, 100, "x=1224, y=100"}, {-1, 0, 0}},
       "x=1224, y=100",
       "#C86480",
       nullptr,
       true},
      // Pointer-only buffers once the first position showed: the frame stays, the pointer
      // follows.
      {"pointer-only-kde",
       {"--off", "kde", "--pointer-only", "kde", "--monitor", "frame=1024x768:size=1024x768"},
       {{0, 100, 100, "x=100, y=100"}, {0, 600, 500}},
       "x=600, y=500",
       "#58F440",
       nullptr,
       true,
       -1,
       1,
       nullptr,
       0},
      // At rest the pointer-only buffers keep coming with the pointer where it was: no news.
      {"pointer-only-kde-at-rest",
       {"--off", "kde", "--pointer-only", "kde", "--monitor", "frame=1024x768:size=1024x768"},
       {{0, 100, 100, "x=100, y=100"},
        {0, 300, 700, "x=300, y=700", true},
        {0, 600, 500, "x=600, y=500", true}},
       "x=600, y=500",
       "#58F440",
       nullptr,
       true,
       -1,
       1,
       nullptr,
       0},
      {"pointer-only-gnome",
       {"--pointer-only", "gnome", "--monitor", "frame=1024x768:pos=0x0:size=1024x768"},
       {{0, 100, 100, "x=100, y=100"}, {0, 300, 700}},
       "x=300, y=700",
       "#2CBC40",
       nullptr,
       true,
       -1,
       1,
       nullptr,
       0},
      // A format no screen-cast client takes: the link agrees none. PipeWire 0.3 never tells
      // the stream, which only waits until its deadline; PipeWire 1.x fails it. Either way a
      // final failure, and the session closes.
      {"no-format-agreed",
       {"--monitor", "frame=1024x768:pos=0x0:size=1024x768:format=BGR"},
       {{0, 100, 100}},
       "x=0, y=0",
       kWhite,
       "the screen cast failed: no picture format agreed with the compositor; samples stay white",
       false,
       -1,
       1,
       nullptr,
       -1,
       nullptr,
       "the screen cast failed: the PipeWire stream failed: no more input formats; samples stay "
       "white"},
      // Buffers whose memory says it holds nothing: every buffer of the stream is so, a final
      // failure and never a crash.
      {"maxsize-0",
       {"--monitor", "frame=1024x768:pos=0x0:size=1024x768:maxsize0"},
       {{0, 100, 200}},
       "x=0, y=0",
       kWhite,
       "the screen cast failed: a buffer with no usable memory; samples stay white",
       false},
      // The compositor ends one of two streams: all of it closes.
      {"stream-ends", kTwoPlaced, {{0, 100, 200}}, "x=100, y=200", "#64C840", kEnded, false, 1},
      // A monitor whose size changes: the stream's buffers are taken back and new ones come,
      // the first picture late or at once.
      {.name = "renegotiated-size",
       .portal = {"--monitor", "frame=1024x768:pos=0x0:size=1024x768"},
       .moves = {{0, 100, 200, "x=100, y=200"}},
       .coordinates = "x=100, y=200",
       .hex1 = "#64C840",
       .line = nullptr,
       .sessionOpen = true,
       .resizes = {{1280, 800, 700},
                   {1024, 768, 700},
                   {1280, 800, 0},
                   {1024, 768, 0},
                   {1280, 800, 0},
                   {1024, 768, 0}}},
      // A picture that stays away (as while WirePlumber is gone): said once.
      {.name = "renegotiated-size-long-gap",
       .portal = {"--monitor", "frame=1024x768:pos=0x0:size=1024x768"},
       .moves = {{0, 100, 200, "x=100, y=200"}},
       .coordinates = "x=100, y=200",
       .hex1 = "#64C840",
       .line = kNoPicture,
       .sessionOpen = true,
       .resizes = {{1280, 800, 3500}}},
      // Started before the desktop's portal (a login race on a bus that starts nothing on
      // demand): said once, then the portal that comes is used.
      {.name = "portal-comes-later",
       .portal = {"--monitor", "frame=1024x768:pos=0x0:size=1024x768"},
       .moves = {{0, 100, 200, "x=100, y=200"}},
       .coordinates = "x=100, y=200",
       .hex1 = "#64C840",
       .line = kNoPortal,
       .sessionOpen = true,
       .portalLate = true},
      // The monitors change and the compositor ends the cast: taken up again with the kept
      // token, on the new layout. A new mode: the picture's size changes.
      {.name = "mode-change-taken-up-again",
       .portal = {"--monitor", "frame=1024x768:pos=0x0:size=1024x768"},
       .moves = {{0, 100, 200, "x=100, y=200"}},
       .coordinates = "x=1200, y=700",
       .hex1 = "#B0BC40",
       .line = nullptr,
       .sessionOpen = true,
       .created = 2,
       .relayouts = {{{"frame=1280x800:pos=0x0:size=1280x800"},
                      false,
                      {0, 1200, 700, "x=1200, y=700"}}}},
      {.name = "scale-change-taken-up-again",
       .portal = {"--monitor", "frame=1024x768:pos=0x0:size=1024x768"},
       .moves = {{0, 100, 200, "x=100, y=200"}},
       .coordinates = "x=1500, y=300",
       .hex1 = "#DC2C40",
       .line = nullptr,
       .sessionOpen = true,
       .created = 2,
       .relayouts = {{{"frame=2048x1536:pos=0x0:size=1024x768"},
                      true,
                      {0, 1500, 300, "x=1500, y=300"}}}},
      // The second monitor goes below the first.
      {.name = "monitor-moved-taken-up-again",
       .portal = kTwoPlaced,
       .moves = {{1, 100, 200, "x=1124, y=200"}},
       .coordinates = "x=100, y=968",
       .hex1 = "#64C880",
       .line = nullptr,
       .sessionOpen = true,
       .created = 2,
       .relayouts = {{{"frame=1024x768:pos=0x0:size=1024x768",
                       "frame=1024x768:pos=0x768:size=1024x768"},
                      false,
                      {1, 100, 200, "x=100, y=968"}}}},
      {.name = "monitor-removed-and-added-back",
       .portal = kTwoPlaced,
       .moves = {{1, 100, 200, "x=1124, y=200"}},
       .coordinates = "x=1074, y=60",
       .hex1 = "#323C80",
       .line = nullptr,
       .sessionOpen = true,
       .created = 3,
       .relayouts =
           {{{"frame=1024x768:pos=0x0:size=1024x768"}, true, {0, 300, 400, "x=300, y=400"}},
            {{"frame=1024x768:pos=0x0:size=1024x768", "frame=1024x768:pos=1024x0:size=1024x768"},
             false,
             {1, 50, 60, "x=1074, y=60"}}}},
      // The user ends the sharing, the monitors as they were: it stays ended.
      {.name = "user-stop-stays-ended",
       .portal = {"--monitor", "frame=1024x768:pos=0x0:size=1024x768"},
       .moves = {{0, 100, 200, "x=100, y=200"}},
       .coordinates = "x=0, y=0",
       .hex1 = kWhite,
       .line = kEnded,
       .sessionOpen = false,
       .userStop = true},
      // Taken up again, the portal will not take the kept token: no dialog, not tried again.
      {.name = "token-refused-after-a-change",
       .portal = {"--token", "rejected", "--monitor", "frame=1024x768:pos=0x0:size=1024x768"},
       .moves = {{0, 100, 200, "x=100, y=200"}},
       .coordinates = "x=0, y=0",
       .hex1 = kWhite,
       .line = kEnded,
       .sessionOpen = false,
       .created = 2,
       .relayouts = {{{"frame=1280x800:pos=0x0:size=1280x800"}, false, {0, 1200, 700}}}},
      // A kept token the portal will not take: asked again without it, and the session its
      // first attempt made is closed, not left open beside the new one.
      {"token-rejected",
       {"--token", "rejected", "--monitor", "frame=1024x768:pos=0x0:size=1024x768"},
       {{0, 100, 200}},
       "x=100, y=200",
       "#64C840",
       nullptr,
       true,
       -1,
       2,
       "0d1e2f3a-4b5c-6d7e-8f90-a1b2c3d4e5f6"},
  };
  return rows;
}

bool Matches(const std::string &said, const std::string &expected) {
  const auto gap = expected.find("...");
  if (gap == std::string::npos)
    return said == expected;
  const std::string head = expected.substr(0, gap), tail = expected.substr(gap + 3);
  return said.size() > head.size() + tail.size() && said.rfind(head, 0) == 0 &&
         said.compare(said.size() - tail.size(), tail.size(), tail) == 0;
}

// The program's own lines, but for the question asked on a first start.
std::vector<std::string> ProgramLines(const std::string &output) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string l; std::getline(in, l);)
    if (l.rfind(kPrefix, 0) == 0 && l != std::string(kPrefix) + kAsking)
      lines.push_back(l.substr(std::string(kPrefix).size()));
  return lines;
}

std::uint32_t StateValue(BusConnection &bus, const char *key) {
  const VariantPtr reply =
      bus.Call("org.freedesktop.portal.Desktop", "/test", kControl, "State", nullptr, "(a{sv})");
  GVariant *state = g_variant_get_child_value(reply.get(), 0);
  std::uint32_t value = 0;
  g_variant_lookup(state, key, "u", &value);
  g_variant_unref(state);
  return value;
}

std::string StateText(BusConnection &bus, const char *key) {
  const VariantPtr reply =
      bus.Call("org.freedesktop.portal.Desktop", "/test", kControl, "State", nullptr, "(a{sv})");
  GVariant *state = g_variant_get_child_value(reply.get(), 0);
  const char *value = "";
  g_variant_lookup(state, key, "&s", &value);
  std::string text = value;
  g_variant_unref(state);
  return text;
}

// The restore token the test portal gives with its n-th start.
std::string TokenOfStart(unsigned n) {
  char token[37];
  std::snprintf(token, sizeof token, "7e57c0de-0000-4000-8000-%012u", n);
  return token;
}

const char *Env(const char *name) {
  const char *v = std::getenv(name);
  return v && *v ? v : nullptr;
}

// One session for every row: each row has a portal and a program of its own.
class CompositorTable : public testing::TestWithParam<Row> {
public:
  static void SetUpTestSuite() {
    exe = Env("MSW_LINUX_EXE");
    portal = Env("MSW_TEST_PORTAL");
    if (!exe || !portal || !std::filesystem::exists(exe))
      return;
    home = std::make_unique<TempDir>("msw-wl-home");
    // A monitor whose scale can change (1 or 2): mutter's layout changes for real, and
    // Xwayland tells of it, when a row changes the test portal's monitors.
    session = std::make_unique<WaylandSession>(home->Path(), false, 2 * WaylandSession::kWidth,
                                               2 * WaylandSession::kHeight, 2);
    bus = std::make_unique<BusConnection>(session->BusAddress());
  }
  static void TearDownTestSuite() {
    bus.reset();
    session.reset();
    home.reset();
  }

protected:
  // mutter 48 at times refuses a new configuration while it still settles the one before
  // (seen once in a run on Debian 13): asked again a moment later.
  static void ChangeMuttersMonitor() {
    for (int attempt = 1;; ++attempt) {
      try {
        const MonitorConfig now = ReadMonitorConfig(*bus, WaylandSession::kMonitor);
        ApplyScale(*bus, WaylandSession::kMonitor, now.scale == 2 ? 1 : 2);
        return;
      } catch (const std::exception &e) {
        if (attempt == 5)
          throw;
        std::printf("note: mutter refused a new scale (%s); asking again\n", e.what());
        SleepMs(300);
      }
    }
  }

  void SetUp() override {
    if (!session)
      GTEST_SKIP() << "MSW_LINUX_EXE or MSW_TEST_PORTAL names no program";
  }

  static const char *exe, *portal;
  static std::unique_ptr<TempDir> home;
  static std::unique_ptr<WaylandSession> session;
  static std::unique_ptr<BusConnection> bus;
};

const char *CompositorTable::exe = nullptr;
const char *CompositorTable::portal = nullptr;
std::unique_ptr<TempDir> CompositorTable::home;
std::unique_ptr<WaylandSession> CompositorTable::session;
std::unique_ptr<BusConnection> CompositorTable::bus;

TEST_P(CompositorTable, SamplesCoordinatesLinesAndTheSession) {
  const Row &row = GetParam();
  {
    std::vector<std::string> argv = {portal};
    argv.insert(argv.end(), row.portal.begin(), row.portal.end());
    if (row.portalLate)
      session->EndTestPortal();
    else
      session->StartTestPortal(argv);
    const std::filesystem::path token = home->Path() / ".local/state/mSwatchet/screencast-token";
    std::filesystem::remove(token);
    if (row.token) {
      std::filesystem::create_directories(token.parent_path());
      std::ofstream(token) << row.token << "\n";
    }
    const std::string log = home->Path() / (std::string(row.name) + ".log");
    const auto program = MakeLinuxProgram(exe, log);
    try {
      program->Start();
    } catch (const std::exception &e) {
      FAIL() << e.what() << "\n" << ReadAll(log);
    }
    const auto read = [&] {
      const auto w = program->ReadWindow();
      return w ? *w : WindowState{};
    };
    const auto lines = [&] { return ProgramLines(ReadAll(log)); };
    const auto isRowLine = [&](const std::string &l) {
      return Matches(l, row.line) || (row.lineOr && Matches(l, row.lineOr));
    };
    const auto said = [&] {
      int n = 0;
      for (const std::string &l : lines())
        n += isRowLine(l);
      return n;
    };

    if (row.portalLate) {
      ASSERT_TRUE(WaitFor([&] { return said() > 0; }, 20)) << ReadAll(log);
      SleepMs(1000); // the program waits for a portal, not for a moment after its start
      session->StartTestPortal(argv);
    }
    for (std::size_t i = 0; i < row.moves.size(); ++i) {
      const Move &m = row.moves[i];
      if (m.afterRest) {
        SleepMs(kStillMs);
        const long before = test_support::CountWakeUps(program->Pid()).main;
        SleepMs(kCountedMs);
        EXPECT_LT(test_support::CountWakeUps(program->Pid()).main - before, 4)
            << "move " << i << ": the main thread's wake-ups at rest";
      }
      bus->Call("org.freedesktop.portal.Desktop", "/test", kControl, "Point",
                g_variant_new("(iii)", m.monitor, m.x, m.y));
      if (!m.shows) {
        SleepMs(300); // a few frames, where nothing shows that they came
        continue;
      }
      EXPECT_TRUE(WaitFor([&] { return read().texts["Label_Coor"] == m.shows; },
                          m.afterRest ? kTicksSeconds : 20))
          << "move " << i << " never showed " << m.shows;
      if (static_cast<int>(i) == row.pointerOnlyAfter)
        bus->Call("org.freedesktop.portal.Desktop", "/test", kControl, "PointerOnly", nullptr);
    }
    for (std::size_t i = 0; i < row.relayouts.size(); ++i) {
      const Relayout &r = row.relayouts[i];
      if (r.changeFirst)
        ChangeMuttersMonitor();
      std::vector<const char *> texts;
      for (const std::string &m : r.monitors)
        texts.push_back(m.c_str());
      texts.push_back(nullptr);
      bus->Call("org.freedesktop.portal.Desktop", "/test", kControl, "Relayout",
                g_variant_new("(^as)", texts.data()));
      if (!r.changeFirst) {
        SleepMs(300); // as Xwayland may hear of it later than the cast ends
        ChangeMuttersMonitor();
      }
      bus->Call("org.freedesktop.portal.Desktop", "/test", kControl, "Point",
                g_variant_new("(iii)", r.move.monitor, r.move.x, r.move.y));
      if (r.move.shows) {
        EXPECT_TRUE(WaitFor([&] { return read().texts["Label_Coor"] == r.move.shows; }, 20))
            << "relayout " << i << " never showed " << r.move.shows << "\n"
            << ReadAll(log);
        // Taken up again with the token the start before gave.
        EXPECT_EQ(StateText(*bus, "restore_token"), TokenOfStart(i + 1));
      }
    }
    if (row.userStop)
      bus->Call("org.freedesktop.portal.Desktop", "/test", kControl, "StopSharing", nullptr);
    // Wide of the 15 s a stream waits for a format, on a loaded machine.
    if (row.line && row.endStream < 0 && row.resizes.empty()) {
      EXPECT_TRUE(WaitFor([&] { return said() > 0; }, 60)) << ReadAll(log);
    }
    WindowState w;
    const bool shown = WaitFor(
        [&] {
          w = read();
          return w.texts["Label_Coor"] == row.coordinates && w.texts["Label1x1"] == row.hex1 &&
                 (!row.hex20 || w.texts["Label20x20"] == row.hex20);
        },
        20);
    EXPECT_TRUE(shown) << "shown " << w.texts["Label_Coor"] << " " << w.texts["Label1x1"] << " "
                       << w.texts["Label20x20"];
    // And it stays so, frame after frame.
    SleepMs(600);
    w = read();
    EXPECT_EQ(w.texts["Label_Coor"], row.coordinates);
    EXPECT_EQ(w.texts["Label1x1"], row.hex1);
    if (row.hex20) {
      EXPECT_EQ(w.texts["Label20x20"], row.hex20);
    }

    for (std::size_t i = 0; i < row.resizes.size(); ++i) {
      const Resize &r = row.resizes[i];
      bus->Call("org.freedesktop.portal.Desktop", "/test", kControl, "Resize",
                g_variant_new("(iiii)", 0, r.width, r.height, r.lateMs));
      // Read as often as the window can be read, through the gap and past it. The labels are
      // read one by one, so a read may straddle two ticks: a state counts when two reads in a
      // row show it (each tick's state lasts a tick, many reads).
      int unknown = 0;
      std::vector<std::string> wrong;
      std::string last;
      const auto until =
          std::chrono::steady_clock::now() + std::chrono::milliseconds(r.lateMs + 500);
      while (std::chrono::steady_clock::now() < until) {
        w = read();
        const std::string &at = w.texts["Label_Coor"], &hex = w.texts["Label1x1"];
        const std::string state = at + " " + hex;
        if (at == "x=0, y=0" && hex == kWhite)
          ++unknown;
        else if ((at != row.coordinates || hex != row.hex1) && state == last)
          wrong.push_back(state);
        last = state;
      }
      EXPECT_TRUE(wrong.empty()) << "resize " << i << ": " << wrong.size()
                                 << " reads showed a position without its samples, first "
                                 << wrong[0];
      if (r.lateMs > 0) {
        EXPECT_GT(unknown, 0) << "resize " << i << ": the gap never showed";
      }
      EXPECT_TRUE(WaitFor(
          [&] {
            w = read();
            return w.texts["Label_Coor"] == row.coordinates && w.texts["Label1x1"] == row.hex1;
          },
          10))
          << "resize " << i << ": shown " << w.texts["Label_Coor"] << " " << w.texts["Label1x1"];
    }

    if (row.endStream >= 0) {
      bus->Call("org.freedesktop.portal.Desktop", "/test", kControl, "EndStream",
                g_variant_new("(i)", row.endStream));
      EXPECT_TRUE(WaitFor([&] { return said() > 0; }, 20)) << ReadAll(log);
      EXPECT_TRUE(WaitFor([&] { return read().texts["Label1x1"] == kWhite; }, 5));
    }
    if (StateValue(*bus, "started") > 0) {
      EXPECT_EQ(StateValue(*bus, "cursor_mode"), 4u) << "metadata";
      EXPECT_EQ(StateValue(*bus, "persist_mode"), 2u) << "persistent";
    }
    EXPECT_EQ(StateValue(*bus, "created"), row.created);
    const std::uint32_t open = row.sessionOpen ? 1 : 0;
    EXPECT_TRUE(WaitFor([&] { return StateValue(*bus, "open") == open; }, 10))
        << StateValue(*bus, "open") << " portal sessions open, created "
        << StateValue(*bus, "created") << ", closed " << StateValue(*bus, "closed");

    if (!row.relayouts.empty()) {
      EXPECT_EQ(StateText(*bus, "restore_token"), TokenOfStart(row.created - 1));
    }
    EXPECT_TRUE(program->Running()) << ReadAll(log);
    // Said once, and nothing else.
    const auto all = lines();
    if (row.line) {
      EXPECT_EQ(all.size(), 1u) << ReadAll(log);
      EXPECT_TRUE(!all.empty() && isRowLine(all[0])) << ReadAll(log);
    } else {
      EXPECT_TRUE(all.empty()) << ReadAll(log);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Desktops, CompositorTable, testing::ValuesIn(Rows()),
                         [](const testing::TestParamInfo<Row> &info) {
                           std::string name = info.param.name;
                           for (char &c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c)))
                               c = '_';
                           return name;
                         });

} // namespace
