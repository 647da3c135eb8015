// The Windows build's details window, end to end under Wine on Xvfb: opened and closed by keys
// and right-clicks, its magnifier read back from the screen, its rows copied into Wine's
// clipboard, and what a screen reader finds through MSAA.
#include <gtest/gtest.h>

// Before the X headers: Xlib's macros (None, KeyPress) clash with the portable ones.
#include "platform/magnified_picture.h"
#include "window/details_form.h"
#include "window/fswatchet.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "screen_checks.h"
#include "tests/support/process.h"
#include "tests/support/program_under_test.h"
#include "tests/support/test_pattern.h"
#include "tests/support/x_session.h"
#include "windows_inspector.h"

using test_support::ChildProcess;
using test_support::RunCapture;

namespace {

const char kMainTitle[] = "mSwatchet v1.04";

// Controls are numbered from 1 in the order of the details window's stored definition.
std::string ControlOfId(int id) {
  const auto &controls = Form_DetailsDefinition().controls;
  return id >= 1 && id <= static_cast<int>(controls.size())
             ? controls[static_cast<std::size_t>(id - 1)].name
             : "?";
}
int IdOf(const std::string &control) {
  const auto &controls = Form_DetailsDefinition().controls;
  for (std::size_t i = 0; i < controls.size(); ++i)
    if (controls[i].name == control)
      return static_cast<int>(i) + 1;
  return 0;
}

struct Box {
  int left = 0, top = 0, width = 0, height = 0;
};

// The details window as the inspector reads it.
struct Details {
  Box client, outer, owner; // on the desktop
  int grownWidth = 0, grownHeight = 0;
  std::string caption;
  std::map<std::string, std::string> texts, classes;
  std::map<std::string, Box> bounds; // in the client area
};

std::optional<Details> ReadDetails() {
  const auto r = RunCapture(InspectorCommand({"details"}), InspectorEnv(), 60);
  if (r.status != 0)
    return std::nullopt;
  Details d;
  for (const std::string &line : Lines(r.out)) {
    std::istringstream fields(line);
    std::string key;
    fields >> key;
    if (key == "client")
      fields >> d.client.left >> d.client.top >> d.client.width >> d.client.height;
    else if (key == "outer")
      fields >> d.outer.left >> d.outer.top >> d.outer.width >> d.outer.height;
    else if (key == "owner")
      fields >> d.owner.left >> d.owner.top >> d.owner.width >> d.owner.height;
    else if (key == "grown")
      fields >> d.grownWidth >> d.grownHeight;
    else if (key == "caption")
      d.caption = line.size() > 8 ? line.substr(8) : "";
    else if (const auto f = Fields(line); f.size() >= 3) {
      const std::string name = ControlOfId(std::stoi(f[0]));
      d.classes[name] = f[1];
      std::istringstream box(f[2]);
      Box &b = d.bounds[name];
      box >> b.left >> b.top >> b.width >> b.height;
      d.texts[name] = f.size() > 3 ? f[3] : "";
    }
  }
  return d;
}

// What a screen reader reads of one control of the details window.
struct Accessible {
  long role = -1;
  std::string name, action, description;
};
constexpr long kRoleGraphic = 40, kRoleStaticText = 41, kRolePushButton = 43;

std::map<std::string, Accessible> ReadAccessible() {
  std::map<std::string, Accessible> controls;
  const auto r = RunCapture(InspectorCommand({"details-accessible"}), InspectorEnv(), 60);
  for (const std::string &line : Lines(r.out)) {
    const auto f = Fields(line);
    if (f.size() < 3)
      continue;
    Accessible &a = controls[ControlOfId(std::stoi(f[0]))];
    a.role = std::stol(f[1]);
    a.name = f[2];
    a.action = f.size() > 3 ? f[3] : "";
    a.description = f.size() > 4 ? f[4] : "";
  }
  return controls;
}

// The magnifier's look, as the portable picture defines it: cell (column, row) from
// (column * zoom, row * zoom); an outlined square's outermost pixels black, the next white.
constexpr int kCells = 21, kZoom = 8;

class DetailsWindow : public testing::Test {
public:
  static void SetUpTestSuite() {
    x = std::make_unique<XSession>();
    x->ShowPattern(Pattern(x->Width(), x->Height()));
    program = MakeWindowsProgram(std::getenv("MSW_WINDOWS_EXE"), std::getenv("MSW_WINDOWS_INSPECT"),
                                 std::getenv("MSW_E2E_WINEPREFIX"), std::getenv("MSW_WINE_LOADER"),
                                 std::getenv("MSW_WINEARCH"));
    program->Start();
    // Low on the screen: the details window beside it then covers none of the squares read.
    program->MoveTo(0, 420);
  }
  static void TearDownTestSuite() {
    program.reset();
    x.reset();
  }

protected:
  void SetUp() override {
    ASSERT_TRUE(program && program->Running()) << "the program ended";
    // Every case starts unlocked, the details window closed.
    if (Main().texts["LabelLock"] != "(Space to lock values)")
      TypeTo(kMainTitle, "space");
    ASSERT_TRUE(WaitFor([&] { return Main().texts["LabelLock"] == "(Space to lock values)"; }));
    if (ReadDetails())
      TypeTo("mSwatchet details", "Escape");
    ASSERT_TRUE(WaitFor([] { return !ReadDetails(); }));
  }

