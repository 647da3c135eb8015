// End to end on a Wayland desktop: the native program runs through Xwayland under mutter, where
// the X root cannot be read, and samples the screen through the desktop portal's screen cast.
// Each desktop is a private headless session (wayland_session.h) showing the test pattern from
// a native Wayland client; the test moves the pointer, clicks and types through mutter's
// remote-desktop session, reads the screen from its own screen-cast stream, and reads the
// program's window and the clipboard from Xwayland as the X11 suite does.
#include <gtest/gtest.h> // before Xlib, whose macros (None, Bool) break it

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cast_sessions.h"
#include "display_config.h"
#include "program_lines.h"
#include "remote_desktop.h"
#include "rootful_xwayland.h"
#include "screen_grabber.h"
#include "share_dialog.h"
#include "tests/support/file_text.h"
#include "tests/support/process.h"
#include "tests/support/program_under_test.h"
#include "tests/support/test_pattern.h"
#include "tests/support/wake_ups.h"
#include "tests/support/x_message.h"
#include "tests/support/x_property.h"
#include "tests/support/x_session.h"
#include "wayland_session.h"

using test_support::ReadAll;

namespace {

test_support::SpawnOptions LogTo(const std::string &file) {
  test_support::SpawnOptions options;
  options.outputFile = file;
  return options;
}

constexpr const char *kTitle = "mSwatchet v1.04";
// Whole lines as the program writes them.
const std::string kAsking = std::string(program_lines::kPrefix) + program_lines::kAsking;
const std::string kRefused = std::string(program_lines::kPrefix) + program_lines::kRefused;
const std::string kEnded = std::string(program_lines::kPrefix) + program_lines::kEnded;
const std::string kNoPortal = std::string(program_lines::kPrefix) + program_lines::kNoPortal;
const std::string kCastFailed = std::string(program_lines::kPrefix) + program_lines::kCastFailed;
const std::vector<std::string> kHexLabels = {"Label1x1", "Label5x5", "Label20x20"};

// As the program writes a colour: "#RRGGBB".
std::string Hex(Rgb c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF);
  return text;
}

int CountLines(const std::string &text, const std::string &line) {
  int n = 0;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    n += l == line;
  return n;
}

// The lines that say the samples stay white: a refusal's, a failure's, an end's.
std::vector<std::string> WhiteLines(const std::string &text) {
  const std::string end = "; samples stay white";
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (l.size() >= end.size() && l.compare(l.size() - end.size(), end.size(), end) == 0)
      lines.push_back(l);
  return lines;
}

const std::vector<Rgb> &ThePattern() {
  static const std::vector<Rgb> p = Pattern(WaylandSession::kWidth, WaylandSession::kHeight);
  return p;
}

std::string PatternClient() {
  const char *exe = std::getenv("MSW_WL_PATTERN");
  if (!exe || !*exe)
    throw std::runtime_error("MSW_WL_PATTERN names no msw_wl_pattern");
  return exe;
}

// One desktop as the tests see it: the session, the pattern filling its monitor, the test's
// hands (remote-desktop input) and eyes (a screen-cast stream without the cursor). At `scale`
// 2 the monitor has twice the pixels each way and the desktop lays it out at scale 2; the
// pattern is drawn in the monitor's pixels, so its squares lie at the same pixels as at scale 1.
class Desktop {
public:
  explicit Desktop(const std::string &home, bool portal = true, int scale = 1)
      : picture(Pattern(WaylandSession::kWidth * scale, WaylandSession::kHeight * scale)),
        session(home, portal, WaylandSession::kWidth * scale, WaylandSession::kHeight * scale,
                scale),
        pattern({PatternClient(), "--scale", std::to_string(scale)},
                LogTo(session.LogDir() + "/msw_wl_pattern.log")),
        input(session.BusAddress(), WaylandSession::kMonitor), screen(input.NodeId()) {
    const auto shown = [this] {
      const Frame f = screen.Fresh();
      for (const Point p : {kTraced, kOneRed, kDisagree, kFrozen, Point{5, 700}})
        if (f.pixels.size() != picture.size() || f.At(p.x, p.y) != picture[p.y * f.width + p.x])
          return false;
      return true;
    };
    if (!WaitFor(shown, 20))
      throw std::runtime_error("the test pattern did not show on the Wayland monitor");
  }

  const std::vector<Rgb> picture; // the pattern, in the monitor's pixels
  WaylandSession session;
  ChildProcess pattern;
  RemoteDesktop input;
  ScreenGrabber screen;
};

// Answers the dialog; when that fails, says how far it got with the daemons' last words, and
// keeps the screen as it was beside the logs (MSW_KEEP_TEMP=1 keeps them).
bool Answer(Desktop &d, bool share) {
  std::string failure;
  if (AnswerShareDialog(d.input, d.screen, share, failure))
    return true;
  SaveFrame(d.screen.Fresh(), d.session.LogDir() + "/unanswered-dialog.ppm");
  ADD_FAILURE() << "the share dialog: " << failure << d.session.Logs();
  return false;
}

