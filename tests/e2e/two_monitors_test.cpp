// End to end on two monitors (tests/support/with_two_monitors.sh): the secondary left of or
// above the primary. The Windows build counts desktop coordinates from the primary's corner, so
// on the secondary they are negative; the native build counts from the X screen's corner.
#include <gtest/gtest.h>

#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "key_chords.h"
#include "screen_checks.h"
#include "tests/support/process.h"
#include "tests/support/program_under_test.h"
#include "tests/support/test_pattern.h"
#include "tests/support/x_session.h"

void PrintTo(const Bounds &b, std::ostream *os) {
  *os << b.width << "x" << b.height << " at (" << b.left << ", " << b.top << ")";
}

namespace {

struct Monitors {
  Monitor primary, secondary;
};

Monitors ReadMonitors(Display *dpy) {
  int count = 0;
  const std::unique_ptr<XRRMonitorInfo, decltype(&XRRFreeMonitors)> list(
      XRRGetMonitors(dpy, DefaultRootWindow(dpy), True, &count), XRRFreeMonitors);
  if (!list || count != 2)
    throw std::runtime_error("the display shows " + std::to_string(count) + " monitors, not two");
  const XRRMonitorInfo *primary = list.get()[0].primary ? &list.get()[0] : &list.get()[1];
  const XRRMonitorInfo *secondary = primary == &list.get()[0] ? &list.get()[1] : &list.get()[0];
  if (!primary->primary)
    throw std::runtime_error("neither monitor is the primary");
  const auto place = [](const XRRMonitorInfo *m) {
    return Monitor{m->x, m->y, m->width, m->height};
  };
  return {place(primary), place(secondary)};
}

Point Offset(Point p, int dx, int dy) {
  return {p.x + dx, p.y + dy};
}

const Rgb kBlack = 0x000000, kWhite = 0xFFFFFF;

// The three samples as the panels show them: hex texts (lightness texts follow from them) and
// caption colours.
struct Samples {
  const char *hex[3];
  Rgb caption[3];
};
const Samples kTracedSamples{{"#C86432", "#820402", "#7F0000"}, {kBlack, kWhite, kWhite}};

class TwoMonitors : public testing::Test {
public:
  static void SetUpTestSuite() {
    x = std::make_unique<XSession>();
    monitors = ReadMonitors(x->Dpy());
    x->ShowPattern(
        TwoMonitorPattern(x->Width(), x->Height(), monitors.secondary, monitors.primary));
    const char *which = std::getenv("MSW_E2E_PROGRAM");
    if (which && std::string(which) == "linux") {
      program = MakeLinuxProgram(std::getenv("MSW_LINUX_EXE"));
      origin = {0, 0};
    } else {
      program =
          MakeWindowsProgram(std::getenv("MSW_WINDOWS_EXE"), std::getenv("MSW_WINDOWS_INSPECT"),
                             std::getenv("MSW_E2E_WINEPREFIX"), std::getenv("MSW_WINE_LOADER"),
                             std::getenv("MSW_WINEARCH"));
      origin = {monitors.primary.x, monitors.primary.y};
    }
    program->Start();
  }

  static void TearDownTestSuite() {
    std::printf("%s: %d reads of the window found none and were repeated\n",
                program->Name().c_str(), failedReads);
    program.reset();
    x.reset();
  }

protected:
  void SetUp() override {
    ASSERT_TRUE(program->Running()) << "the program ended";
    if (Read().texts["LabelLock"] != "(Space to lock values)")
      TypeToProgram("space");
    ASSERT_TRUE(WaitFor([&] { return Read().texts["LabelLock"] == "(Space to lock values)"; }));
  }

  // Under a new Wine prefix the inspector now and then finds no window once: read again.
  WindowState Read() {
    std::optional<WindowState> w;
    if (!WaitFor([&] {
          w = program->ReadWindow();
          failedReads += !w;
          return w.has_value();
        }))
      throw std::runtime_error("cannot read the program's window");
    return window = *w;
  }

  // A point on the X screen in the program's own coordinates, and back.
  static Point Shown(Point inX) { return {inX.x - origin.x, inX.y - origin.y}; }
  Point ClientInX() const { return {window.clientX + origin.x, window.clientY + origin.y}; }

  bool Shows(Point inX, const Samples &s) {
    if (window.texts["Label_Coor"] != Coordinates(Shown(inX)))
      return false;
    for (int i = 0; i < 3; ++i)
      if (window.texts[kPanels[i].hex] != s.hex[i])
        return false;
    return PanelsShowTexts(*x, ClientInX(), window.texts);
  }

