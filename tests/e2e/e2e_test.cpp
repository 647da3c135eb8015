// End to end: the real program on a real X display, driven and read from outside.
#include <gtest/gtest.h>

// Before the X headers: Xlib's macros (None, KeyPress) clash with the portable ones.
#include "window/fswatchet.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "key_chords.h"
#include "screen_checks.h"
#include "tests/support/process.h"
#include "tests/support/program_under_test.h"
#include "tests/support/test_pattern.h"
#include "tests/support/x_session.h"
#include "windows_inspector.h"
#include "x_resources.h"

using test_support::ChildProcess;
using test_support::RunCapture;
using test_support::RunResult;

namespace {

// The stored definition as a user sees it, with the pointer on the traced square: where each
// control is in the client area, its size and what it says. A label that sizes itself to its
// text has only its place fixed: its size is its text's in the build's font.
enum class Fit { Fixed, Text };
enum class Align { Left, Centre };

struct ControlRow {
  std::string name;
  int left, top, width, height;
  Fit fit;
  Align align;
  std::string text;
};

std::vector<ControlRow> ControlTable() {
  const auto sample = [](std::string name, int left, int top, std::string text) {
    return ControlRow{std::move(name), left,           top, 50, 13, Fit::Fixed,
                      Align::Centre,   std::move(text)};
  };
  const auto panel = [](std::string name, int left, std::string text) {
    return ControlRow{std::move(name), left,           25, 50, 41, Fit::Fixed,
                      Align::Centre,   std::move(text)};
  };
  return {
      {"Label2", 8, 8, 25, 11, Fit::Text, Align::Left, "Pixel :"},
      {"Label_Coor", 39, 6, 22, 13, Fit::Text, Align::Left, Coordinates(kTraced)},
      {"Label1", 172, 6, 5, 13, Fit::Text, Align::Left, "&?"},
      panel("Panel1x1", 8, "1x1"),
      panel("Panel5x5", 64, "5x5"),
      panel("Panel20x20", 120, "20x20"),
      sample("Label1x1", 8, 72, "#C86432"),
      sample("Label5x5", 64, 72, "#820402"),
      sample("Label20x20", 120, 72, "#7F0000"),
      sample("Label1x1_HSL", 8, 88, "L:125"),
      sample("Label5x5_HSL", 64, 88, "L:66"),
      sample("Label20x20_HSL", 120, 88, LightnessOf(MakeRgb(127, 0, 0))),
      {"LabelLock", 8, 104, 162, 13, Fit::Fixed, Align::Centre, "(Space to lock values)"},
  };
}

// Where a control's text is drawn, as margins between the ink and the box's edges.
struct Margins {
  int left = -1, right = -1, top = -1, bottom = -1; // -1: no ink at all
};

class EndToEnd : public testing::Test {
public:
  static void SetUpTestSuite() {
    x = std::make_unique<XSession>();
    x->ShowPattern(Pattern(x->Width(), x->Height()));
    const char *which = std::getenv("MSW_E2E_PROGRAM");
    const std::string name = which ? which : "windows";
    if (name == "windows")
      program =
          MakeWindowsProgram(std::getenv("MSW_WINDOWS_EXE"), std::getenv("MSW_WINDOWS_INSPECT"),
                             std::getenv("MSW_E2E_WINEPREFIX"), std::getenv("MSW_WINE_LOADER"),
                             std::getenv("MSW_WINEARCH"));
    else
      program = MakeLinuxProgram(std::getenv("MSW_LINUX_EXE"));
    program->Start();
  }

  static void TearDownTestSuite() {
    program.reset(); // before the display it shows on
    x.reset();
  }

protected:
  void SetUp() override {
    ASSERT_TRUE(program->Running()) << "the program ended";
    window = Read();
    // Every case starts unlocked.
    if (window.texts["LabelLock"] != "(Space to lock values)")
      TypeToProgram("space");
    ASSERT_TRUE(WaitFor([&] { return Read().texts["LabelLock"] == "(Space to lock values)"; }));
  }

  // Under Wine the inspector now and then finds no window once: read again.
  WindowState Read() {
    std::optional<WindowState> w;
    if (!WaitFor([&] { return (w = program->ReadWindow()).has_value(); }, 5))
      throw std::runtime_error("cannot read the program's window");
    return window = *w;
  }

