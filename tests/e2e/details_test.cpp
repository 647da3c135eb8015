// The details window of the native program, from outside on its own Xvfb: opened and closed
// by F2, Escape and a right-click, its magnifier's pixels read back from the screen against
// the pixels under it, its rows copied by clicks and keys, frozen while locked.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/magnified_picture.h"
#include "tests/support/process.h"
#include "tests/support/program_under_test.h"
#include "tests/support/test_pattern.h"
#include "tests/support/x_property.h"
#include "tests/support/x_session.h"

using test_support::RunCapture;

namespace {

// Device pixels along one side of a magnified cell: the 21 sampled columns make a picture 21 * 8 =
// 168 wide, and the centre column 10 covers pixels 80 to 87.
constexpr int kZoom = 8;
// The order is part of the test: the row at index i is the one copied by digit key i + 1, so
// RowHexUpper goes with 1 and RowWords with 7.
const char *const kRows[] = {"RowHexUpper", "RowHexLower", "RowRgb",  "RowHsl",
                             "RowHsv",      "RowOklch",    "RowWords"};

// A copy of one control's state at the moment it was read; it does not follow later changes on the
// screen.
struct Control {
  std::string text;
  Point origin; // on the screen
  int width = 0, height = 0;
};

// The cases share one X session and one running program, so state carries over between them. SetUp
// restores the lock and the closed window, but not the chosen square: the first case relies on the
// initial 1x1, and the last one ends the program. Keep both in their places when adding cases.
class Details : public testing::Test {
public:
  // The pattern goes up before the program starts, so the screen already holds known colours at
  // the first sample.
  static void SetUpTestSuite() {
    x = std::make_unique<XSession>();
    x->ShowPattern(Pattern(x->Width(), x->Height()));
    program = MakeLinuxProgram(std::getenv("MSW_LINUX_EXE"));
    program->Start();
    // Low on the screen, so that the details window beside it leaves the traced square free.
    program->MoveTo(0, 600);
  }
  // Reverse order of creation: the program goes while its display still exists.
  static void TearDownTestSuite() {
    program.reset();
    x.reset();
  }

protected:
  // Brings the program back to unlocked and closed, whatever the previous case left. Keys are sent
  // without knowing when the program handles them, hence a wait after each step. The check for a
  // running program comes first, so that an earlier crash is reported as such and not as a
  // timeout.
  void SetUp() override {
    ASSERT_TRUE(program->Running()) << "the program ended";
    if (Main()["LabelLock"] != "(Space to lock values)")
      Press(MainWindow(), {XK_space});
    ASSERT_TRUE(WaitFor([&] { return Main()["LabelLock"] == "(Space to lock values)"; }));
    if (Open())
      Press(DetailsWindow(), {XK_Escape});
    ASSERT_TRUE(WaitFor([&] { return !Open(); }));
  }

  // An unreadable window gives an empty map, and a missing label then reads as an empty text, so
  // polling conditions simply stay false and try again.
  std::map<std::string, std::string> Main() {
    const auto w = program->ReadWindow();
    return w ? w->texts : std::map<std::string, std::string>{};
  }
  // Both windows are looked up by title on each call, so no window id is held across a close and
  // reopen.
  Window MainWindow() { return x->FindTopLevel("mSwatchet v1.04"); }
  Window DetailsWindow() { return x->FindTopLevel("mSwatchet details"); }

  // A window that exists but is unmapped counts as closed; existence alone would not tell the two
  // apart.
  bool Open() {
    const Window w = DetailsWindow();
    XWindowAttributes a{};
    return w && XGetWindowAttributes(x->Dpy(), w, &a) && a.map_state == IsViewable;
  }

  // Reads the controls from outside, through X alone: a child window counts as a control when it
  // carries the _MSW_CONTROL_NAME property, and its text is its WM_NAME. Without a details window
  // the map is empty.
  std::map<std::string, Control> Shown() {
    std::map<std::string, Control> controls;
    Display *dpy = x->Dpy();
    const Window w = DetailsWindow();
    if (!w)
      return controls;
    for (const Window c : test_support::ChildWindows(dpy, w)) {
      const std::string name =
          test_support::PropertyBytes(dpy, c, XInternAtom(dpy, "_MSW_CONTROL_NAME", False));
      XWindowAttributes a{};
      if (name.empty() || !XGetWindowAttributes(dpy, c, &a))
        continue;
      Control control;
      control.text = test_support::PropertyBytes(dpy, c, XInternAtom(dpy, "WM_NAME", False));
      Window child;
      // A child's own position is relative to its parent; pixel reads and clicks need it relative
      // to the root window.
      XTranslateCoordinates(dpy, c, DefaultRootWindow(dpy), 0, 0, &control.origin.x,
                            &control.origin.y, &child);
      control.width = a.width;
      control.height = a.height;
      controls[name] = control;
    }
    return controls;
  }
  std::string Text(const std::string &control) { return Shown()[control].text; }