  static WindowState Main() {
    std::optional<WindowState> w;
    if (!WaitFor([&] { return (w = program->ReadWindow()).has_value(); }, 5))
      throw std::runtime_error("cannot read the main window");
    return *w;
  }

  void TypeTo(const std::string &title, const std::string &key) {
    if (const Window w = x->FindTopLevel(title))
      x->Focus(w);
    x->Type(key);
  }

  void PointAt(Point p) {
    x->MovePointer(p.x, p.y);
    ASSERT_TRUE(WaitFor([&] { return Main().texts["Label_Coor"] == Coordinates(p); }))
        << "not at " << Coordinates(p);
  }

  Details Open() {
    TypeTo(kMainTitle, "F2");
    std::optional<Details> d;
    EXPECT_TRUE(WaitFor([&] { return (d = ReadDetails()).has_value(); }));
    return d.value_or(Details{});
  }

  // Waits until the details window's text of `control` is `want`.
  bool Shows(const std::string &control, const std::string &want) {
    return WaitFor([&] {
      auto d = ReadDetails();
      return d && d->texts[control] == want;
    });
  }

  // A press and release of the secondary button at (x, y).
  void RightClick(int px, int py) {
    x->MovePointer(px, py);
    SleepMs(50);
    XTestFakeButtonEvent(x->Dpy(), 3, True, CurrentTime);
    XSync(x->Dpy(), False);
    SleepMs(30);
    XTestFakeButtonEvent(x->Dpy(), 3, False, CurrentTime);
    XSync(x->Dpy(), False);
  }

  Point MainPanel(const std::string &panel) {
    const WindowState w = Main();
    const Bounds &b = w.bounds.at(panel);
    return {w.clientX + b.left + b.width / 2, w.clientY + b.top + b.height / 2};
  }

  std::string Clipboard() { return RunCapture({"xclip", "-o", "-selection", "clipboard"}).out; }

  // The magnifier's device pixels as the screen shows them, read in one go.
  std::vector<Rgb> MagnifierPixels(const Details &d) {
    const Box &m = d.bounds.at("Magnifier");
    const int side = kCells * kZoom;
    XImage *image = XGetImage(x->Dpy(), DefaultRootWindow(x->Dpy()), d.client.left + m.left,
                              d.client.top + m.top, side, side, AllPlanes, ZPixmap);
    if (!image)
      throw std::runtime_error("cannot read the magnifier");
    std::vector<Rgb> pixels;
    for (int py = 0; py < side; ++py)
      for (int px = 0; px < side; ++px) {
        const unsigned long p = XGetPixel(image, px, py);
        pixels.push_back(MakeRgb(static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF),
                                 static_cast<int>(p & 0xFF)));
      }
    XDestroyImage(image);
    return pixels;
  }