  // Moves the pointer there and waits for the program's ticks to show it: meanwhile it may
  // show what it showed, or the pointer's place, before the move, never a third position. Then
  // two reads, ticks apart, with the same texts, and the panels on screen filled as those texts
  // say.
  void PointAt(Point p) {
    const std::string shown = Read().texts["Label_Coor"], was = Coordinates(x->PointerPosition()),
                      want = Coordinates(p);
    std::string other;
    x->MovePointer(p.x, p.y);
    const bool arrived = WaitFor([&] {
      const std::string now = Read().texts["Label_Coor"];
      if (now != shown && now != was && now != want && other.empty())
        other = now;
      return now == want;
    });
    EXPECT_EQ(other, "") << "on the way from " << was << " to " << want;
    ASSERT_TRUE(arrived) << "it shows " << window.texts["Label_Coor"] << ", not " << want;
    const WindowState first = window;
    SleepMs(250);
    EXPECT_EQ(Read().texts, first.texts) << "not settled at " << want;
    EXPECT_TRUE(ScreenShowsTexts()) << "the panels do not show the texts at " << want;
  }

  // Locks the values with the pointer at `p`, and checks that what froze is that position's.
  void LockAt(Point p) {
    PointAt(p);
    const WindowState settled = window;
    TypeToProgram("space");
    ASSERT_TRUE(WaitFor([&] { return Read().texts["LabelLock"] == "LOCKED (space to unlock)"; }));
    std::map<std::string, std::string> frozen = window.texts;
    frozen["LabelLock"] = settled.texts.at("LabelLock");
    EXPECT_EQ(frozen, settled.texts) << "the lock at " << Coordinates(p) << " froze other values";
    EXPECT_TRUE(ScreenShowsTexts());
  }

  void TypeToProgram(const std::string &key) {
    const Window w = x->FindTopLevel("mSwatchet v1.04");
    if (w)
      x->Focus(w);
    x->Type(key);
  }

  Point OnScreen(int clientX, int clientY) const {
    return {window.clientX + clientX, window.clientY + clientY};
  }

  std::string Clipboard() { return RunCapture({"xclip", "-o", "-selection", "clipboard"}).out; }

  void ExpectPanel(const PanelSpot &spot, Rgb fill, Rgb caption) {
    ::ExpectPanel(*x, OnScreen(0, 0), spot, fill, caption);
  }

  // Whether the panels on screen are filled as the texts read say.
  bool ScreenShowsTexts() { return PanelsShowTexts(*x, OnScreen(0, 0), window.texts); }