  // Keys go down in the given order and up in reverse, so a modifier put first stays held for the
  // whole chord. The window gets the focus first, because XTest keys go wherever the focus is.
  void Press(Window w, const std::vector<KeySym> &chord) {
    Display *dpy = x->Dpy();
    x->Focus(w);
    for (KeySym k : chord)
      XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, k), True, CurrentTime);
    XSync(dpy, False);
    SleepMs(20);
    for (auto k = chord.rbegin(); k != chord.rend(); ++k)
      XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, *k), False, CurrentTime);
    XSync(dpy, False);
  }

  // This moves the real pointer, so an unlocked program samples the clicked spot from then on.
  // Button 1 is the left one, 3 the right.
  void Click(Point p, unsigned button) {
    x->MovePointer(p.x, p.y);
    SleepMs(50);
    XTestFakeButtonEvent(x->Dpy(), button, True, CurrentTime);
    XSync(x->Dpy(), False);
    SleepMs(30);
    XTestFakeButtonEvent(x->Dpy(), button, False, CurrentTime);
    XSync(x->Dpy(), False);
  }
  // The middle of a control of the main window.
  Point OnMain(const std::string &control) {
    // Needs a readable main window and an existing control name. Bounds are relative to the client
    // area: a control at left 10 with width 40 is clicked 30 to the right of clientX.
    const auto w = program->ReadWindow();
    const Bounds b = w->bounds.at(control);
    return {w->clientX + b.left + b.width / 2, w->clientY + b.top + b.height / 2};
  }

  // Expects the window closed and the values unlocked, as SetUp leaves them: F2 toggles, and
  // locked coordinates would not reach p. Waiting for the coordinates before F2 makes sure the
  // program has sampled p.
  void OpenAt(Point p) {
    x->MovePointer(p.x, p.y);
    ASSERT_TRUE(WaitFor([&] { return Main()["Label_Coor"] == Coordinates(p); }));
    Press(MainWindow(), {XK_F2});
    ASSERT_TRUE(WaitFor([&] { return Open(); })) << "F2 opens it";
    // The square chosen last stays chosen: the first case finds the 1x1.
    ASSERT_TRUE(WaitFor([&] {
      const std::string chosen = Text("LabelChosen");
      // Compares the end alone, since the size in front depends on the square an earlier case
      // chose.
      return chosen.ends_with(" at " + Coordinates(p));
    }));
  }

  std::string Clipboard() { return RunCapture({"xclip", "-o", "-selection", "clipboard"}).out; }

  // The screen's pixels of the 21 x 21 square around p, read by the test itself.
  std::vector<Rgb> SquareAround(Point p) {
    // Filled row by row, so the pixel at (dx, dy) has index (dy + 10) * 21 + dx + 10, and p itself
    // has index 220.
    std::vector<Rgb> pixels;
    for (int dy = -10; dy <= 10; ++dy)
      for (int dx = -10; dx <= 10; ++dx) {
        const int px = p.x + dx, py = p.y + dy;
        const bool on = px >= 0 && py >= 0 && px < x->Width() && py < x->Height();
        // Pixels beyond the screen are expected as white. With p four columns from the right
        // border, dx up to 3 is on the screen and dx 4 to 10 is not.
        pixels.push_back(on ? x->Pixel(px, py) : MakeRgb(255, 255, 255));
      }
    return pixels;
  }
  // The magnifier's cell (column, row), read at its middle.
  Rgb Cell(const Control &magnifier, int column, int row) {
    // The middle, 4 pixels into the cell, stays clear of the grid lines and outlines drawn along
    // the cell's borders.
    return x->Pixel(magnifier.origin.x + column * kZoom + kZoom / 2,
                    magnifier.origin.y + row * kZoom + kZoom / 2);
  }

  static std::unique_ptr<XSession> x;
  static std::unique_ptr<ProgramUnderTest> program;
};

std::unique_ptr<XSession> Details::x;
std::unique_ptr<ProgramUnderTest> Details::program;