  // Each cell's middle pixels against the pattern around `centre` (on the screen), and the two
  // outlines. Returns the first difference, or "".
  std::string MagnifierShows(const Details &d, Point centre) {
    const std::vector<Rgb> shown = MagnifierPixels(d);
    const std::vector<Rgb> screen = Pattern(x->Width(), x->Height());
    const int side = kCells * kZoom;
    const auto at = [&](int px, int py) { return shown[static_cast<std::size_t>(py) * side + px]; };
    for (int row = 0; row < kCells; ++row)
      for (int column = 0; column < kCells; ++column) {
        const int sx = centre.x - 10 + column, sy = centre.y - 10 + row;
        const Rgb want = screen[static_cast<std::size_t>(sy) * x->Width() + sx];
        // The middle 2 x 2 keep the cell's colour under any grid or outline.
        for (int dy = 3; dy <= 4; ++dy)
          for (int dx = 3; dx <= 4; ++dx)
            if (const Rgb got = at(column * kZoom + dx, row * kZoom + dy); got != want)
              return "cell " + std::to_string(column) + "," + std::to_string(row) + " shows " +
                     HexText(got) + ", the screen " + HexText(want);
      }
    const struct { int first, side; } outlines[] = {{8, 5}, {10, 1}};
    for (const auto &o : outlines) {
      const int a = o.first * kZoom, b = (o.first + o.side) * kZoom - 1;
      for (int i = a; i <= b; ++i) {
        for (const auto &[px, py] : {std::pair{i, a}, {i, b}, {a, i}, {b, i}})
          if (at(px, py) != MakeRgb(0, 0, 0))
            return "outline " + std::to_string(o.side) + " not black at " + std::to_string(px) +
                   "," + std::to_string(py);
        if (i > a && i < b)
          for (const auto &[px, py] : {std::pair{i, a + 1}, {i, b - 1}, {a + 1, i}, {b - 1, i}})
            if (at(px, py) != MakeRgb(255, 255, 255))
              return "outline " + std::to_string(o.side) + " not white at " + std::to_string(px) +
                     "," + std::to_string(py);
      }
    }
    // And every device pixel, grid lines included, as the one definition of the picture draws
    // those screen pixels: nothing smoothed, shifted or left out.
    platform::MagnifiedView view;
    view.side = kCells;
    view.zoom = kZoom;
    view.grid = true;
    view.outlines = {{8, 8, 5}, {10, 10, 1}};
    for (int row = 0; row < kCells; ++row)
      for (int column = 0; column < kCells; ++column)
        view.pixels.push_back(screen[static_cast<std::size_t>(centre.y - 10 + row) * x->Width() +
                                     centre.x - 10 + column]);
    const platform::Picture picture = platform::MagnifiedPicture(view);
    for (int py = 0; py < side; ++py)
      for (int px = 0; px < side; ++px)
        if (at(px, py) != picture.At(px, py))
          return "device pixel " + std::to_string(px) + "," + std::to_string(py) + " shows " +
                 HexText(at(px, py)) + ", the picture " + HexText(picture.At(px, py));
    return "";
  }

  // The cells' colours (each cell's middle pixel), averaged as the 20x20 panel averages: the
  // sum of each channel over the 441, rounded down.
  Rgb CellAverage(const Details &d) {
    const std::vector<Rgb> shown = MagnifierPixels(d);
    const int side = kCells * kZoom;
    long sum[3] = {};
    for (int row = 0; row < kCells; ++row)
      for (int column = 0; column < kCells; ++column) {
        const Rgb c = shown[static_cast<std::size_t>(row * kZoom + 3) * side + column * kZoom + 3];
        for (int channel = 0; channel < 3; ++channel)
          sum[channel] += c >> (8 * channel) & 0xFF;
      }
    const long n = kCells * kCells;
    return MakeRgb(static_cast<int>(sum[0] / n), static_cast<int>(sum[1] / n),
                   static_cast<int>(sum[2] / n));
  }

  // Locks the values: the pointer may then go to the details window, or a panel, and what they
  // show stays the square's.
  void Lock() {
    TypeTo(kMainTitle, "space");
    ASSERT_TRUE(WaitFor([&] { return Main().texts["LabelLock"] == "LOCKED (space to unlock)"; }));
  }