  // The margins of the pixels inside `b` (less `inset` at each edge) that stand out from
  // `background`.
  Margins InkMargins(const Bounds &b, Rgb background, int inset) {
    const auto standsOut = [&](Rgb c) {
      for (int shift = 0; shift < 24; shift += 8) {
        const int d =
            static_cast<int>((c >> shift) & 0xFF) - static_cast<int>((background >> shift) & 0xFF);
        if (d > 64 || d < -64)
          return true;
      }
      return false;
    };
    int minX = b.width, maxX = -1, minY = b.height, maxY = -1;
    for (int y = inset; y < b.height - inset; ++y)
      for (int xx = inset; xx < b.width - inset; ++xx) {
        const Point p = OnScreen(b.left + xx, b.top + y);
        if (standsOut(x->Pixel(p.x, p.y))) {
          minX = std::min(minX, xx), maxX = std::max(maxX, xx);
          minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
      }
    if (maxX < 0)
      return {};
    return {minX - inset, b.width - inset - 1 - maxX, minY - inset, b.height - inset - 1 - maxY};
  }

  static std::unique_ptr<XSession> x;
  static std::unique_ptr<ProgramUnderTest> program;
  WindowState window;
};

std::unique_ptr<XSession> EndToEnd::x;
std::unique_ptr<ProgramUnderTest> EndToEnd::program;

TEST_F(EndToEnd, WindowAtStart) {
  EXPECT_EQ(window.caption, "mSwatchet v1.04");
  if (program->Name() == "linux") {
    // The window manager adds the frame: the window is the client area Windows leaves inside
    // its fixed 200 x 160 frame, and fixed too.
    EXPECT_EQ(window.clientWidth, 184);
    EXPECT_EQ(window.clientHeight, 122);
    EXPECT_EQ(program->ReadSizeLimits(), (SizeLimits{184, 122, 184, 122}));
  } else {
    EXPECT_EQ(window.outerWidth, 200);
    EXPECT_EQ(window.outerHeight, 160);
    EXPECT_LT(window.clientWidth, 200) << "the frame takes its share";
    EXPECT_LT(window.clientHeight, 160);
    EXPECT_EQ(program->ReadSizeLimits(), (SizeLimits{200, 160, 200, 160}));
    Read();
    EXPECT_EQ(window.outerWidth, 200) << "not restored after the resize attempts";
  }
  EXPECT_EQ(window.texts["LabelLock"], "(Space to lock values)");
  EXPECT_EQ(window.texts["Label2"], "Pixel :");
  EXPECT_EQ(window.texts["Label1"], "&?");
  // The test squares must not lie under the window.
  EXPECT_LT(window.clientX + window.clientWidth, kTraced.x - 10);
}

TEST_F(EndToEnd, TracedTick) {
  PointAt(kTraced);
  EXPECT_EQ(window.texts["Label1x1"], "#C86432");
  EXPECT_EQ(window.texts["Label1x1_HSL"], "L:125");
  EXPECT_EQ(window.texts["Label5x5"], "#820402"); // red (12 * 255 + 200) / 25 = 130.4
  EXPECT_EQ(window.texts["Label5x5_HSL"], "L:66");
  EXPECT_EQ(window.texts["Label20x20"], "#7F0000"); // red (220 * 255 + 200) / 441 = 127.7
  EXPECT_EQ(window.texts["Label20x20_HSL"], LightnessOf(MakeRgb(127, 0, 0)));
  ExpectPanel(kPanels[0], MakeRgb(200, 100, 50), 0x000000);
  ExpectPanel(kPanels[1], MakeRgb(130, 4, 2), 0xFFFFFF);
  ExpectPanel(kPanels[2], MakeRgb(127, 0, 0), 0xFFFFFF);

  if (const char *shot = std::getenv("MSW_E2E_SCREENSHOT")) {
    const std::string geometry = std::to_string(window.outerWidth + 40) + "x" +
                                 std::to_string(window.outerHeight + 60) + "+0+0";
    RunCapture({"import", "-window", "root", "-crop", geometry, "+repage", shot});
  }

  PointAt(kOneRed);
  EXPECT_EQ(window.texts["Label1x1"], "#000000");
  EXPECT_EQ(window.texts["Label5x5"], "#0A0000"); // 255 / 25 = 10.2
  EXPECT_EQ(window.texts["Label5x5_HSL"], "L:5");
  EXPECT_EQ(window.texts["Label20x20"], "#000000");
  ExpectPanel(kPanels[1], MakeRgb(10, 0, 0), 0xFFFFFF);
}

TEST_F(EndToEnd, EveryControlWhereTheStoredDefinitionPutsIt) {
  PointAt(kTraced);
  const WindowState traced = window;
  const std::vector<ControlRow> table = ControlTable();
  std::vector<std::string> expectedNames, readNames;
  for (const ControlRow &row : table)
    expectedNames.push_back(row.name);
  for (const auto &[name, bounds] : window.bounds)
    readNames.push_back(name);
  std::sort(expectedNames.begin(), expectedNames.end());
  EXPECT_EQ(readNames, expectedNames);

  const Point corner = OnScreen(3, 3); // no control covers it: the form's own colour
  const Rgb face = x->Pixel(corner.x, corner.y);
  for (const ControlRow &row : table) {
    SCOPED_TRACE(row.name);
    const Bounds b = window.bounds[row.name];
    EXPECT_EQ(window.texts[row.name], row.text);
    EXPECT_EQ(b.left, row.left);
    EXPECT_EQ(b.top, row.top);
    if (row.fit == Fit::Fixed) {
      EXPECT_EQ(b.width, row.width);
      EXPECT_EQ(b.height, row.height);
    }
    // Panels: the caption inside the one-pixel bevel, on the panel's fill.
    const bool panel = row.name.rfind("Panel", 0) == 0;
    const Point fill = OnScreen(b.left + 3, b.top + 3);
    const Margins m = InkMargins(b, panel ? x->Pixel(fill.x, fill.y) : face, panel ? 1 : 0);
    ASSERT_GE(m.left, 0) << "no text drawn";
    if (row.fit == Fit::Text) {
      EXPECT_LE(m.left, 2) << "the box is wider than its text";
      EXPECT_LE(m.right, 2) << "the box is wider than its text";
    }
    if (row.align == Align::Centre)
      EXPECT_NEAR(m.left, m.right, 2) << "not centred across";
    else
      EXPECT_LE(m.left, 2) << "not at the left";
    if (panel)
      EXPECT_NEAR(m.top, m.bottom, 3) << "not centred down";
    else
      EXPECT_LE(m.top, 4) << "not at the top";
  }

  // What was looked at is what the texts said: nothing was drawn over it meanwhile.
  EXPECT_EQ(Read().texts, traced.texts);

  // A label that sizes itself follows its text.
  const int wide = window.bounds["Label_Coor"].width;
  PointAt({5, 700});
  const Bounds narrow = window.bounds["Label_Coor"];
  const Margins m = InkMargins(narrow, face, 0);
  EXPECT_EQ(Read().texts["Label_Coor"], Coordinates({5, 700}));
  EXPECT_LT(narrow.width, wide) << Coordinates({5, 700}) << " is shorter than "
                                << Coordinates(kTraced);
  EXPECT_LE(m.left, 2);
  EXPECT_LE(m.right, 2);
  EXPECT_GE(m.right, 0);
}

TEST_F(EndToEnd, CaptionRulesDisagree) {
  PointAt(kDisagree);
  for (const PanelSpot &spot : kPanels) {
    EXPECT_EQ(window.texts[spot.hex], "#656400");
    EXPECT_EQ(window.texts[spot.lightness], "L:51");
  }
  ExpectPanel(kPanels[0], MakeRgb(101, 100, 0), 0xFFFFFF); // lightness 51 is not above 100
  ExpectPanel(kPanels[1], MakeRgb(101, 100, 0), 0x000000); // channel sum 201 is above 200
  ExpectPanel(kPanels[2], MakeRgb(101, 100, 0), 0x000000);
}

TEST_F(EndToEnd, LockFreezesAndUnlockRefreshes) {
  LockAt(kFrozen);
  const WindowState frozen = window;

  x->MovePointer(kDisagree.x, kDisagree.y);
  SleepMs(600);
  EXPECT_EQ(Read().texts, frozen.texts);
  ExpectPanel(kPanels[2], MakeRgb(10, 20, 30), 0xFFFFFF);

  TypeToProgram("a"); // not a space: the lock holds
  SleepMs(400);
  EXPECT_EQ(Read().texts, frozen.texts);

  TypeToProgram("space");
  ASSERT_TRUE(WaitFor([&] { return Read().texts["Label_Coor"] == Coordinates(kDisagree); }));
  EXPECT_EQ(window.texts["LabelLock"], "(Space to lock values)");
  ASSERT_TRUE(WaitFor([&] { return Read().texts["Label20x20"] == "#656400"; }));
}

TEST_F(EndToEnd, ClickingAPanelCopiesItsHexText) {
  // Locked, the pointer can travel to the panels without changing what they show.
  LockAt(kTraced);
  const char *expected[] = {"#C86432", "#820402", "#7F0000"};
  for (int i = 0; i < 3; ++i) {
    const Point p = OnScreen(kPanels[i].left + 25, 25 + 30);
    x->Click(p.x, p.y);
    EXPECT_TRUE(WaitFor([&] { return Clipboard() == expected[i]; }, 5))
        << kPanels[i].panel << " copied " << Clipboard();
  }
  TypeToProgram("space");

  // Unlocked, the 1x1 panel samples itself: once that settles, the click copies what it shows.
  const Point p = OnScreen(8 + 25, 25 + 30);
  x->MovePointer(p.x, p.y);
  std::string shown;
  ASSERT_TRUE(WaitFor([&] {
    const std::string before = shown;
    shown = Read().texts["Label1x1"];
    return shown == before && !shown.empty();
  }));
  x->Click(p.x, p.y);
  EXPECT_TRUE(WaitFor([&] { return Clipboard() == shown; }, 5)) << Clipboard();
  EXPECT_EQ(ParseHex(shown), x->Pixel(p.x, p.y));
}

TEST_F(EndToEnd, AboutMessageWhileTheRefreshGoesOn) {
  const Point q = OnScreen(174, 12);
  x->Click(q.x, q.y);
  ASSERT_TRUE(WaitFor([&] { return program->ReadMessage().has_value(); }));
  const MessageState m = *program->ReadMessage();
  EXPECT_EQ(m.title, "mswatchet");
  EXPECT_EQ(m.text, "mSwatchet v1.04 - RQ3");

  x->MovePointer(kDisagree.x, kDisagree.y);
  EXPECT_TRUE(WaitFor([&] { return Read().texts["Label_Coor"] == Coordinates(kDisagree); }));
  x->MovePointer(kOneRed.x, kOneRed.y);
  EXPECT_TRUE(WaitFor([&] { return Read().texts["Label5x5"] == "#0A0000"; }));

  program->CloseMessage();
  EXPECT_TRUE(WaitFor([&] { return !program->ReadMessage().has_value(); }));
}

TEST_F(EndToEnd, OffScreenPixelsAverageAsWhiteOnTheNativeBuild) {
  if (program->Name() != "linux")
    GTEST_SKIP() << "what Wine's capture gives off screen is Wine's own matter";
  // Bottom-right corner: 3 x 3 of the 5 x 5 square and 11 x 11 of the 21 x 21 one are on screen.
  PointAt({x->Width() - 1, x->Height() - 1});
  EXPECT_EQ(window.texts["Label1x1"], "#3C3C3C");
  EXPECT_EQ(window.texts["Label5x5"], "#B8B8B8");   // (9 * 60 + 16 * 255) / 25 = 184.8
  EXPECT_EQ(window.texts["Label20x20"], "#C9C9C9"); // (121 * 60 + 320 * 255) / 441 = 201.5
}

// --- Keys and assistive technology on the Windows build (the native build's have their own
// suites: its keys and its AT-SPI tree).

// The control of each dialog ID, as the stored definition numbers them from 1.
std::string ControlOfId(int id) {
  const auto &controls = Form_mSwatchDefinition().controls;
  return id >= 1 && id <= static_cast<int>(controls.size())
             ? controls[static_cast<std::size_t>(id - 1)].name
             : "?";
}
int IdOf(const std::string &control) {
  const auto &controls = Form_mSwatchDefinition().controls;
  for (std::size_t i = 0; i < controls.size(); ++i)
    if (controls[i].name == control)
      return static_cast<int>(i) + 1;
  return 0;
}

// The inspector under the suite's Wine prefix: its command line and environment.
// What a screen reader reads of one control.
struct Accessible {
  long role = -1;
  std::string name, action;
  Bounds place; // on the desktop
};

constexpr long kRolePushButton = 43, kRoleStaticText = 41, kRoleClient = 10;

class WindowsAccess : public EndToEnd {
protected:
  void SetUp() override {
    if (program->Name() != "windows")
      GTEST_SKIP() << "the native build's keys and accessibility have suites of their own";
    EndToEnd::SetUp();
  }