  // Moves the pointer to `inX` and checks that the window shows it and `expected`, once the
  // program's ticks have caught up: meanwhile it may show what it showed, or the pointer's
  // place, before the move, never a third position.
  void SampleAt(Point inX, const Samples &expected) {
    const std::string shown = Read().texts["Label_Coor"],
                      was = Coordinates(Shown(x->PointerPosition())),
                      want = Coordinates(Shown(inX));
    std::string other;
    x->MovePointer(inX.x, inX.y);
    WaitFor([&] {
      const std::string now = Read().texts["Label_Coor"];
      if (now != shown && now != was && now != want && other.empty())
        other = now;
      return Shows(inX, expected);
    });
    EXPECT_EQ(other, "") << "on the way from " << was << " to " << want;
    EXPECT_EQ(window.texts["Label_Coor"], Coordinates(Shown(inX)));
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(window.texts[kPanels[i].hex], expected.hex[i]);
      EXPECT_EQ(window.texts[kPanels[i].lightness], LightnessOf(ParseHex(expected.hex[i])));
      ExpectPanel(*x, ClientInX(), kPanels[i], ParseHex(expected.hex[i]), expected.caption[i]);
    }
  }

  void TypeToProgram(const std::string &key) {
    if (const Window w = x->FindTopLevel("mSwatchet v1.04"))
      x->Focus(w);
    x->Type(key);
  }

  // Bounded: a selection owner that does not answer must not hold up the wait.
  std::string Clipboard() {
    return test_support::RunCapture({"xclip", "-o", "-selection", "clipboard"}, {}, 5).out;
  }

  static std::unique_ptr<XSession> x;
  static std::unique_ptr<ProgramUnderTest> program;
  static Monitors monitors;
  static Point origin; // the program's (0, 0) on the X screen
  static int failedReads;
  WindowState window;
};

std::unique_ptr<XSession> TwoMonitors::x;
std::unique_ptr<ProgramUnderTest> TwoMonitors::program;
Monitors TwoMonitors::monitors;
Point TwoMonitors::origin;
int TwoMonitors::failedReads = 0;

// Wine shows the X screen as one monitor when it cannot use RandR (32-bit Wine needs the i386
// libXrandr); every other case would then fail for that one reason.
TEST_F(TwoMonitors, TheSystemCountsBothMonitors) {
  const auto seen = program->ReadMonitors();
  if (!seen)
    GTEST_SKIP() << program->Name() << " counts the X screen, not monitors";
  const Monitor &s = monitors.secondary, &p = monitors.primary;
  const std::vector<Bounds> expected{{0, 0, p.width, p.height},
                                     {s.x - p.x, s.y - p.y, s.width, s.height}};
  EXPECT_EQ(*seen, expected) << "the system sees " << seen->size() << " monitor(s)";
}

