// End to end: the real program on a real X display, driven and read from outside.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "colour/colour_text.h"
#include "platform/text.h"
#include "process.h"
#include "program_under_test.h"
#include "x_resources.h"
#include "x_session.h"

namespace {

struct Point {
  int x, y;
};

// Squares of known pixels, each 21 x 21 around its centre, on a grey screen.
constexpr Point kTraced{640, 200};   // one odd pixel, round-downs in both larger squares
constexpr Point kOneRed{640, 400};   // black with one red pixel in the 5x5 square
constexpr Point kDisagree{640, 600}; // dark yellow: the caption rules disagree
constexpr Point kFrozen{850, 200};   // uniform, for the lock
const Rgb kGrey = MakeRgb(60, 60, 60);

std::vector<Rgb> Pattern(int width, int height) {
  std::vector<Rgb> p(static_cast<size_t>(width) * height, kGrey);
  const auto set = [&](int x, int y, Rgb c) { p[static_cast<size_t>(y) * width + x] = c; };
  const auto square = [&](Point c, Rgb colour) {
    for (int y = c.y - 10; y <= c.y + 10; ++y)
      for (int x = c.x - 10; x <= c.x + 10; ++x)
        set(x, y, colour);
  };
  // 220 red pixels (ten full rows and ten more), then black; the centre pixel is its own.
  square(kTraced, MakeRgb(0, 0, 0));
  for (int i = 0; i < 220; ++i)
    set(kTraced.x - 10 + i % 21, kTraced.y - 10 + i / 21, MakeRgb(255, 0, 0));
  set(kTraced.x, kTraced.y, MakeRgb(200, 100, 50));

  square(kOneRed, MakeRgb(0, 0, 0));
  set(kOneRed.x + 2, kOneRed.y + 2, MakeRgb(255, 0, 0));
  square(kDisagree, MakeRgb(101, 100, 0));
  square(kFrozen, MakeRgb(10, 20, 30));
  return p;
}

std::string LightnessOf(Rgb c) {
  return platform::ToUtf8(LightnessText(LightnessInt(Lightness(c))));
}

Rgb ParseHex(const std::string &hex) {
  const unsigned long v = std::strtoul(hex.c_str() + 1, nullptr, 16);
  return MakeRgb(static_cast<int>(v >> 16), static_cast<int>((v >> 8) & 0xFF),
                 static_cast<int>(v & 0xFF));
}

std::string Coordinates(Point p) {
  return "x=" + std::to_string(p.x) + ", y=" + std::to_string(p.y);
}

struct PanelSpot {
  const char *panel, *hex, *lightness;
  int left;
};
const PanelSpot kPanels[] = {{"Panel1x1", "Label1x1", "Label1x1_HSL", 8},
                             {"Panel5x5", "Label5x5", "Label5x5_HSL", 64},
                             {"Panel20x20", "Label20x20", "Label20x20_HSL", 120}};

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

  WindowState Read() {
    auto w = program->ReadWindow();
    if (!w)
      throw std::runtime_error("cannot read the program's window");
    return window = *w;
  }

  // Moves the pointer and waits for a tick to show it.
  void PointAt(Point p) {
    x->MovePointer(p.x, p.y);
    ASSERT_TRUE(WaitFor([&] { return Read().texts["Label_Coor"] == Coordinates(p); }))
        << "coordinates read " << window.texts["Label_Coor"];
    SleepMs(250); // one more tick, so every text belongs to this position
    Read();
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

  // The panel's fill, and whether its caption shows in the expected colour.
  void ExpectPanel(const PanelSpot &spot, Rgb fill, Rgb caption) {
    const Point corner = OnScreen(spot.left, 25);
    EXPECT_EQ(x->Pixel(corner.x + 4, corner.y + 4), fill) << spot.panel;
    int expected = 0, opposite = 0;
    const Rgb other = caption == 0 ? 0xFFFFFF : 0;
    for (int y = corner.y + 3; y < corner.y + 38; ++y)
      for (int xx = corner.x + 3; xx < corner.x + 47; ++xx) {
        const Rgb c = x->Pixel(xx, y);
        expected += c == caption;
        opposite += c == other;
      }
    if (fill != caption) {
      EXPECT_GT(expected, 0) << spot.panel << " caption is not drawn in its colour";
    }
    if (fill != other) {
      EXPECT_EQ(opposite, 0) << spot.panel << " caption in the wrong colour";
    }
  }

  static std::unique_ptr<XSession> x;
  static std::unique_ptr<ProgramUnderTest> program;
  WindowState window;
};

std::unique_ptr<XSession> EndToEnd::x;
std::unique_ptr<ProgramUnderTest> EndToEnd::program;

TEST_F(EndToEnd, WindowAtStart) {
  EXPECT_EQ(window.caption, "mSwatchet v1.04");
  EXPECT_EQ(window.outerWidth, 200);
  EXPECT_EQ(window.outerHeight, 160);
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
  PointAt(kFrozen);
  TypeToProgram("space");
  ASSERT_TRUE(WaitFor([&] { return Read().texts["LabelLock"] == "LOCKED (space to unlock)"; }));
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
  PointAt(kTraced);
  TypeToProgram("space");
  ASSERT_TRUE(WaitFor([&] { return Read().texts["LabelLock"] == "LOCKED (space to unlock)"; }));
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

  long rssPeak = rssStart;
  for (int done = 0; done < ticks; done += 100) {
    run(std::min(100, ticks - done));
    rssPeak = std::max(rssPeak, ResidentKiB(pid));
  }
  ASSERT_TRUE(program->Running());
  const long rssEnd = ResidentKiB(pid);
  const auto resourcesEnd = XResourcesOfProcess(x->Dpy(), pid);

  std::printf("endurance %s: %d ticks, resident %ld -> %ld KiB (peak %ld)\n",
              program->Name().c_str(), ticks, rssStart, rssEnd, rssPeak);
  for (const auto &[type, count] : *resourcesEnd)
    std::printf("  %s: %u -> %u\n", type.c_str(),
                (*resourcesStart).count(type) ? resourcesStart->at(type) : 0u, count);
  EXPECT_EQ(resourcesEnd, resourcesStart);
  EXPECT_LE(rssEnd - rssStart, 1024) << "resident memory grew by " << rssEnd - rssStart << " KiB";
  // Closed as a user would: a sanitized build reports leaks and errors in its exit status.
  EXPECT_EQ(program->Close(), 0);
}

} // namespace