// The native program on a desktop, with its output kept.
struct Program {
  Program(const std::string &home, const std::string &name)
      : log(home + "/" + name + ".log"),
        under(MakeLinuxProgram(std::getenv("MSW_LINUX_EXE"), log)) {
    under->Start();
  }
  std::string Output() const { return ReadAll(log); }
  WindowState Read() {
    const auto w = under->ReadWindow();
    if (!w)
      throw std::runtime_error("cannot read the program's window");
    return *w;
  }

  std::string log;
  std::unique_ptr<ProgramUnderTest> under;
};

// Where a new window goes is the window manager's choice (mutter 43 puts it top left, 48 in
// the middle): asked as a pager asks, it goes top left, clear of the squares sampled.
void MoveToTheTopLeft(XSession &x, Program &program) {
  const Window w = x.FindTopLevel(kTitle);
  if (!w)
    return; // the tests say so
  constexpr long kNorthWest = 1, kX = 1 << 8, kY = 1 << 9, kFromPager = 2 << 12;
  test_support::SendClientMessage(x.Dpy(), w, "_NET_MOVERESIZE_WINDOW",
                                  {kNorthWest | kX | kY | kFromPager, 0, 0}, true);
  WaitFor([&] {
    const WindowState s = program.Read();
    return s.clientX + s.clientWidth < 300 && s.clientY + s.clientHeight < 300;
  });
}

// Moves the pointer and waits for the program to show that position; then one more tick, so
// every text belongs to it.
WindowState PointAt(Desktop &d, Program &program, Point p, double seconds = 10) {
  d.input.MovePointer(p.x, p.y);
  WindowState w;
  const bool shown =
      WaitFor([&] { return (w = program.Read()).texts["Label_Coor"] == Coordinates(p); }, seconds);
  EXPECT_TRUE(shown) << "the coordinates read " << w.texts["Label_Coor"];
  SleepMs(250);
  return program.Read();
}

void ExpectWhiteState(const WindowState &w) {
  EXPECT_EQ(w.texts.at("Label_Coor"), "x=0, y=0");
  for (const std::string &label : kHexLabels)
    EXPECT_EQ(w.texts.at(label), "#FFFFFF") << label;
}

bool SkipWithoutProgram() {
  const char *exe = std::getenv("MSW_LINUX_EXE");
  return !exe || !std::filesystem::exists(exe);
}

