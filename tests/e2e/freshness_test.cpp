// The native program never shows an old colour, however little it wakes: a change under a
// still pointer, a pointer moved by a mouse or warped, and unlocking all show while the program
// rests, on a bare server and under a compositing manager whose painting it has seen reported.
// Bounds are ticks with a wide margin for a loaded machine, well below the slow safety look
// where that matters. Whether it rests, the program writes to MSW_REST_TRACE.
//
// MSW_E2E_COMPOSITOR: a compositing manager's command line, split at blanks, that runs from
// before the program starts (the cases then run under it) and that the last case ends and
// starts again under the running program; unset, that case starts xcompmgr.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "screen_checks.h"
#include "shown_texts.h"
#include "tests/support/process.h"
#include "tests/support/program_under_test.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wake_ups.h"
#include "tests/support/x_session.h"
#include "x_resources.h"

using test_support::ChildProcess;

namespace {

// After the last change it showed: just past the program's still period (2 s), so that it
// rests, and well before its first safety look (1 s later), so that only a report can wake it
// in time.
constexpr int kRestingMs = 2200;
// "Within two ticks", with room for a loaded machine: still below what the safety look needs.
constexpr double kTicksSeconds = 0.6;
// The safety look (1 s) with room for a loaded machine.
constexpr double kSafetySeconds = 3;

constexpr Rgb kFirst = MakeRgb(0xC0, 0x60, 0x30);
constexpr Rgb kSecond = MakeRgb(0x30, 0x60, 0xC0);
constexpr Point kSpot{500, 400};

std::vector<std::string> CompositorCommand() {
  std::vector<std::string> argv;
  std::istringstream words(std::getenv("MSW_E2E_COMPOSITOR") ? std::getenv("MSW_E2E_COMPOSITOR")
                                                             : "xcompmgr");
  for (std::string word; words >> word;)
    argv.push_back(word);
  return argv;
}

bool CompositorOwns(Display *dpy, bool owned) {
  const Atom selection = XInternAtom(dpy, "_NET_WM_CM_S0", False);
  return WaitFor([&] { return (XGetSelectionOwner(dpy, selection) != None) == owned; });
}

std::string Hex(Rgb c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  return text;
}

// Voluntary context switches of all the process's threads: how often it went to sleep.
long WakeUps(pid_t pid) {
  return test_support::CountWakeUps(pid).all;
}

// Whether the process is stopped by a signal: the third field of its stat line.
bool Stopped(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto end = line.rfind(')'); // after the command, which may hold blanks
  return end != std::string::npos && end + 2 < line.size() &&
         (line[end + 2] == 'T' || line[end + 2] == 't');
}

// Stops a process until it goes, continuing it then whatever the test found.
class StoppedProcess {
public:
  explicit StoppedProcess(pid_t pid) : pid_(pid) {
    kill(pid_, SIGSTOP);
    stopped_ = WaitFor([&] { return Stopped(pid_); }, 5);
  }
  ~StoppedProcess() { Continue(); }
  StoppedProcess(const StoppedProcess &) = delete;
  StoppedProcess &operator=(const StoppedProcess &) = delete;
  bool Held() const { return stopped_; }
  void Continue() {
    if (pid_ > 0)
      kill(pid_, SIGCONT);
    pid_ = 0;
  }

private:
  pid_t pid_;
  bool stopped_ = false;
};

class Freshness : public testing::Test {
public:
  static void SetUpTestSuite() {
    x = std::make_unique<XSession>();
    // A grey screen with a square of our own around the spot, whose colour the tests change.
    Display *dpy = x->Dpy();
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = 0x808080;
    backdrop =
        XCreateWindow(dpy, DefaultRootWindow(dpy), 0, 0, x->Width(), x->Height(), 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapWindow(dpy, backdrop);
    XLowerWindow(dpy, backdrop);
    square = XCreateWindow(dpy, DefaultRootWindow(dpy), kSpot.x - 100, kSpot.y - 100, 200, 200, 0,
                           CopyFromParent, InputOutput, CopyFromParent,
                           CWOverrideRedirect | CWBackPixel, &attributes);
    XMapWindow(dpy, square);
    XSync(dpy, False);
    if (std::getenv("MSW_E2E_COMPOSITOR")) {
      compositor = std::make_unique<ChildProcess>(CompositorCommand());
      if (!CompositorOwns(dpy, true))
        FAIL() << "the compositing manager took no compositing manager's selection";
      // Some set-ups show little of what is drawn (Debian 13's picom 12 with its GL back end on
      // Xvfb): with no change on the screen there is nothing to be fresh about. A few changes,
      // each of which must show.
      for (unsigned long probe : {0x123456ul, 0x654321ul, 0x123456ul, 0x654321ul, 0x808080ul}) {
        XSetWindowBackground(dpy, square, probe);
        XClearWindow(dpy, square);
        XSync(dpy, False);
        const Rgb shown = MakeRgb(probe >> 16 & 0xFF, probe >> 8 & 0xFF, probe & 0xFF);
        if (!WaitFor([&] { return x->Pixel(kSpot.x, kSpot.y) == shown; }, 2)) {
          unpainted = true;
          break;
        }
      }
    }
    traceDir = std::make_unique<test_support::TempDir>("msw-rest");
    setenv("MSW_REST_TRACE", (traceDir->Path() / "rest").c_str(), 1);
    program = MakeLinuxProgram(std::getenv("MSW_LINUX_EXE"));
    program->Start();
  }

  static void TearDownTestSuite() {
    program.reset();
    traceDir.reset();
    compositor.reset();
    x.reset();
  }

protected:
  void SetUp() override {
    if (unpainted)
      GTEST_SKIP() << CompositorCommand().front()
                   << " shows nothing drawn on this display: no screen to sample";
    ASSERT_TRUE(program->Running()) << "the program ended";
    if (Text("LabelLock") != "(Space to lock values)")
      Type("space");
    ASSERT_TRUE(WaitFor([&] { return Text("LabelLock") == "(Space to lock values)"; }));
    Paint(kFirst);
    x->MovePointer(kSpot.x, kSpot.y);
    ASSERT_TRUE(Shows(kSpot, kFirst, 10));
  }

  static std::string Text(const std::string &control) {
    auto w = program->ReadWindow();
    return w ? w->texts[control] : std::string();
  }

  static bool Shows(Point p, Rgb colour, double seconds) {
    return WaitFor(
        [&] {
          auto w = program->ReadWindow();
          return w && w->texts["Label_Coor"] == Coordinates(p) &&
                 w->texts["Label1x1"] == Hex(colour);
        },
        seconds);
  }

  static void Paint(Rgb colour) {
    // The server's pixel is 0xRRGGBB on the test display's TrueColor visual.
    const unsigned long pixel = (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
    XSetWindowBackground(x->Dpy(), square, pixel);
    XClearWindow(x->Dpy(), square);
    XSync(x->Dpy(), False);
    // The program's time counts from when the screen shows the change: under a compositing
    // manager that is when it has painted it, which a loaded machine's software GL may delay.
    if (!WaitFor([&] { return x->Pixel(kSpot.x, kSpot.y) == colour; }, 10))
      ADD_FAILURE() << "the screen never showed " << Hex(colour) << " at " << Coordinates(kSpot);
  }

  // The program's changes between resting and awake, one a line, as it wrote them.
  static std::vector<std::string> RestTrace() {
    std::ifstream file(traceDir->Path() / "rest");
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
      lines.push_back(line);
    return lines;
  }

  // Whether the program comes to rest within `seconds`, after the trace's first `from` lines.
  static bool RestsAfter(std::size_t from, double seconds) {
    return WaitFor(
        [&] {
          const auto lines = RestTrace();
          return std::find(lines.begin() + std::min(from, lines.size()), lines.end(), "rest") !=
                 lines.end();
        },
        seconds);
  }

  static void Warp(Point p) {
    XWarpPointer(x->Dpy(), None, DefaultRootWindow(x->Dpy()), 0, 0, 0, 0, p.x, p.y);
    XSync(x->Dpy(), False);
  }

  static void Type(const std::string &key) {
    if (const Window w = x->FindTopLevel("mSwatchet v1.04"))
      x->Focus(w);
    x->Type(key);
  }

  static inline std::unique_ptr<XSession> x;
  static inline std::unique_ptr<ProgramUnderTest> program;
  static inline std::unique_ptr<ChildProcess> compositor; // the suite's, where it has one
  static inline std::unique_ptr<test_support::TempDir> traceDir;
  static inline Window backdrop = 0, square = 0;
  static inline bool unpainted = false; // the suite's compositor paints nothing drawn
};

TEST_F(Freshness, AChangeUnderAStillPointerShowsWithinTwoTicks) {
  // Three times, so that a change that only the safety look finds cannot pass by luck.
  Rgb now = kFirst;
  for (int round = 0; round < 3; ++round) {
    SleepMs(kRestingMs);
    now = now == kFirst ? kSecond : kFirst;
    Paint(now);
    EXPECT_TRUE(Shows(kSpot, now, kTicksSeconds)) << "round " << round;
  }
}

TEST_F(Freshness, APointerMovedAsAMouseMovesItShowsWithinTwoTicks) {
  const Point places[] = {{kSpot.x + 30, kSpot.y}, {kSpot.x, kSpot.y - 40}, kSpot};
  for (const Point p : places) {
    SleepMs(kRestingMs);
    x->MovePointer(p.x, p.y); // XTest: the server reports raw motion
    EXPECT_TRUE(Shows(p, kFirst, kTicksSeconds)) << Coordinates(p);
  }
}

TEST_F(Freshness, AWarpedPointerShowsWithinTheSafetyLook) {
  // Three times, so that a look that comes late (a server whose clock is slow) cannot pass by
  // luck.
  for (int round = 0; round < 3; ++round) {
    const Point p{kSpot.x - 50 + 10 * round, kSpot.y + 20};
    SleepMs(kRestingMs);
    Warp(p); // no raw motion is reported for a warp
    EXPECT_TRUE(Shows(p, kFirst, kSafetySeconds)) << "round " << round;
  }
}

TEST_F(Freshness, TheProgramsOwnArrowMovesShowWithinTwoTicks) {
  // The program warps the pointer itself, and no raw motion is reported for a warp.
  struct Step {
    const char *key;
    Point to;
  };
  const Step steps[] = {{"Right", {kSpot.x + 1, kSpot.y}}, {"Down", {kSpot.x + 1, kSpot.y + 1}}};
  for (const Step &step : steps) {
    SleepMs(kRestingMs);
    Type(step.key);
    EXPECT_TRUE(Shows(step.to, kFirst, kTicksSeconds)) << step.key;
  }
}

TEST_F(Freshness, AfterAStallTheFirstPlaceShownIsWhereThePointerIsNow) {
  // Stopped right after a tick showed a moving pointer, while the next tick's questions wait on
  // the server, which answers them at their time with the pointer where it went then; continued
  // after the pointer moved on. Each change of the coordinates is seen, however short.
  ShownTexts coordinates("Label_Coor");
  ASSERT_TRUE(coordinates.Found());
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const Point shown{kSpot.x + 10 + round, kSpot.y};
    const Point left{kSpot.x - 20, kSpot.y + 5 + round};
    const Point now{kSpot.x + 5, kSpot.y - 15 - round};
    x->MovePointer(shown.x, shown.y);
    ASSERT_FALSE(coordinates.Until(Coordinates(shown), kTicksSeconds).empty());
    StoppedProcess stall(program->Pid());
    ASSERT_TRUE(stall.Held()) << "the program did not stop";
    x->MovePointer(left.x, left.y);
    SleepMs(1000);
    x->MovePointer(now.x, now.y);
    stall.Continue();
    const auto seen = coordinates.Until(Coordinates(now), kTicksSeconds);
    ASSERT_FALSE(seen.empty()) << "nothing shown after the stall";
    EXPECT_EQ(seen.front(), Coordinates(now)) << "shown first after the stall";
    EXPECT_EQ(seen.back(), Coordinates(now)) << "not shown within two ticks";
  }
}

TEST_F(Freshness, UnlockingShowsWhatIsThereNow) {
  Type("space");
  ASSERT_TRUE(WaitFor([&] { return Text("LabelLock") == "LOCKED (space to unlock)"; }));
  SleepMs(kRestingMs);
  const Point p{kSpot.x + 10, kSpot.y + 10};
  Paint(kSecond);
  x->MovePointer(p.x, p.y);
  SleepMs(500);
  EXPECT_TRUE(Shows(kSpot, kFirst, 0.1)) << "locked values stay";
  Type("space");
  EXPECT_TRUE(Shows(p, kSecond, kTicksSeconds));
}

TEST_F(Freshness, LockedItBarelyWakes) {
  // With its tick running it wakes at least ten times a second; locked, nothing it shows can
  // change. Counted over three seconds, with room for a stray event.
  Type("space");
  ASSERT_TRUE(WaitFor([&] { return Text("LabelLock") == "LOCKED (space to unlock)"; }));
  SleepMs(500);
  const long before = WakeUps(program->Pid());
  SleepMs(3000);
  EXPECT_LT(WakeUps(program->Pid()) - before, 5) << "locked";
}

TEST_F(Freshness, StillOverAStillScreenItBarelyWakes) {
  // Ticking, it wakes at least ten times a second; at rest, once a safety look (the server's
  // answer, which the server itself holds back until it is due). A look woken by the program's
  // own clock would cost two: six in three seconds.
  SleepMs(kRestingMs);
  const long before = WakeUps(program->Pid());
  SleepMs(3000);
  EXPECT_LE(WakeUps(program->Pid()) - before, 5) << "still";
}

TEST_F(Freshness, ItHoldsNoMoreThanTwoConnectionsToTheServer) {
  // The windows' connection and one beside it for the server's reports and the request parked
  // for the next tick: counted by the server, awake, at rest and locked.
  const pid_t pid = program->Pid();
  const auto clients = [&] { return XClientsOfProcess(x->Dpy(), pid); };
  x->MovePointer(kSpot.x + 5, kSpot.y + 5);
  Paint(kSecond);
  ASSERT_TRUE(Shows({kSpot.x + 5, kSpot.y + 5}, kSecond, kTicksSeconds));
  const int awake = clients();
  ASSERT_GE(awake, 1) << "the server knows no client of the program's";
  EXPECT_LE(awake, 2) << "awake";
  SleepMs(kRestingMs);
  EXPECT_LE(clients(), 2) << "at rest";
  Type("space");
  ASSERT_TRUE(WaitFor([&] { return Text("LabelLock") == "LOCKED (space to unlock)"; }));
  EXPECT_LE(clients(), 2) << "locked";
}

TEST_F(Freshness, ItRestsWhereTheScreensChangesAreReported) {
  // On the bare server, and under each compositing manager here, whose painting of the
  // program's own repaints it sees reported: still, it rests; what is drawn or warped then
  // still shows in time.
  // Each change wakes it: a rest traced after it is a rest that came after it.
  Paint(kSecond);
  ASSERT_TRUE(Shows(kSpot, kSecond, kTicksSeconds));
  ASSERT_TRUE(RestsAfter(RestTrace().size(), kRestingMs / 1000.0 + kSafetySeconds))
      << "it never rested";
  ASSERT_EQ(RestTrace().back(), "rest");
  Paint(kFirst);
  EXPECT_TRUE(Shows(kSpot, kFirst, kTicksSeconds)) << "a change drawn while it rested";
  ASSERT_TRUE(RestsAfter(RestTrace().size(), kRestingMs / 1000.0 + kSafetySeconds))
      << "it never rested again";
  ASSERT_EQ(RestTrace().back(), "rest");
  const Point p{kSpot.x + 25, kSpot.y + 35};
  Warp(p);
  EXPECT_TRUE(Shows(p, kFirst, kSafetySeconds)) << "a warp while it rested";
  x->MovePointer(kSpot.x, kSpot.y);
}

TEST_F(Freshness, ACompositingManagerThatStartsOrEndsIsFollowed) {
  if (compositor) {
    // The suite's ends while the program runs: it rests again, and a change still shows.
    compositor->Stop();
    compositor.reset();
    ASSERT_TRUE(CompositorOwns(x->Dpy(), false));
    SleepMs(kRestingMs);
    Paint(kSecond);
    EXPECT_TRUE(Shows(kSpot, kSecond, kTicksSeconds)) << "after the compositor left";
    Paint(kFirst);
    ASSERT_TRUE(Shows(kSpot, kFirst, kTicksSeconds));
    SleepMs(kRestingMs);
  }
  // One starts under the running program.
  try {
    compositor = std::make_unique<ChildProcess>(CompositorCommand());
  } catch (const std::exception &e) {
    GTEST_SKIP() << CompositorCommand().front() << " cannot run here: " << e.what();
  }
  ASSERT_TRUE(CompositorOwns(x->Dpy(), true))
      << "the compositing manager took no compositing manager's selection";
  // Until the program sees its painting reported, it keeps its grid; a still one proves it by
  // windows of its own that it copies onto themselves.
  Paint(kSecond);
  ASSERT_TRUE(Shows(kSpot, kSecond, kTicksSeconds)) << "a change under a compositor";
  EXPECT_LE(XClientsOfProcess(x->Dpy(), program->Pid()), 2) << "under a compositor come later";
  EXPECT_TRUE(RestsAfter(RestTrace().size(), kRestingMs / 1000.0 + kSafetySeconds))
      << "never rested under it";
  const Point p{kSpot.x + 40, kSpot.y - 30};
  Warp(p);
  EXPECT_TRUE(Shows(p, kSecond, kSafetySeconds)) << "a warp under a compositor";
  SleepMs(kRestingMs);
  Paint(kFirst);
  EXPECT_TRUE(Shows(p, kFirst, kTicksSeconds)) << "a change under a still pointer";
  compositor->Stop();
  compositor.reset();
  ASSERT_TRUE(CompositorOwns(x->Dpy(), false));
  // Without it again, the program rests again and a change still shows.
  SleepMs(kRestingMs);
  Paint(kSecond);
  EXPECT_TRUE(Shows(p, kSecond, kTicksSeconds)) << "after the compositor left";
}

} // namespace