  std::vector<std::string> Inspect(const std::vector<std::string> &args) {
    const RunResult r = RunCapture(InspectorCommand(args), InspectorEnv(), 60);
    if (r.status != 0)
      return {};
    return Lines(r.out);
  }

  // The control's default action, as a screen reader's command runs it.
  bool Act(const std::string &control) {
    return RunCapture(InspectorCommand({"act", std::to_string(IdOf(control))}), InspectorEnv(), 60)
               .status == 0;
  }

  // Every control as the accessibility interface answers, by name; "frame" lines apart.
  std::map<std::string, Accessible> ReadAccessible(std::vector<std::string> *frame = nullptr) {
    std::map<std::string, Accessible> controls;
    for (const std::string &line : Inspect({"accessible"})) {
      const auto f = Fields(line);
      if (!f.empty() && f[0] == "frame") {
        if (frame)
          frame->push_back(line);
        continue;
      }
      if (f.size() < 5)
        continue;
      Accessible &a = controls[ControlOfId(std::stoi(f[0]))];
      a.role = std::stol(f[1]);
      a.name = f[2];
      a.action = f[3];
      std::istringstream box(f[4]);
      box >> a.place.left >> a.place.top >> a.place.width >> a.place.height;
    }
    return controls;
  }

  void ChordToProgram(const std::vector<std::string> &modifiers, const std::string &key) {
    if (const Window w = x->FindTopLevel("mSwatchet v1.04"))
      x->Focus(w);
    TypeChord(*x, modifiers, key);
  }
};

TEST_F(WindowsAccess, ArrowKeysAimByThePixel) {
  const int right = x->Width() - 1;
  const struct {
    const char *what;
    Point from; // where the pointer is put first
    std::vector<std::string> modifiers;
    const char *key;
    Point to;
  } steps[] = {
      {"Right", kTraced, {}, "Right", {kTraced.x + 1, kTraced.y}},
      {"Shift+Down",
       {kTraced.x + 1, kTraced.y},
       {"Shift_L"},
       "Down",
       {kTraced.x + 1, kTraced.y + 10}},
      {"Up", kTraced, {}, "Up", {kTraced.x, kTraced.y - 1}},
      {"Shift+Left", kTraced, {"Shift_L"}, "Left", {kTraced.x - 10, kTraced.y}},
      {"Left at the left edge", {0, 300}, {}, "Left", {0, 300}},
      {"Shift+Left 4 pixels from it", {4, 300}, {"Shift_L"}, "Left", {0, 300}},
      {"Up at the top edge", {300, 0}, {}, "Up", {300, 0}},
      {"Shift+Right at the right edge", {right - 3, 300}, {"Shift_L"}, "Right", {right, 300}},
  };
  for (const auto &s : steps) {
    SCOPED_TRACE(s.what);
    PointAt(s.from);
    ChordToProgram(s.modifiers, s.key);
    EXPECT_TRUE(WaitFor([&] { return Read().texts["Label_Coor"] == Coordinates(s.to); }))
        << "shows " << window.texts["Label_Coor"];
    SleepMs(300); // a few ticks: a clamped move must stay where it stopped
    EXPECT_EQ(Read().texts["Label_Coor"], Coordinates(s.to));
    const Point at = x->PointerPosition();
    EXPECT_EQ(Coordinates(at), Coordinates(s.to)) << "the pointer itself";
    EXPECT_TRUE(WaitFor([&] {
      return Read().texts["Label1x1"] == HexText(x->Pixel(s.to.x, s.to.y));
    })) << "1x1 shows "
        << window.texts["Label1x1"];
  }
}

TEST_F(WindowsAccess, LockedArrowsMoveThePointerAndKeepTheValues) {
  LockAt(kFrozen);
  const WindowState frozen = window;
  ChordToProgram({"Shift_L"}, "Right");
  EXPECT_TRUE(WaitFor([&] { return x->PointerPosition().x == kFrozen.x + 10; }));
  SleepMs(300);
  EXPECT_EQ(Read().texts, frozen.texts);
}

TEST_F(WindowsAccess, KeyboardCopiesAsTheClicksDo) {
  PointAt(kTraced);
  // Each key's text differs from the one before, so every copy shows.
  const struct {
    const char *key, *copied;
  } keys[] = {{"2", "#820402"}, {"3", "#7F0000"}, {"1", "#C86432"},
              {"2", "#820402"}, {"c", "#C86432"}, {"3", "#7F0000"}};
  for (const auto &k : keys) {
    ChordToProgram({"Control_L"}, k.key);
    EXPECT_TRUE(WaitFor([&] { return Clipboard() == k.copied; }, 5))
        << "Ctrl+" << k.key << " copied " << Clipboard();
  }
  // Ctrl+C's character still went to the form, which keeps the lock for the space alone.
  EXPECT_EQ(Read().texts["LabelLock"], "(Space to lock values)");
}

TEST_F(WindowsAccess, AScreenReaderReadsTheWindow) {
  PointAt(kTraced);
  std::vector<std::string> frame;
  auto controls = ReadAccessible(&frame);
  ASSERT_EQ(controls.size(), Form_mSwatchDefinition().controls.size() - 1) << "all but the timer";

  // Wine 8 stubs the window object's name and role; its client object names the window by its
  // caption and counts our controls as its children.
  bool frameNamed = false;
  for (const std::string &line : frame) {
    const auto f = Fields(line);
    if (f.size() >= 5 && f[1] == "client") {
      EXPECT_EQ(std::stol(f[2]), kRoleClient);
      EXPECT_EQ(f[3], "mSwatchet v1.04");
      EXPECT_EQ(f[4], "13");
      frameNamed = true;
    }
  }
  EXPECT_TRUE(frameNamed) << "no client object for the window";

  const std::string lightness20 = window.texts["Label20x20_HSL"].substr(2);
  const struct {
    const char *control;
    long role;
    std::string name, action;
  } expected[] = {
      {"Panel1x1", kRolePushButton, "1x1: #C86432, lightness 125, dark orange", "Copy"},
      {"Panel5x5", kRolePushButton, "5x5: #820402, lightness 66, dark red", "Copy"},
      {"Panel20x20", kRolePushButton, "20x20: #7F0000, lightness " + lightness20 + ", dark red",
       "Copy"},
      {"Label1", kRolePushButton, "About", "Open"},
      {"Label_Coor", kRoleStaticText, Coordinates(kTraced), ""},
      {"Label1x1", kRoleStaticText, "#C86432", ""},
      {"Label5x5_HSL", kRoleStaticText, "L:66", ""},
      {"LabelLock", kRoleStaticText, "(Space to lock values)", ""},
  };
  for (const auto &e : expected) {
    const Accessible &a = controls[e.control];
    EXPECT_EQ(a.role, e.role) << e.control;
    EXPECT_EQ(a.name, e.name) << e.control;
    EXPECT_EQ(a.action, e.action) << e.control;
  }
  // Where each control is on the desktop, for a screen reader's mouse review.
  for (const PanelSpot &spot : kPanels) {
    const Accessible &a = controls[spot.panel];
    EXPECT_EQ(a.place, (Bounds{window.clientX + spot.left, window.clientY + 25, 50, 41}))
        << spot.panel;
  }

  // The names follow the pointer.
  PointAt(kOneRed);
  controls = ReadAccessible();
  EXPECT_EQ(controls["Panel5x5"].name, "5x5: #0A0000, lightness 5, black");
  EXPECT_EQ(controls["Panel1x1"].name, "1x1: #000000, lightness 0, black");
}

TEST_F(WindowsAccess, DefaultActionsCopyAndOpenTheAboutBox) {
  PointAt(kTraced);
  const char *expected[] = {"#C86432", "#820402", "#7F0000"};
  // In the order that changes the clipboard at each step.
  for (int i : {1, 2, 0}) {
    EXPECT_TRUE(Act(kPanels[i].panel)) << kPanels[i].panel;
    EXPECT_TRUE(WaitFor([&] { return Clipboard() == expected[i]; }, 5))
        << kPanels[i].panel << " copied " << Clipboard();
  }

  EXPECT_TRUE(Act("Label1"));
  ASSERT_TRUE(WaitFor([&] { return program->ReadMessage().has_value(); }));
  // The system's own message box; Wine answers for its client objects only.
  bool titled = false, ok = false, text = false;
  for (const std::string &line : Inspect({"dialog"})) {
    const auto f = Fields(line);
    titled |= f.size() >= 4 && f[0] == "dialog" && f[1] == "client" && f[3] == "mswatchet";
    ok |= f.size() >= 3 && f[0] == "child" && f[2] == "OK";
    text |= f.size() >= 3 && f[0] == "child" && f[2] == "mSwatchet v1.04 - RQ3";
  }
  EXPECT_TRUE(titled && ok && text);
  // While it is open the form takes no action, as it takes no click: no copy, no second box.
  EXPECT_TRUE(Act("Panel5x5"));
  EXPECT_TRUE(Act("Label1"));
  SleepMs(500);
  EXPECT_EQ(Clipboard(), expected[0]);
  program->CloseMessage();
  EXPECT_TRUE(WaitFor([&] { return !program->ReadMessage().has_value(); }));
}

TEST_F(WindowsAccess, LockUnlockAndCopyAreAnnouncedOnce) {
  PointAt(kTraced);
  const auto started = StartListener();
  ASSERT_TRUE(started);
  ChildProcess &listener = *started;
  const auto alerts = [&] {
    listener.ReadOutput(50);
    std::vector<std::string> said;
    for (const std::string &line : Lines(listener.Out()))
      if (line.rfind("alert\t", 0) == 0)
        said.push_back(line.substr(6));
    return said;
  };

  TypeToProgram("space");
  ASSERT_TRUE(WaitFor([&] { return Read().texts["LabelLock"] == "LOCKED (space to unlock)"; }));
  ChordToProgram({"Control_L"}, "c");
  const Point panel5 = OnScreen(kPanels[1].left + 25, 25 + 30);
  x->Click(panel5.x, panel5.y);
  EXPECT_TRUE(Act("Panel20x20"));
  // The action runs from the program's own queue after the reader's call returns: the next key
  // may overtake it (Wine 10 takes the X key first).
  EXPECT_TRUE(WaitFor([&] { return alerts().size() >= 4; }, 20));
  TypeToProgram("space");
  const std::vector<std::string> expected = {"Locked: 1x1 #C86432, 5x5 #820402, 20x20 #7F0000",
                                             "Copied #C86432", "Copied #820402", "Copied #7F0000",
                                             "Unlocked"};
  EXPECT_TRUE(WaitFor([&] { return alerts().size() >= expected.size(); }, 20));
  SleepMs(1000); // ticks go on: none of them may say anything
  x->MovePointer(kOneRed.x, kOneRed.y);
  // Meanwhile the names changed, each raised once as it changed, and no alert came with them.
  EXPECT_TRUE(WaitFor([&] {
    listener.ReadOutput(50);
    return listener.Out().find("name\t4\t1x1: #000000, lightness 0, black") != std::string::npos;
  }));
  EXPECT_EQ(alerts(), expected);
}

// The native program's path when the suite runs against it, else nullptr.
const char *NativeProgram() {
  const char *which = std::getenv("MSW_E2E_PROGRAM");
  return which && std::string(which) == "linux" ? std::getenv("MSW_LINUX_EXE") : nullptr;
}

// The native program, started where it cannot run: one line on stderr and exit code 1.
TEST(StartUp, FailuresAreOneLineAndExitCodeOne) {
  const char *exe = NativeProgram();
  if (!exe)
    GTEST_SKIP() << "the native build's start-up";
  const std::string noFonts = testing::TempDir() + "no-fonts.conf";
  if (FILE *f = std::fopen(noFonts.c_str(), "w")) {
    std::fputs("<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n", f);
    std::fclose(f);
  }
  const struct {
    const char *what;
    test_support::Env env;
    const char *says;
  } cases[] = {{"no display", {{"DISPLAY", ""}}, "mSwatchet: no display"},
               {"a font configuration without fonts",
                {{"FONTCONFIG_FILE", noFonts}},
                "mSwatchet: No font can be opened"}};
  for (const auto &c : cases) {
    const RunResult r = RunCapture({exe}, c.env, 30, test_support::ErrorOutput::IntoOut);
    EXPECT_EQ(r.status, 1) << c.what << ":\n" << r.out;
    EXPECT_EQ(r.out.rfind(c.says, 0), 0u) << c.what << ":\n" << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << c.what << ":\n" << r.out;
  }
  std::remove(noFonts.c_str());
}

// Asked to stop by a signal, the native program ends as when its window is closed.
TEST(StopSignals, EndTheProgramAsClosingItsWindowDoes) {
  const char *exe = NativeProgram();
  if (!exe)
    GTEST_SKIP() << "signals are the native build's";
  XSession session;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    ChildProcess program({exe});
    ASSERT_TRUE(WaitFor([&] { return session.FindTopLevel("mSwatchet v1.04") != 0; }, 30))
        << "signal " << signal;
    program.Signal(signal);
    EXPECT_TRUE(WaitFor([&] { return !program.Running(); }, 5)) << "signal " << signal;
    EXPECT_EQ(program.Stop(), 0) << "signal " << signal;
    ASSERT_TRUE(WaitFor([&] { return session.FindTopLevel("mSwatchet v1.04") == 0; }, 5));
  }
}
} // namespace