  static std::unique_ptr<XSession> x;
  static std::unique_ptr<ProgramUnderTest> program;
};

std::unique_ptr<XSession> DetailsWindow::x;
std::unique_ptr<ProgramUnderTest> DetailsWindow::program;

TEST_F(DetailsWindow, OpensBesideTheMainWindowAtAFixedSizeAndClosesByKey) {
  Details d = Open();
  EXPECT_EQ(d.caption, "mSwatchet details");
  // Right of the main window, top edges level.
  EXPECT_EQ(d.outer.left, d.owner.left + d.owner.width);
  EXPECT_EQ(d.outer.top, d.owner.top);
  // Fixed in its outer size, as the main window is; the frame takes its share.
  const platform::FormDef &def = Form_DetailsDefinition();
  EXPECT_EQ(d.outer.width, def.maxWidth);
  EXPECT_EQ(d.outer.height, def.maxHeight);
  EXPECT_EQ(d.grownWidth, def.maxWidth) << "it can be resized";
  EXPECT_EQ(d.grownHeight, def.maxHeight) << "it can be resized";
  EXPECT_LT(d.client.width, d.outer.width);
  // Opened, it has the keys: a bare Escape closes it, and the keys go back to the main window,
  // where F2 opens it again.
  x->Type("Escape");
  EXPECT_TRUE(WaitFor([] { return !ReadDetails(); })) << "Escape left it open";
  x->Type("F2");
  EXPECT_TRUE(WaitFor([] { return ReadDetails().has_value(); })) << "F2 did not open it";
  TypeTo("mSwatchet details", "F2");
  EXPECT_TRUE(WaitFor([] { return !ReadDetails(); })) << "F2 left it open";
  // The main window's texts are what they were: Escape typed nothing into them.
  EXPECT_EQ(Main().texts["LabelLock"], "(Space to lock values)");

  // With the main window at the screen's right edge, it opens on the left, top edges level.
  program->MoveTo(x->Width() - d.owner.width, 420);
  d = Open();
  EXPECT_EQ(d.owner.left, x->Width() - d.owner.width);
  EXPECT_EQ(d.outer.left, d.owner.left - d.outer.width);
  EXPECT_EQ(d.outer.top, d.owner.top);
  TypeTo("mSwatchet details", "Escape");
  EXPECT_TRUE(WaitFor([] { return !ReadDetails(); }));
  program->MoveTo(0, 420);
}

TEST_F(DetailsWindow, GoesWithTheMainWindowsMinimisingAndItsOwnCloseBox) {
  const Details opened = Open();
  const auto inspect = [](const char *what) {
    return RunCapture(InspectorCommand({what}), InspectorEnv(), 60).status;
  };
  ASSERT_EQ(inspect("minimize"), 0);
  EXPECT_TRUE(WaitFor([] { return !ReadDetails(); })) << "it stayed while the main one went";
  ASSERT_EQ(inspect("restore"), 0);
  std::optional<Details> back;
  EXPECT_TRUE(WaitFor([&] { return (back = ReadDetails()).has_value(); }));
  EXPECT_EQ(back.value_or(Details{}).outer.left, opened.outer.left);
  // Its close box closes it, and it opens again after as often as asked.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(inspect("details-close"), 0);
    EXPECT_TRUE(WaitFor([] { return !ReadDetails(); })) << "round " << round;
    Open();
  }
  // Closed, a minimise and a restore of the main window bring nothing back.
  TypeTo("mSwatchet details", "Escape");
  ASSERT_TRUE(WaitFor([] { return !ReadDetails(); }));
  ASSERT_EQ(inspect("minimize"), 0);
  ASSERT_EQ(inspect("restore"), 0);
  SleepMs(500);
  EXPECT_FALSE(ReadDetails());
}