TEST_F(Details, F2AndEscapeOpenAndCloseItBesideTheMainWindow) {
  OpenAt(kTraced);
  EXPECT_EQ(Text("LabelChosen"), "1x1 at " + Coordinates(kTraced)) << "the 1x1 by default";
  const auto main = program->ReadWindow();
  XWindowAttributes a{};
  Window child;
  int left = 0, top = 0;
  XGetWindowAttributes(x->Dpy(), DetailsWindow(), &a);
  XTranslateCoordinates(x->Dpy(), DetailsWindow(), DefaultRootWindow(x->Dpy()), 0, 0, &left, &top,
                        &child);
  EXPECT_EQ(left, main->clientX + main->clientWidth) << "beside the main window, on its right";
  EXPECT_LE(top + a.height, x->Height()) << "within the screen";
  Press(DetailsWindow(), {XK_Escape});
  EXPECT_TRUE(WaitFor([&] { return !Open(); })) << "Escape closes it";
  Press(MainWindow(), {XK_F2});
  ASSERT_TRUE(WaitFor([&] { return Open(); }));
  Press(DetailsWindow(), {XK_F2});
  EXPECT_TRUE(WaitFor([&] { return !Open(); })) << "F2 closes it from itself too";
  Press(MainWindow(), {XK_F2});
  ASSERT_TRUE(WaitFor([&] { return Open(); }));
  Press(MainWindow(), {XK_F2});
  EXPECT_TRUE(WaitFor([&] { return !Open(); })) << "and from the main window";
  // Seven characters are "#" and six hex digits; a typed character would change the length.
  EXPECT_EQ(Main()["Label1x1"].size(), 7u) << "F2 typed nothing there";
}

TEST_F(Details, MagnifierShowsThePixelsUnderItAndTheOutlines) {
  const Point edge{x->Width() - 4, 100}; // seven columns off the screen
  for (const Point p : {kTraced, edge}) {
    SCOPED_TRACE(Coordinates(p));
    OpenAt(p);
    const std::vector<Rgb> under = SquareAround(p);
    const Control magnifier = Shown()["Magnifier"];
    ASSERT_EQ(magnifier.width, 21 * kZoom);
    // Counted and checked once, so a wrong picture gives one failure instead of up to 441.
    int differing = 0;
    for (int row = 0; row < 21; ++row)
      for (int column = 0; column < 21; ++column)
        differing +=
            Cell(magnifier, column, row) != under[static_cast<std::size_t>(row) * 21 + column];
    EXPECT_EQ(differing, 0) << "cells unlike the pixel under them";
    // Every device pixel, grid lines included, as the one definition of the picture has it.
    platform::MagnifiedView view;
    view.side = 21;
    view.zoom = kZoom;
    view.grid = true;
    view.pixels.assign(under.begin(), under.end());
    // First column, first row and side, in cells: the 5x5 around centre cell 10 starts at 8, the
    // 1x1 at 10.
    view.outlines = {{8, 8, 5}, {10, 10, 1}};
    const platform::Picture picture = platform::MagnifiedPicture(view);
    int unlike = 0;
    for (int y = 0; y < picture.height; ++y)
      for (int px = 0; px < picture.width; ++px)
        unlike += x->Pixel(magnifier.origin.x + px, magnifier.origin.y + y) != picture.At(px, y);
    EXPECT_EQ(unlike, 0) << "device pixels unlike the picture's";
    // The outlines: black on the squares' outermost device pixels, white inside them.
    struct Ring {
      int first, last;
    };
    // In device pixels the 5x5 ring runs from 64 to 103 and the 1x1 ring from 80 to 87. These
    // colours are spelled out here because the comparison above takes its expectation from
    // MagnifiedPicture, and would accept a mistake made there.
    for (const Ring ring : {Ring{8 * kZoom, 13 * kZoom - 1}, Ring{10 * kZoom, 11 * kZoom - 1}})
      for (int i = ring.first; i <= ring.last; ++i) {
        const Point o = magnifier.origin;
        EXPECT_EQ(x->Pixel(o.x + i, o.y + ring.first), MakeRgb(0, 0, 0)) << i;
        EXPECT_EQ(x->Pixel(o.x + ring.last, o.y + i), MakeRgb(0, 0, 0)) << i;
        // The corners are left out: at both ends the column just inside the left edge crosses the
        // black top and bottom edges.
        if (i > ring.first && i < ring.last) {
          EXPECT_EQ(x->Pixel(o.x + ring.first + 1, o.y + i), MakeRgb(255, 255, 255)) << i;
        }
      }
    Press(DetailsWindow(), {XK_Escape});
    ASSERT_TRUE(WaitFor([&] { return !Open(); }));
  }
}