namespace {

// Opt-in long run: MSW_E2E_ENDURANCE_TICKS ticks with the pointer moving, so every tick writes.
// Resident memory and the X resources the program holds must not grow.
TEST_F(EndToEnd, Endurance) {
  const char *ticksText = std::getenv("MSW_E2E_ENDURANCE_TICKS");
  if (!ticksText)
    GTEST_SKIP() << "set MSW_E2E_ENDURANCE_TICKS to run";
  const int ticks = std::atoi(ticksText);
  const pid_t pid = program->Pid();
  const Point stops[] = {kTraced, kOneRed, kDisagree, kFrozen, {300, 500}};
  const auto run = [&](int count) {
    for (int i = 0; i < count; ++i) {
      const Point p = stops[i % 5];
      x->MovePointer(p.x + i % 3, p.y);
      SleepMs(100);
    }
  };

  run(100); // caches, fonts and lazily made resources settle first
  const long rssStart = ResidentKiB(pid);
  const auto resourcesStart = XResourcesOfProcess(x->Dpy(), pid);
  ASSERT_TRUE(resourcesStart.has_value()) << "no X client for pid " << pid;

  // How much the allocators and caches take before they settle differs between releases (some
  // hundred ticks and 1.1 MB on Debian 13's sanitized build, then flat): a leak is growth that
  // goes on, so the second half of the run is what is judged.
  long rssPeak = rssStart, rssHalf = rssStart;
  for (int done = 0; done < ticks; done += 100) {
    run(std::min(100, ticks - done));
    const long rss = ResidentKiB(pid);
    std::printf("  after %d ticks: %ld KiB\n", std::min(done + 100, ticks), rss);
    rssPeak = std::max(rssPeak, rss);
    if (done + 100 <= ticks / 2)
      rssHalf = rss;
  }
  ASSERT_TRUE(program->Running());
  const long rssEnd = ResidentKiB(pid);
  const auto resourcesEnd = XResourcesOfProcess(x->Dpy(), pid);

  std::printf("endurance %s: %d ticks, resident %ld -> %ld KiB (peak %ld)\n",
              program->Name().c_str(), ticks, rssStart, rssEnd, rssPeak);
  for (const auto &[type, count] : *resourcesEnd)
    std::printf("  %s: %u -> %u\n", type.c_str(),
                (*resourcesStart).count(type) ? resourcesStart->at(type) : 0u, count);
  // Wine makes some of its own GCs lazily, at moments of its choosing: allow it one more of a
  // kind. A handle lost per tick, or per hundred ticks, still shows as several.
  const unsigned slack = program->Name() == "windows" ? 1 : 0;
  for (const auto &[type, count] : *resourcesEnd) {
    const unsigned before = resourcesStart->count(type) ? resourcesStart->at(type) : 0u;
    EXPECT_LE(count, before + slack) << type << " grew over " << ticks << " ticks";
  }
  EXPECT_LE(rssEnd - rssHalf, 512)
      << "resident memory grew by " << rssEnd - rssHalf << " KiB over the second half";
  // Closed as a user would: a sanitized build reports leaks and errors in its exit status.
  EXPECT_EQ(program->Close(), 0);
}

} // namespace