TEST_F(DetailsWindow, TheMagnifierShowsTheTicksSquareAndFreezesWithTheLock) {
  PointAt(kTraced);
  Details d = Open();
  ASSERT_EQ(d.classes["Magnifier"], "TMagnifier");
  EXPECT_EQ(d.texts["Magnifier"], "magnifier");
  std::string difference;
  EXPECT_TRUE(WaitFor([&] { return (difference = MagnifierShows(d, kTraced)).empty(); }))
      << difference;
  // Locked, the pointer moves and the picture stays.
  TypeTo(kMainTitle, "space");
  ASSERT_TRUE(WaitFor([&] { return Main().texts["LabelLock"] == "LOCKED (space to unlock)"; }));
  x->MovePointer(kFrozen.x, kFrozen.y);
  SleepMs(600);
  EXPECT_EQ(MagnifierShows(d, kTraced), "") << "it moved while locked";
  TypeTo(kMainTitle, "space");
  EXPECT_TRUE(WaitFor([&] { return (difference = MagnifierShows(d, kFrozen)).empty(); }))
      << difference;
  // At the screen's corner the cells off the screen show what the 20x20 average counted there
  // (under Wine, whatever its copy gives): the cells average to the panel's colour.
  const Point corner{x->Width() - 1, x->Height() - 1};
  PointAt(corner);
  std::string average, panel;
  EXPECT_TRUE(WaitFor([&] {
    average = HexText(CellAverage(d));
    panel = Main().texts["Label20x20"];
    return average == panel;
  })) << "the cells average to "
      << average << ", the 20x20 panel shows " << panel;
}

TEST_F(DetailsWindow, RowsCopyByClickAndKeyAndEachCopyIsAnnouncedOnce) {
  PointAt(kTraced);
  const auto started = StartListener();
  ASSERT_TRUE(started);
  ChildProcess &listener = *started;
  const auto alerts = [&] {
    listener.ReadOutput(50);
    std::vector<std::string> said;
    for (const std::string &line : Lines(listener.Out()))
      if (line.rfind("alert\t", 0) == 0 && line.rfind("alert\tLocked", 0) != 0)
        said.push_back(line.substr(6));
    return said;
  };
  // The reader fetches each alert as it comes; under Wine one fetched while the program is busy
  // with the one before can be told first, so each action waits for its word.
  const auto heard = [&](std::size_t count) {
    return WaitFor([&] { return alerts().size() >= count; }, 20);
  };
  Details d = Open();
  ASSERT_TRUE(Shows("RowHexUpper", "#C86432"));
  Lock();
  d = *ReadDetails();
  // A click on the rgb row, then the key of the first row.
  const Box &rgb = d.bounds.at("RowRgb");
  x->Click(d.client.left + rgb.left + rgb.width / 2, d.client.top + rgb.top + rgb.height / 2);
  EXPECT_TRUE(WaitFor([&] { return Clipboard() == d.texts["RowRgb"]; }, 5)) << Clipboard();
  EXPECT_EQ(d.texts["RowRgb"], "rgb(200, 100, 50)");
  EXPECT_TRUE(heard(1));
  TypeTo("mSwatchet details", "1");
  EXPECT_TRUE(WaitFor([&] { return Clipboard() == "#C86432"; }, 5)) << Clipboard();
  EXPECT_TRUE(heard(2));
  // R: this colour becomes the reference, and its contrast line is read against it.
  TypeTo("mSwatchet details", "r");
  EXPECT_TRUE(Shows("PanelReference", "#C86432"));
  EXPECT_TRUE(WaitFor([&] {
    auto now = ReadDetails();
    return now && now->texts["LabelReference"].find("1.00 to 1") != std::string::npos;
  })) << ReadDetails().value_or(Details{}).texts["LabelReference"];
  EXPECT_TRUE(heard(3));
  SleepMs(1000); // ticks go on: none of them may say anything
  const std::vector<std::string> expected = {"Copied rgb(200, 100, 50)", "Copied #C86432",
                                             "Reference #C86432"};
  EXPECT_EQ(alerts(), expected);
}