TEST_F(Details, ClicksAndKeysCopyEachRow) {
  OpenAt(kTraced);
  // Red 200, green 100, blue 50, for instance, gives this text: hue 60 * (100 - 50) / 150 = 20,
  // saturation 150 / 250 = 60%, lightness 250 / 510 = 49%.
  EXPECT_EQ(Text("RowHsl"), "hsl(20, 60%, 49%)");
  EXPECT_EQ(Text("RowWords"), "dark orange");
  // Every row differs from the one before it, so each copy shows on the clipboard.
  const std::map<std::string, Control> rows = Shown();
  const KeySym digits[] = {XK_1, XK_2, XK_3, XK_4, XK_5, XK_6, XK_7};
  for (std::size_t i = 0; i < std::size(kRows); ++i) {
    const std::string &text = rows.at(kRows[i]).text;
    Press(DetailsWindow(), {digits[i]});
    EXPECT_TRUE(WaitFor([&] { return Clipboard() == text; }, 5))
        << kRows[i] << " by its key: " << Clipboard();
  }
  // A click moves the pointer over the row, which the main window would then sample: locked,
  // the rows keep the traced pixel's texts.
  Press(MainWindow(), {XK_space});
  ASSERT_TRUE(WaitFor([&] { return Main()["LabelLock"] == "LOCKED (space to unlock)"; }));
  // The key loop left the last row's text on the clipboard, so the first click's copy shows as a
  // change too.
  for (const char *name : kRows) {
    const Control &row = rows.at(name);
    Click({row.origin.x + row.width / 2, row.origin.y + row.height / 2}, 1);
    EXPECT_TRUE(WaitFor([&] { return Clipboard() == row.text; }, 5))
        << name << " by a click: " << Clipboard();
  }
}

TEST_F(Details, LockedNothingMovesAndRightClickChoosesTheSquare) {
  OpenAt(kTraced);
  Press(MainWindow(), {XK_space});
  ASSERT_TRUE(WaitFor([&] { return Main()["LabelLock"] == "LOCKED (space to unlock)"; }));
  const Control magnifier = Shown()["Magnifier"];
  std::vector<Rgb> before;
  // The diagonal touches each of the 21 rows and columns once, enough to notice a shifted picture
  // with few pixel reads.
  for (int i = 0; i < 21; ++i)
    before.push_back(Cell(magnifier, i, i));
  const std::map<std::string, Control> shown = Shown();
  x->MovePointer(kOneRed.x, kOneRed.y);
  SleepMs(600); // six ticks
  std::vector<Rgb> after;
  for (int i = 0; i < 21; ++i)
    after.push_back(Cell(magnifier, i, i));
  EXPECT_EQ(after, before) << "the magnifier moved while locked";
  for (const auto &[name, control] : Shown())
    EXPECT_EQ(control.text, shown.at(name).text) << name;

  // Locked, a right-click still chooses: the rows show the frozen 20x20 panel's colour.
  Click(OnMain("Panel20x20"), 3);
  EXPECT_TRUE(WaitFor([&] { return Text("RowHexUpper") == Main()["Label20x20"]; }));
  // The pointer is now on the panel, yet the text keeps the position sampled before the lock.
  EXPECT_EQ(Text("LabelChosen"), "20x20 at " + Coordinates(kTraced));
  EXPECT_TRUE(Open());
  Click(OnMain("Panel20x20"), 3);
  EXPECT_TRUE(WaitFor([&] { return !Open(); })) << "the same panel again closes it";
  // Closed, a right-click opens it on that panel's square.
  Click(OnMain("Panel5x5"), 3);
  ASSERT_TRUE(WaitFor([&] { return Open(); }));
  EXPECT_TRUE(WaitFor([&] { return Text("RowHexUpper") == Main()["Label5x5"]; }));
  EXPECT_EQ(Text("LabelChosen"), "5x5 at " + Coordinates(kTraced));
}

// Last: it ends the program.
TEST_F(Details, ClosesWithTheMainWindow) {
  OpenAt(kTraced);
  EXPECT_EQ(program->Close(), 0);
  // Stricter than Open(): a window merely hidden would fail here, since it must no longer exist.
  EXPECT_FALSE(DetailsWindow()) << "the details window outlived the main one";
}

} // namespace