// The CLIPBOARD's text as UTF8_STRING, asked of its owner by the test's own X client.
std::string Clipboard(Display *dpy) {
  const Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
  const Atom clipboard = XInternAtom(dpy, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
  const Atom into = XInternAtom(dpy, "MSW_TEST_CLIPBOARD", False);
  XConvertSelection(dpy, clipboard, utf8, into, w, CurrentTime);
  XFlush(dpy);
  std::string text;
  XEvent e{};
  const bool answered =
      WaitFor([&] { return XCheckTypedWindowEvent(dpy, w, SelectionNotify, &e); }, 3);
  if (answered && e.xselection.property != None)
    text = test_support::PropertyBytes(dpy, w, into);

  XDestroyWindow(dpy, w);
  return text;
}

// --- The harness on its own -----------------------------------------------------------------

TEST(WaylandHarness, PatternFillsTheMonitorPixelForPixel) {
  TempDir home("msw-wl-home");
  Desktop d(home.Path());
  const Frame f = d.screen.Fresh();
  ASSERT_EQ(f.width, WaylandSession::kWidth);
  ASSERT_EQ(f.height, WaylandSession::kHeight);
  long wrong = 0;
  for (std::size_t i = 0; i < f.pixels.size(); ++i)
    wrong += f.pixels[i] != ThePattern()[i];
  EXPECT_EQ(wrong, 0) << "pixels that differ from the pattern";
  // The X display is the one this mutter made: the pattern's client is Wayland-native, so
  // Xwayland's root shows no window of it, and its size is the monitor's.
  XSession x;
  EXPECT_EQ(x.Width(), WaylandSession::kWidth);
  EXPECT_EQ(x.Height(), WaylandSession::kHeight);
  EXPECT_EQ(std::getenv("DISPLAY"), d.session.XDisplay());
}

// --- Consent --------------------------------------------------------------------------------

TEST(WaylandConsent, FirstStartAsksOnceThenTheTokenRestoresWithoutADialog) {
  if (SkipWithoutProgram())
    GTEST_SKIP() << "MSW_LINUX_EXE names no program";
  TempDir home("msw-wl-home");
  const std::string token = home.Path() / ".local/state/mSwatchet/screencast-token";
  // A token this desktop never gave (another machine's, a reinstalled desktop's): the portal
  // shows its dialog all the same, and the user must be told why it is there.
  std::filesystem::create_directories(std::filesystem::path(token).parent_path());
  std::ofstream(token) << "5e1f0c2a-6d3b-4c8e-9a7f-0b1c2d3e4f50\n";
  {
    Desktop d(home.Path());
    Program program(home.Path(), "first");
    ASSERT_TRUE(WaitFor([&] { return CountLines(program.Output(), kAsking) == 1; }, 30))
        << program.Output();
    // Nothing is shared while the dialog waits: once the first ticks have run, white.
    std::string coordinates;
    ASSERT_TRUE(WaitFor(
        [&] { return (coordinates = program.Read().texts["Label_Coor"]) == "x=0, y=0"; }, 5))
        << "the coordinates read " << coordinates;
    d.input.MovePointer(kTraced.x, kTraced.y);
    SleepMs(300);
    ExpectWhiteState(program.Read());
    ASSERT_TRUE(Answer(d, true)) << "no dialog to answer";
    const WindowState w = PointAt(d, program, kTraced, 20);
    EXPECT_EQ(w.texts.at("Label1x1"), "#C86432");
    ASSERT_TRUE(WaitFor([&] { return !ReadAll(token).empty(); }, 5))
        << "no token kept in " << token;
  }
  // A new session on the same home: the token restores the choice.
  Desktop d(home.Path());
  Program program(home.Path(), "second");
  const WindowState w = PointAt(d, program, kOneRed, 20);
  EXPECT_EQ(w.texts.at("Label5x5"), "#0A0000");
  // No line count here: with a token the asking line waits for a slow answer, and how slow
  // the portal is on a loaded machine is no property of the program.
  EXPECT_FALSE(FindShareDialog(d.screen.Fresh())) << "a dialog came despite the token";
}

TEST(WaylandConsent, WithoutAShareTheSamplesStayWhiteAndNothingStaysShared) {
  if (SkipWithoutProgram())
    GTEST_SKIP() << "MSW_LINUX_EXE names no program";
  enum class Dialog { Absent, Refuse, Share }; // not "None": an Xlib macro
  const struct {
    const char *what;
    bool portal;
    Dialog dialog;
    const char *end;                 // once shared, this daemon of the session ends, as in a crash
    std::vector<std::string> lines;  // the one line said starts with one of these
    const char *token = nullptr;     // the token file before the start
    bool tokenFolderIsAFile = false; // so the token cannot be kept
  } cases[] = {
      // A token the portal would reject (it wants a UUID) is as none: asked again.
      {"refused", true, Dialog::Refuse, nullptr, {kRefused}, "not-a-portal-token"},
      // The portal's back end owns the compositor's screen-cast session: when it goes, mutter
      // ends that session ("D-Bus client with active sessions vanished") and removes the
      // stream's PipeWire node. The portal sends the program no Closed signal then: the
      // program learns it from its stream, and must close the portal's session itself.
      {"cast-ended", true, Dialog::Share, "xdg-desktop-portal-gnome", {kEnded}},
      // mutter closes its casts when PipeWire goes, and the portal says Closed; the program's
      // own PipeWire connection fails at the same time. Whichever it hears first is said.
      // Its token cannot be kept either, which is said on its own line.
      {"pipewire-gone", true, Dialog::Share, "pipewire", {kEnded, kCastFailed}, nullptr, true},
      {"no-portal", false, Dialog::Absent, nullptr, {kNoPortal}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    TempDir home("msw-wl-home");
    const std::string token = home.Path() / ".local/state/mSwatchet/screencast-token";
    std::filesystem::create_directories(std::filesystem::path(token).parent_path().parent_path());
    if (c.tokenFolderIsAFile)
      std::ofstream(std::filesystem::path(token).parent_path()) << "in the way\n";
    if (c.token) {
      std::filesystem::create_directories(std::filesystem::path(token).parent_path());
      std::ofstream(token) << c.token << "\n";
    }
    Desktop d(home.Path(), c.portal);
    BusConnection bus(d.session.BusAddress());
    // The test's own casts (its eyes) are open already: the program's are the ones it adds.
    const std::set<std::string> before = OpenCastSessions(bus);
    Program program(home.Path(), c.what);
    if (c.dialog != Dialog::Absent) {
      ASSERT_TRUE(Answer(d, c.dialog == Dialog::Share)) << "no dialog to answer";
      EXPECT_EQ(CountLines(program.Output(), kAsking), 1) << program.Output();
    }
    if (c.end) {
      EXPECT_EQ(PointAt(d, program, kTraced, 20).texts.at("Label1x1"), "#C86432");
      const std::string notKept =
          "mSwatchet: cannot keep the screen-sharing permission: " + token + ": Not a directory";
      EXPECT_EQ(CountLines(program.Output(), notKept), c.tokenFolderIsAFile ? 1 : 0)
          << program.Output();
      // Seen while it is shared, so that its going below is no blindness of the test's.
      const std::set<std::string> shared = NewSince(before, OpenCastSessions(bus));
      EXPECT_TRUE(std::any_of(shared.begin(), shared.end(), [](const std::string &p) {
        return p.find("Mutter") != p.npos;
      })) << "mutter shows no cast of the program's";
      EXPECT_TRUE(std::any_of(shared.begin(), shared.end(), [](const std::string &p) {
        return p.find("portal") != p.npos;
      })) << "the portal shows no session of the program's";
      ASSERT_TRUE(d.session.End(c.end));
    }
    EXPECT_TRUE(WaitFor([&] { return !WhiteLines(program.Output()).empty(); }, 20))
        << program.Output();
    std::set<std::string> left;
    EXPECT_TRUE(
        WaitFor([&] { return (left = NewSince(before, OpenCastSessions(bus))).empty(); }, 20))
        << "still open: " << *left.begin();
    // With PipeWire gone, mutter has ended the test's own input session too.
    if (!c.end || std::string(c.end) != "pipewire")
      d.input.MovePointer(kDisagree.x, kDisagree.y);
    SleepMs(600); // several ticks
    ASSERT_TRUE(program.under->Running());
    const std::vector<std::string> said = WhiteLines(program.Output());
    ASSERT_EQ(said.size(), 1u) << program.Output();
    EXPECT_TRUE(std::any_of(c.lines.begin(), c.lines.end(), [&](const std::string &l) {
      return said[0].rfind(l, 0) == 0;
    })) << said[0];
    const WindowState w = program.Read();
    if (c.dialog == Dialog::Share) {
      for (const std::string &label : kHexLabels)
        EXPECT_EQ(w.texts.at(label), "#FFFFFF") << label;
    } else {
      ExpectWhiteState(w);
      EXPECT_EQ(ReadAll(token), c.token ? std::string(c.token) + "\n" : "") << "a token kept";
    }
  }
}

// --- Choosing the screen cast ---------------------------------------------------------------

TEST(WaylandChoice, AnXwaylandWhoseRootReadsBlackStillGetsTheCast) {
  if (SkipWithoutProgram())
    GTEST_SKIP() << "MSW_LINUX_EXE names no program";
  TempDir home("msw-wl-home");
  Desktop d(home.Path());
  const RootfulXwayland rootful(d.session.LogDir() + "/rootful-xwayland.log");
  {
    // The double answers root reads, with black, where a rootless Xwayland fails them.
    const std::unique_ptr<Display, int (*)(Display *)> dpy(XOpenDisplay(rootful.Display().c_str()),
                                                           XCloseDisplay);
    ASSERT_TRUE(dpy) << "cannot open " << rootful.Display();
    const auto destroy = [](XImage *image) { XDestroyImage(image); };
    const std::unique_ptr<XImage, decltype(destroy)> pixel(
        XGetImage(dpy.get(), DefaultRootWindow(dpy.get()), 10, 10, 1, 1, AllPlanes, ZPixmap),
        destroy);
    ASSERT_TRUE(pixel) << "the root of " << rootful.Display() << " cannot be read";
    EXPECT_EQ(XGetPixel(pixel.get(), 0, 0) & 0xFFFFFF, 0u);
  }
  setenv("DISPLAY", rootful.Display().c_str(), 1);
  std::unique_ptr<Program> program;
  try {
    program = std::make_unique<Program>(home.Path(), "rootful");
  } catch (...) {
    d.session.UseInThisProcess();
    throw;
  }
  d.session.UseInThisProcess();
  // Only the screen cast asks: sampling the root would show black without a word.
  EXPECT_TRUE(WaitFor([&] { return CountLines(program->Output(), kAsking) == 1; }, 30))
      << program->Output();
}

// --- A scaled monitor ------------------------------------------------------------------------

// At scale 2 the cast's pictures and its pointer positions are in the monitor's pixels, twice the
// desktop's logical units: the program shows the pointer's pixel in the picture (the only
// monitor lies at 0, 0) and samples the picture there. The test's hands and eyes use the same
// pixels, so the points are the ones sampled at scale 1, where the desktop's pointer is at half.
TEST(WaylandScale, ShownCoordinatesAndSamplesAreTheMonitorsPixelsAtScale2) {
  if (SkipWithoutProgram())
    GTEST_SKIP() << "MSW_LINUX_EXE names no program";
  TempDir home("msw-wl-home");
  Desktop d(home.Path(), true, 2);
  const Frame f = d.screen.Fresh();
  ASSERT_EQ(f.width, 2 * WaylandSession::kWidth);
  ASSERT_EQ(f.height, 2 * WaylandSession::kHeight);
  XSession x; // Xwayland's screen is the logical desktop
  ASSERT_EQ(x.Width(), WaylandSession::kWidth);
  ASSERT_EQ(x.Height(), WaylandSession::kHeight);
  Program program(home.Path(), "scaled");
  ASSERT_TRUE(Answer(d, true)) << "no dialog to answer";
  MoveToTheTopLeft(x, program);
  const struct {
    Point at;
    const char *hex5, *hex20;
  } cases[] = {
      {kTraced, "#820402", "#7F0000"},
      {kOneRed, "#0A0000", "#000000"},
      {kFrozen, "#0A141E", "#0A141E"},
      // Near the monitor's far corner, beyond 1024 x 768: grey (60) on the monitor, white off
      // it; 4 x 4 of the 5 x 5 square and 12 x 12 of the 21 x 21 one are on it.
      {{2046, 1534}, "#828282", "#BFBFBF"}, // (16 * 60 + 9 * 255) / 25, (144 * 60 + 297 * 255) /
                                            // 441
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(Coordinates(c.at));
    const WindowState w = PointAt(d, program, c.at, 20);
    EXPECT_EQ(w.texts.at("Label1x1"), Hex(d.picture[c.at.y * f.width + c.at.x]));
    EXPECT_EQ(w.texts.at("Label5x5"), c.hex5);
    EXPECT_EQ(w.texts.at("Label20x20"), c.hex20);
  }
}

// --- A stream without pictures -------------------------------------------------------------

// Without WirePlumber the cast's stream is unlinked and its buffers go: no picture, so no
// position either. The window shows the last position with its own samples or the unknown
// state, never a live position in white; a gap that lasts is said once, and once WirePlumber
// is back the samples follow the pointer again.
TEST(WaylandGap, WithoutWirePlumberNoPositionIsShownWithoutItsPicture) {
  if (SkipWithoutProgram())
    GTEST_SKIP() << "MSW_LINUX_EXE names no program";
  TempDir home("msw-wl-home");
  Desktop d(home.Path());
  Program program(home.Path(), "wireplumber-gone");
  ASSERT_TRUE(Answer(d, true)) << "no dialog to answer";
  const std::string traced = Coordinates(kTraced), tracedHex = "#C86432";
  ASSERT_EQ(PointAt(d, program, kTraced, 20).texts.at("Label1x1"), tracedHex);

  ASSERT_TRUE(d.session.End("wireplumber"));
  // The labels are read one by one, so a read may straddle two ticks: a state counts when two
  // reads in a row show it.
  int unknown = 0;
  std::vector<std::string> wrong;
  std::string last;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(3500);
  bool moved = false;
  while (std::chrono::steady_clock::now() < until) {
    if (!moved && std::chrono::steady_clock::now() > until - std::chrono::milliseconds(2500)) {
      d.input.MovePointer(kOneRed.x, kOneRed.y); // a move that no picture can show
      moved = true;
    }
    const WindowState w = program.Read();
    const std::string &at = w.texts.at("Label_Coor"), &hex = w.texts.at("Label1x1");
    const std::string state = at + " " + hex;
    if (at == "x=0, y=0" && hex == "#FFFFFF")
      ++unknown;
    else if ((at != traced || hex != tracedHex) && state == last)
      wrong.push_back(state);
    last = state;
  }
  EXPECT_TRUE(wrong.empty()) << wrong.size()
                             << " reads showed a position without its samples, first " << wrong[0];
  EXPECT_GT(unknown, 0) << "the gap never showed";
  EXPECT_EQ(
      CountLines(program.Output(), std::string(program_lines::kPrefix) + program_lines::kNoPicture),
      1)
      << program.Output();

  d.session.StartWirePlumber();
  EXPECT_EQ(PointAt(d, program, kOneRed, 20).texts.at("Label5x5"), "#0A0000");
  EXPECT_TRUE(WhiteLines(program.Output()).empty()) << program.Output();
}

// --- A display change -----------------------------------------------------------------------

// mutter ends every cast when the monitors change. A cast that ends with a change is taken up
// again with the kept token, without a dialog, and samples the new layout: here the monitor's
// scale, 2 to 1 and back (the one change a single headless virtual monitor can make). The
// test's own hands and eyes end with the change too, and are made anew.
TEST(WaylandDisplayChange, AScaleChangeIsTakenUpAgainWithoutADialog) {
  if (SkipWithoutProgram())
    GTEST_SKIP() << "MSW_LINUX_EXE names no program";
  TempDir home("msw-wl-home");
  Desktop d(home.Path(), true, 2);
  Program program(home.Path(), "display-change");
  ASSERT_TRUE(Answer(d, true)) << "no dialog to answer";
  EXPECT_EQ(PointAt(d, program, kTraced, 20).texts.at("Label1x1"),
            Hex(d.picture[kTraced.y * 2 * WaylandSession::kWidth + kTraced.x]));
  BusConnection bus(d.session.BusAddress());
  const struct {
    double scale;
    Point at; // in the monitor's pixels, which the cast's pictures and pointer use
  } changes[] = {{1, {1500, 1100}}, {2, {700, 300}}};
  const auto portalSessions = [&] {
    std::set<std::string> mine;
    for (const std::string &path : OpenCastSessions(bus))
      if (path.find("portal") != path.npos)
        mine.insert(path);
    return mine;
  };
  for (const auto &c : changes) {
    SCOPED_TRACE("scale " + std::to_string(c.scale));
    const std::set<std::string> before = portalSessions();
    ASSERT_EQ(before.size(), 1u);
    ApplyScale(bus, WaylandSession::kMonitor, c.scale);
    RemoteDesktop input(d.session.BusAddress(), WaylandSession::kMonitor);
    ScreenGrabber screen(input.NodeId());
    input.MovePointer(c.at.x, c.at.y);
    WindowState w;
    EXPECT_TRUE(
        WaitFor([&] { return (w = program.Read()).texts["Label_Coor"] == Coordinates(c.at); }, 20))
        << "the coordinates read " << w.texts["Label_Coor"] << "\n"
        << program.Output();
    SleepMs(250);
    const Frame f = screen.Fresh();
    ASSERT_GT(f.width, c.at.x);
    EXPECT_EQ(program.Read().texts.at("Label1x1"), Hex(f.At(c.at.x, c.at.y)));
    EXPECT_FALSE(FindShareDialog(f)) << "a dialog came despite the token";
    // mutter 43 ends the cast: the one in its place is the program's new one, the old one
    // closed. A mutter that keeps its casts through a new layout keeps the old one.
    const std::set<std::string> after = portalSessions();
    EXPECT_EQ(after.size(), 1u);
    if (after == before)
      std::printf("note: scale %g kept the cast (%s)\n", c.scale, before.begin()->c_str());
  }
  EXPECT_EQ(CountLines(program.Output(), kAsking), 1) << program.Output();
  EXPECT_TRUE(WhiteLines(program.Output()).empty()) << program.Output();
}

// --- Sampling, once the screen is shared ----------------------------------------------------

class WaylandEndToEnd : public testing::Test {
public:
  static void SetUpTestSuite() {
    if (SkipWithoutProgram())
      return;
    home = std::make_unique<TempDir>("msw-wl-home");
    desktop = std::make_unique<Desktop>(home->Path());
    program = std::make_unique<Program>(home->Path(), "program");
    x = std::make_unique<XSession>();
    shared = Answer(*desktop, true);
    MoveToTheTopLeft(*x, *program);
  }

  static void TearDownTestSuite() {
    x.reset();
    program.reset(); // before the desktop it shows on
    desktop.reset();
    home.reset();
  }

protected:
  void SetUp() override {
    if (!program)
      GTEST_SKIP() << "MSW_LINUX_EXE names no program";
    ASSERT_TRUE(shared) << "the screen-share dialog could not be answered";
    ASSERT_TRUE(program->under->Running()) << "the program ended";
    Focus();
    if (program->Read().texts["LabelLock"] != "(Space to lock values)")
      desktop->input.Type("space");
    ASSERT_TRUE(WaitFor([&] { return Read().texts["LabelLock"] == "(Space to lock values)"; }));
  }

  WindowState Read() { return window = program->Read(); }
  void PointAt(Point p) { window = ::PointAt(*desktop, *program, p); }
  Point OnScreen(int clientX, int clientY) const {
    return {window.clientX + clientX, window.clientY + clientY};
  }

  // Keys go to the focused window. Asked as a taskbar asks (_NET_ACTIVE_WINDOW), mutter
  // focuses and raises the program without the pointer moving; that also takes the
  // fullscreen pattern out of the top layer, which holds it only while it has the focus.
  void Focus() {
    const Window w = x->FindTopLevel(kTitle);
    ASSERT_NE(w, 0u);
    Display *dpy = x->Dpy();
    const auto focused = [&] {
      Window f = 0;
      int revert = 0;
      XGetInputFocus(dpy, &f, &revert);
      return f == w;
    };
    if (focused())
      return;
    // Source 2, a pager: honoured without focus-stealing checks.
    test_support::SendClientMessage(dpy, w, "_NET_ACTIVE_WINDOW", {2, CurrentTime}, true);
    ASSERT_TRUE(WaitFor(focused, 5)) << "the program did not get the focus";
  }

  Rgb ScreenPixel(Point p) { return desktop->screen.Fresh().At(p.x, p.y); }

  static std::unique_ptr<TempDir> home;
  static std::unique_ptr<Desktop> desktop;
  static std::unique_ptr<Program> program;
  static std::unique_ptr<XSession> x;
  static bool shared;
  WindowState window;
};

std::unique_ptr<TempDir> WaylandEndToEnd::home;
std::unique_ptr<Desktop> WaylandEndToEnd::desktop;
std::unique_ptr<Program> WaylandEndToEnd::program;
std::unique_ptr<XSession> WaylandEndToEnd::x;
bool WaylandEndToEnd::shared = false;

TEST_F(WaylandEndToEnd, WindowClearOfThePattern) {
  Read();
  EXPECT_EQ(window.caption, kTitle);
  EXPECT_EQ(window.clientWidth, 184);
  EXPECT_EQ(window.clientHeight, 122);
  EXPECT_LT(window.clientX + window.clientWidth, kTraced.x - 10);
  EXPECT_LT(window.clientY + window.clientHeight, kOneRed.y - 10);
  // The window is on top of the pattern where the program says it is: its form face shows.
  EXPECT_NE(ScreenPixel(OnScreen(3, 3)), ThePattern()[0]);
}

TEST_F(WaylandEndToEnd, SamplesThePatternUnderThePointer) {
  const struct {
    Point at;
    const char *hex1, *hex5, *hex20;
  } cases[] = {
      // See tests/e2e/e2e_test.cpp for how each average comes about.
      {kTraced, "#C86432", "#820402", "#7F0000"},
      {kOneRed, "#000000", "#0A0000", "#000000"},
      {kDisagree, "#656400", "#656400", "#656400"},
      {kFrozen, "#0A141E", "#0A141E", "#0A141E"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(Coordinates(c.at));
    PointAt(c.at);
    EXPECT_EQ(window.texts["Label1x1"], c.hex1);
    EXPECT_EQ(window.texts["Label5x5"], c.hex5);
    EXPECT_EQ(window.texts["Label20x20"], c.hex20);
  }
  EXPECT_EQ(window.texts["Label1x1_HSL"], "L:20");
}

TEST_F(WaylandEndToEnd, PanelsShowTheSamplesOnScreen) {
  PointAt(kTraced);
  const struct {
    int left;
    Rgb fill;
  } panels[] = {{8, MakeRgb(200, 100, 50)}, {64, MakeRgb(130, 4, 2)}, {120, MakeRgb(127, 0, 0)}};
  for (const auto &p : panels)
    EXPECT_TRUE(WaitFor([&] { return ScreenPixel(OnScreen(p.left + 4, 25 + 4)) == p.fill; }, 3))
        << "panel at " << p.left << " shows " << std::hex << ScreenPixel(OnScreen(p.left + 4, 29));
}

TEST_F(WaylandEndToEnd, EdgesOfTheScreenAverageOffScreenPixelsAsWhite) {
  // Grey (60) on screen, white off it. Corners: 3 x 3 of the 5 x 5 square and 11 x 11 of the
  // 21 x 21 one are on screen; an edge's middle: 3 x 5 and 11 x 21.
  const struct {
    Point at;
    const char *hex5, *hex20;
  } cases[] = {
      {{1023, 767}, "#B8B8B8", "#C9C9C9"}, // (9 * 60 + 16 * 255) / 25, (121 * 60 + 320 * 255) / 441
      {{1023, 0}, "#B8B8B8", "#C9C9C9"},
      {{0, 767}, "#B8B8B8", "#C9C9C9"},
      {{1023, 384}, "#8A8A8A", "#989898"}, // (15 * 60 + 10 * 255) / 25, (231 * 60 + 210 * 255) /
                                           // 441
      {{512, 767}, "#8A8A8A", "#989898"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(Coordinates(c.at));
    PointAt(c.at);
    EXPECT_EQ(window.texts["Label1x1"], "#3C3C3C");
    EXPECT_EQ(window.texts["Label5x5"], c.hex5);
    EXPECT_EQ(window.texts["Label20x20"], c.hex20);
  }
}

TEST_F(WaylandEndToEnd, LockFreezesAndUnlockRefreshes) {
  PointAt(kFrozen);
  desktop->input.Type("space");
  ASSERT_TRUE(WaitFor([&] { return Read().texts["LabelLock"] == "LOCKED (space to unlock)"; }));
  const WindowState frozen = window;

  desktop->input.MovePointer(kDisagree.x, kDisagree.y);
  SleepMs(600);
  EXPECT_EQ(Read().texts, frozen.texts);

  desktop->input.Type("a"); // not a space: the lock holds
  SleepMs(400);
  EXPECT_EQ(Read().texts, frozen.texts);

  desktop->input.Type("space");
  ASSERT_TRUE(WaitFor([&] { return Read().texts["Label_Coor"] == Coordinates(kDisagree); }));
  EXPECT_EQ(window.texts["LabelLock"], "(Space to lock values)");
  EXPECT_TRUE(WaitFor([&] { return Read().texts["Label20x20"] == "#656400"; }));
}

// --- At rest ---------------------------------------------------------------------------------

// After the last change it showed: past the program's still period (2 s), so that it rests.
constexpr int kRestingMs = 3000;
// "Within two ticks", with room for a loaded machine and the compositor's next frame.
constexpr double kTicksSeconds = 0.6;

// A square of the test's own X window, through Xwayland, over the pattern where no case
// samples; it changes colour without the pointer moving.
class Square {
public:
  static constexpr Point kCentre{400, 500};
  Square(Display *dpy, Rgb colour) : dpy_(dpy) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    window_ =
        XCreateWindow(dpy, DefaultRootWindow(dpy), kCentre.x - 100, kCentre.y - 100, 200, 200, 0,
                      CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    Paint(colour);
    XMapRaised(dpy, window_);
    XSync(dpy, False);
  }
  ~Square() {
    XDestroyWindow(dpy_, window_);
    XSync(dpy_, False);
  }
  Square(const Square &) = delete;
  Square &operator=(const Square &) = delete;

  void Paint(Rgb colour) {
    // Xwayland's pixel is 0xRRGGBB on its TrueColor visual.
    const unsigned long pixel = (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
    XSetWindowBackground(dpy_, window_, pixel);
    XClearWindow(dpy_, window_);
    XSync(dpy_, False);
  }

private:
  Display *dpy_;
  Window window_ = 0;
};

constexpr Rgb kFirst = MakeRgb(0xC0, 0x60, 0x30);
constexpr Rgb kSecond = MakeRgb(0x30, 0x60, 0xC0);

TEST_F(WaylandEndToEnd, AtRestItBarelyWakes) {
  // Ticking, its main thread alone wakes ten times a second, 30 times in the three seconds
  // counted. At rest with the pointer and the screen still, and locked, the compositor sends
  // nothing and nothing in the program has a reason to wake: room is left for a stray event.
  const struct {
    const char *what;
    bool locked;
  } cases[] = {{"still", false}, {"locked", true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    PointAt(kFrozen);
    if (c.locked) {
      desktop->input.Type("space");
      ASSERT_TRUE(WaitFor([&] { return Read().texts["LabelLock"] == "LOCKED (space to unlock)"; }));
    }
    SleepMs(kRestingMs);
    const test_support::WakeUps before = test_support::CountWakeUps(program->under->Pid());
    SleepMs(3000);
    const test_support::WakeUps after = test_support::CountWakeUps(program->under->Pid());
    EXPECT_LT(after.main - before.main, 5) << "the main thread";
    EXPECT_LT(after.all - before.all, 15) << "all its threads";
    std::printf("[ wake-ups ] %s: %ld of the main thread, %ld in all, over 3 s\n", c.what,
                after.main - before.main, after.all - before.all);
  }
}

TEST_F(WaylandEndToEnd, AtRestAChangeUnderAStillPointerShowsWithinTwoTicks) {
  Square square(x->Dpy(), kFirst);
  PointAt(Square::kCentre);
  ASSERT_TRUE(WaitFor([&] { return Read().texts["Label1x1"] == Hex(kFirst); }, 5))
      << "the square does not show: " << window.texts["Label1x1"];
  // Three times, so that a change shown by a tick that had not yet rested cannot pass by luck.
  Rgb now = kFirst;
  for (int round = 0; round < 3; ++round) {
    SleepMs(kRestingMs);
    now = now == kFirst ? kSecond : kFirst;
    square.Paint(now);
    EXPECT_TRUE(WaitFor([&] { return Read().texts["Label1x1"] == Hex(now); }, kTicksSeconds))
        << "round " << round << ": " << window.texts["Label1x1"];
  }
}

TEST_F(WaylandEndToEnd, AtRestAPointerMoveShowsWithinTwoTicks) {
  const struct {
    Point at;
    const char *hex1;
  } places[] = {{kTraced, "#C86432"}, {kDisagree, "#656400"}, {kFrozen, "#0A141E"}};
  PointAt(kOneRed);
  for (const auto &p : places) {
    SCOPED_TRACE(Coordinates(p.at));
    SleepMs(kRestingMs);
    desktop->input.MovePointer(p.at.x, p.at.y);
    EXPECT_TRUE(WaitFor(
        [&] {
          Read();
          return window.texts["Label_Coor"] == Coordinates(p.at) &&
                 window.texts["Label1x1"] == p.hex1;
        },
        kTicksSeconds))
        << window.texts["Label_Coor"] << " " << window.texts["Label1x1"];
  }
}

TEST_F(WaylandEndToEnd, UnlockingAtRestShowsWhatIsThereNow) {
  Square square(x->Dpy(), kFirst);
  PointAt(Square::kCentre);
  ASSERT_TRUE(WaitFor([&] { return Read().texts["Label1x1"] == Hex(kFirst); }, 5));
  desktop->input.Type("space");
  ASSERT_TRUE(WaitFor([&] { return Read().texts["LabelLock"] == "LOCKED (space to unlock)"; }));
  SleepMs(kRestingMs);
  const Point moved{Square::kCentre.x + 10, Square::kCentre.y + 10};
  square.Paint(kSecond);
  desktop->input.MovePointer(moved.x, moved.y);
  SleepMs(500);
  EXPECT_EQ(Read().texts["Label1x1"], Hex(kFirst)) << "locked values stay";
  EXPECT_EQ(window.texts["Label_Coor"], Coordinates(Square::kCentre));
  desktop->input.Type("space");
  EXPECT_TRUE(WaitFor(
      [&] {
        Read();
        return window.texts["Label_Coor"] == Coordinates(moved) &&
               window.texts["Label1x1"] == Hex(kSecond);
      },
      kTicksSeconds))
      << window.texts["Label_Coor"] << " " << window.texts["Label1x1"];
}

TEST_F(WaylandEndToEnd, ClickingAPanelCopiesItsHexText) {
  // Locked, the pointer can travel to the panels without changing what they show.
  PointAt(kTraced);
  desktop->input.Type("space");
  ASSERT_TRUE(WaitFor([&] { return Read().texts["LabelLock"] == "LOCKED (space to unlock)"; }));
  const struct {
    int left;
    const char *hex;
  } panels[] = {{8, "#C86432"}, {64, "#820402"}, {120, "#7F0000"}};
  for (const auto &p : panels) {
    const Point at = OnScreen(p.left + 25, 25 + 30);
    desktop->input.Click(at.x, at.y);
    EXPECT_TRUE(WaitFor([&] { return Clipboard(x->Dpy()) == p.hex; }, 5))
        << "panel at " << p.left << " copied " << Clipboard(x->Dpy());
  }
  desktop->input.Type("space");
}

} // namespace
