// The native program's keys, from outside: the arrows move the pointer a pixel (Shift: ten),
// held within the screen, and the next tick shows and samples the new place; Ctrl+C and
// Ctrl+1..3 copy what a click on the panel copies.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/program_under_test.h"
#include "tests/support/test_pattern.h"
#include "tests/support/x_session.h"

using test_support::RunCapture;

namespace {

std::string Hex(Rgb c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  return text;
}

class Keys : public testing::Test {
public:
  static void SetUpTestSuite() {
    x = std::make_unique<XSession>();
    x->ShowPattern(Pattern(x->Width(), x->Height()));
    program = MakeLinuxProgram(std::getenv("MSW_LINUX_EXE"));
    program->Start();
  }
  static void TearDownTestSuite() {
    program.reset();
    x.reset();
  }

protected:
  void SetUp() override {
    ASSERT_TRUE(program->Running()) << "the program ended";
    if (Texts()["LabelLock"] != "(Space to lock values)")
      Press({XK_space});
    ASSERT_TRUE(WaitFor([&] { return Texts()["LabelLock"] == "(Space to lock values)"; }));
  }

  std::map<std::string, std::string> Texts() {
    const auto w = program->ReadWindow();
    return w ? w->texts : std::map<std::string, std::string>{};
  }

  // The keys held down in order, then let go in reverse, with the program's window focused.
  void Press(const std::vector<KeySym> &chord) {
    Display *dpy = x->Dpy();
    x->Focus(x->FindTopLevel("mSwatchet v1.04"));
    for (KeySym k : chord)
      XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, k), True, CurrentTime);
    XSync(dpy, False);
    SleepMs(20);
    for (auto k = chord.rbegin(); k != chord.rend(); ++k)
      XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, *k), False, CurrentTime);
    XSync(dpy, False);
  }

  bool Shows(Point p) { return Texts()["Label_Coor"] == Coordinates(p); }

  void PointAt(Point p) {
    x->MovePointer(p.x, p.y);
    ASSERT_TRUE(WaitFor([&] { return Shows(p); })) << "not at " << Coordinates(p);
  }

  std::string Clipboard() { return RunCapture({"xclip", "-o", "-selection", "clipboard"}).out; }

  static std::unique_ptr<XSession> x;
  static std::unique_ptr<ProgramUnderTest> program;
};

std::unique_ptr<XSession> Keys::x;
std::unique_ptr<ProgramUnderTest> Keys::program;

struct Move {
  const char *what;
  Point from;
  std::vector<KeySym> chord;
  Point to;
};

TEST_F(Keys, ArrowsMoveThePointerAndTheNextTickSamplesThere) {
  const int right = x->Width() - 1, bottom = x->Height() - 1;
  const Move moves[] = {
      {"Right: one pixel", kTraced, {XK_Right}, {kTraced.x + 1, kTraced.y}},
      {"Shift+Down: ten",
       {kTraced.x + 1, kTraced.y},
       {XK_Shift_L, XK_Down},
       {kTraced.x + 1, kTraced.y + 10}},
      {"Up", kOneRed, {XK_Up}, {kOneRed.x, kOneRed.y - 1}},
      {"Shift+Left: ten", kOneRed, {XK_Shift_L, XK_Left}, {kOneRed.x - 10, kOneRed.y}},
      {"Left at the left edge stays", {0, 300}, {XK_Left}, {0, 300}},
      {"Shift+Left near the left edge stops at it", {4, 300}, {XK_Shift_L, XK_Left}, {0, 300}},
      {"Shift+Up near the top stops at it", {700, 5}, {XK_Shift_L, XK_Up}, {700, 0}},
      {"Right at the right edge stays", {right, 300}, {XK_Right}, {right, 300}},
      {"Shift+Down near the bottom stops at it",
       {500, bottom - 3},
       {XK_Shift_L, XK_Down},
       {500, bottom}},
      {"the keypad's arrows too", {300, 300}, {XK_KP_Right}, {301, 300}},
  };
  for (const Move &m : moves) {
    SCOPED_TRACE(m.what);
    PointAt(m.from);
    Press(m.chord);
    EXPECT_TRUE(WaitFor([&] { return Shows(m.to); }, 5))
        << "shows " << Texts()["Label_Coor"] << ", not " << Coordinates(m.to);
    const Point at = x->PointerPosition();
    EXPECT_EQ(Coordinates(at), Coordinates(m.to)) << "where the pointer went";
    // The 1x1 sample is the pixel at the new place (the pattern differs pixel by pixel there).
    EXPECT_TRUE(WaitFor([&] { return Texts()["Label1x1"] == Hex(x->Pixel(m.to.x, m.to.y)); }, 2))
        << Texts()["Label1x1"] << " at " << Coordinates(m.to);
  }
}

TEST_F(Keys, LockedTheArrowsStillMoveThePointerButTheValuesHold) {
  PointAt(kTraced);
  Press({XK_space});
  ASSERT_TRUE(WaitFor([&] { return Texts()["LabelLock"] == "LOCKED (space to unlock)"; }));
  const auto frozen = Texts();
  Press({XK_Right});
  ASSERT_TRUE(WaitFor([&] { return x->PointerPosition().x == kTraced.x + 1; }, 5));
  SleepMs(400);
  EXPECT_EQ(Texts(), frozen);
  Press({XK_space});
  EXPECT_TRUE(WaitFor([&] { return Shows({kTraced.x + 1, kTraced.y}); }));
}

TEST_F(Keys, CtrlCAndCtrlDigitsCopyThePanelsHexTexts) {
  PointAt(kTraced);
  ASSERT_EQ(Texts()["Label1x1"], "#C86432");
  // Each copy differs from the one before, so that a copy that did not happen shows.
  const struct {
    KeySym key;
    const char *copied;
  } copies[] = {{XK_2, "#820402"}, {XK_c, "#C86432"}, {XK_3, "#7F0000"}, {XK_1, "#C86432"}};
  for (const auto &c : copies) {
    Press({XK_Control_L, c.key});
    EXPECT_TRUE(WaitFor([&] { return Clipboard() == c.copied; }, 5))
        << XKeysymToString(c.key) << " copied " << Clipboard();
  }
  // Without Control the digits are characters only: nothing is copied.
  Press({XK_2});
  SleepMs(300);
  EXPECT_EQ(Clipboard(), "#C86432");
  EXPECT_EQ(Texts()["LabelLock"], "(Space to lock values)");
}

TEST_F(Keys, CtrlQAndCtrlWCloseTheWindow) {
  // A plain q is a character: it rewrites the lock text and closes nothing.
  Press({XK_q});
  ASSERT_TRUE(WaitFor([&] { return Texts()["LabelLock"] == "(Space to lock values)"; }));
  SleepMs(300);
  ASSERT_TRUE(program->Running());
  for (KeySym key : {XK_w, XK_q}) {
    SCOPED_TRACE(XKeysymToString(key));
    Press({XK_Control_L, key});
    EXPECT_TRUE(WaitFor([&] { return !program->Running(); }, 10)) << "still running";
    // A new one for what follows.
    program = MakeLinuxProgram(std::getenv("MSW_LINUX_EXE"));
    program->Start();
  }
}

} // namespace