TEST_F(TwoMonitors, SamplesOnBothMonitorsAndAcrossTheBoundary) {
  const Monitor &s = monitors.secondary, &p = monitors.primary;
  const Boundary b = BoundaryOf(s, p);
  // At the boundary the 5x5 and 21x21 squares span both monitors: red columns (or rows) on the
  // secondary's side, blue on the primary's. At the secondary's last pixel 3 of 5 and 11 of 21
  // are red: 3 * 255 / 5 = 153, 11 * 255 / 21 = 133.6; at the primary's first, the other way.
  const struct {
    const char *what;
    Point pointer; // on the X screen
    Samples samples;
  } cases[] = {
      {"deep in the secondary", Offset(kTraced, s.x, s.y), kTracedSamples},
      {"deep in the primary", Offset(kTraced, p.x, p.y), kTracedSamples},
      {"the secondary's last pixel",
       b.last,
       {{"#FF0000", "#990066", "#850079"}, {kBlack, kBlack, kBlack}}},
      {"the primary's first pixel",
       b.first,
       {{"#0000FF", "#660099", "#790085"}, {kBlack, kBlack, kBlack}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SampleAt(c.pointer, c.samples);
  }
  if (program->Name() == "windows") {
    // Counted from the primary's corner, the boundary lies between -1 and 0.
    EXPECT_EQ(std::min(Shown(b.last).x, Shown(b.last).y), -1);
    EXPECT_EQ(std::min(Shown(b.first).x, Shown(b.first).y), 0);
  }
}

TEST_F(TwoMonitors, WindowLockAndCopyOnTheSecondary) {
  const Monitor &s = monitors.secondary;
  const Point corner = Shown({s.x + 100, s.y + 400});
  program->MoveTo(corner.x, corner.y);
  ASSERT_TRUE(WaitFor([&] {
    Read();
    return ClientInX().x >= s.x + 100 && ClientInX().y >= s.y + 400 &&
           ClientInX().x + window.clientWidth <= s.x + s.width &&
           ClientInX().y + window.clientHeight <= s.y + s.height;
  })) << "the window's client area is at "
      << window.clientX << ", " << window.clientY;

  SampleAt(Offset(kTraced, s.x, s.y), kTracedSamples);
  const WindowState sampled = window;
  TypeToProgram("space");
  ASSERT_TRUE(WaitFor([&] { return Read().texts["LabelLock"] == "LOCKED (space to unlock)"; }));
  for (int i = 0; i < 3; ++i) {
    const Point panel = Offset(ClientInX(), kPanels[i].left + 25, 25 + 30);
    x->Click(panel.x, panel.y);
    EXPECT_TRUE(WaitFor([&] { return Clipboard() == kTracedSamples.hex[i]; }, 5))
        << kPanels[i].panel << " copied " << Clipboard();
  }
  // The pointer went to the panels; the lock held what the traced square showed.
  auto texts = Read().texts;
  texts.erase("LabelLock");
  auto before = sampled.texts;
  before.erase("LabelLock");
  EXPECT_EQ(texts, before);
  TypeToProgram("space");
  ASSERT_TRUE(WaitFor([&] { return Read().texts["LabelLock"] == "(Space to lock values)"; }));
}

// Keyboard aim across the boundary: into negative coordinates on the Windows build, and held at
// the desktop's outer edge, the secondary's.
TEST_F(TwoMonitors, ArrowKeysCrossIntoTheSecondary) {
  if (program->Name() != "windows")
    GTEST_SKIP() << "the native build's keys have a suite of their own";
  const Monitor &s = monitors.secondary;
  const Boundary b = BoundaryOf(s, monitors.primary);
  const bool leftOfPrimary = b.last.x != b.first.x;
  const char *towards = leftOfPrimary ? "Left" : "Up";
  const auto back = [&](Point p, int n) {
    return leftOfPrimary ? Offset(p, -n, 0) : Offset(p, 0, -n);
  };
  const Point outerEdge = leftOfPrimary ? Point{s.x, b.last.y} : Point{b.last.x, s.y};
  const struct {
    const char *what;
    Point from;
    bool shift;
    Point to;
  } steps[] = {
      {"one pixel over the boundary", b.first, false, b.last},
      {"ten more on the secondary", b.last, true, back(b.last, 10)},
      {"at the desktop's outer edge", outerEdge, false, outerEdge},
      {"ten towards it from 3 inside",
       Offset(outerEdge, leftOfPrimary ? 3 : 0, leftOfPrimary ? 0 : 3), true, outerEdge},
  };
  for (const auto &step : steps) {
    SCOPED_TRACE(step.what);
    x->MovePointer(step.from.x, step.from.y);
    ASSERT_TRUE(
        WaitFor([&] { return Read().texts["Label_Coor"] == Coordinates(Shown(step.from)); }));
    if (const Window w = x->FindTopLevel("mSwatchet v1.04"))
      x->Focus(w);
    TypeChord(*x, step.shift ? std::vector<std::string>{"Shift_L"} : std::vector<std::string>{},
              towards);
    EXPECT_TRUE(WaitFor([&] { return Read().texts["Label_Coor"] == Coordinates(Shown(step.to)); }))
        << "shows " << window.texts["Label_Coor"];
    SleepMs(300); // a few ticks: a clamped move stays where it stopped
    EXPECT_EQ(Read().texts["Label_Coor"], Coordinates(Shown(step.to)));
    EXPECT_EQ(Coordinates(x->PointerPosition()), Coordinates(step.to)) << "the pointer itself";
    EXPECT_TRUE(WaitFor([&] {
      return Read().texts["Label1x1"] == HexText(x->Pixel(step.to.x, step.to.y));
    })) << "1x1 shows "
        << window.texts["Label1x1"];
  }
  EXPECT_EQ(std::min(Shown(b.last).x, Shown(b.last).y), -1) << "negative on the secondary";
}

} // namespace