TEST_F(DetailsWindow, ARightClickOnAPanelChoosesItsSquare) {
  PointAt(kTraced);
  Lock(); // the panels are under the pointer next
  // Closed, a right-click opens it on that square.
  RightClick(MainPanel("Panel5x5").x, MainPanel("Panel5x5").y);
  EXPECT_TRUE(Shows("LabelChosen", "5x5 at x=640, y=200"));
  EXPECT_TRUE(Shows("RowHexUpper", "#820402"));
  // Open, another panel's right-click chooses its square.
  const Point panel20 = MainPanel("Panel20x20");
  RightClick(panel20.x, panel20.y);
  EXPECT_TRUE(Shows("RowHexUpper", "#7F0000"));
  // And the panel already chosen closes it again, as F2 does.
  RightClick(panel20.x, panel20.y);
  EXPECT_TRUE(WaitFor([] { return !ReadDetails(); }));
  // A left click still copies, and chooses nothing.
  x->Click(panel20.x, panel20.y);
  EXPECT_TRUE(WaitFor([&] { return Clipboard() == "#7F0000"; }, 5)) << Clipboard();
  EXPECT_FALSE(ReadDetails());
  // Back to the 1x1 for the cases after this one.
  RightClick(MainPanel("Panel1x1").x, MainPanel("Panel1x1").y);
  EXPECT_TRUE(Shows("RowHexUpper", "#C86432"));
}

TEST_F(DetailsWindow, AScreenReaderReadsRowsLinesAndTheMagnifier) {
  PointAt(kTraced);
  Open();
  ASSERT_TRUE(Shows("RowHexUpper", "#C86432"));
  const Details d = *ReadDetails();
  std::map<std::string, Accessible> read;
  ASSERT_TRUE(WaitFor([&] { return (read = ReadAccessible()).size() >= 7; }, 20));
  for (const char *row : kDetailsRowNames) {
    const Accessible &a = read[row];
    EXPECT_EQ(a.role, kRolePushButton) << row;
    EXPECT_EQ(a.action, "Copy") << row;
    // Named by what it shows, after the format's name.
    const std::string shown = d.texts.at(row);
    EXPECT_EQ(a.name, d.texts.at(std::string("Name") + row) + ": " + shown) << row;
  }
  EXPECT_EQ(read["RowRgb"].name, "RGB: rgb(200, 100, 50)");
  for (const char *line : kDetailsContrastNames) {
    EXPECT_EQ(read[line].role, kRoleStaticText) << line;
    EXPECT_EQ(read[line].name, d.texts.at(line)) << line;
  }
  EXPECT_EQ(read["LabelWhite"].name.rfind("against white: ", 0), 0u) << read["LabelWhite"].name;
  EXPECT_EQ(read["Magnifier"].role, kRoleGraphic);
  EXPECT_EQ(read["Magnifier"].description, "21 x 21 square around x=640, y=200, magnified 8 times");
  // The row's default action copies, as its click does.
  ASSERT_EQ(RunCapture(InspectorCommand({"details-act", std::to_string(IdOf("RowHsl"))}),
                       InspectorEnv(), 60)
                .status,
            0);
  EXPECT_TRUE(WaitFor([&] { return Clipboard() == d.texts.at("RowHsl"); }, 5)) << Clipboard();

  // As the pointer moves, a row read before tells its new name, as the main window's panels do.
  const auto started = StartListener();
  ASSERT_TRUE(started);
  ChildProcess &listener = *started;
  x->MovePointer(kFrozen.x, kFrozen.y);
  const std::string renamed = "name\t" + std::to_string(IdOf("RowHexUpper")) + "\tHEX: #0A141E";
  EXPECT_TRUE(WaitFor([&] {
    listener.ReadOutput(50);
    return listener.Out().find(renamed) != std::string::npos;
  })) << listener.Out();
}

// Last, as it ends the program: the main window's close takes the details window with it.
TEST_F(DetailsWindow, ClosesWithTheMainWindow) {
  Open();
  ASSERT_NE(x->FindTopLevel("mSwatchet details"), 0u);
  EXPECT_EQ(program->Close(), 0);
  EXPECT_TRUE(WaitFor([&] { return x->FindTopLevel("mSwatchet details") == 0; }, 10));
  program.reset();
}

} // namespace
