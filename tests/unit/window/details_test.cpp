// The details window on the fake back end: what it shows for hand-worked colours, how the main
// window opens, feeds and closes it, and that its magnifier shows the tick's own capture.
#include <gtest/gtest.h>

#include "fake_backend.h"
#include "window/fswatchet.h"

using platform::Colour;
using platform::Key;
using platform::Rgb;

namespace {

constexpr Colour kOrange = Rgb(200, 100, 50); // #C86432
constexpr Colour kGrey = Rgb(128, 128, 128);

// Calls DetailsTextsOf directly, with no form or back end, so a failure here lies in the
// arithmetic or the wording and not in the window.
TEST(DetailsTexts, HandWorkedColourAndReference) {
  DetailsInput input;
  input.sampled = true;
  input.pointer = {500, -3};
  input.chosen = Sample::k5x5;
  input.colour = kOrange;
  DetailsTexts texts = DetailsTextsOf(input);
  EXPECT_EQ(texts.chosen, u"5x5 at x=500, y=-3");
  const std::pair<Text, Text> rows[] = {
      {u"HEX", u"#C86432"},           {u"hex", u"#c86432"},
      {u"RGB", u"rgb(200, 100, 50)"}, {u"HSL", u"hsl(20, 60%, 49%)"},
      {u"HSV", u"hsv(20, 75%, 78%)"}, {u"OKLCH", u"oklch(61.38% 0.14226 45.08)"},
      {u"words", u"dark orange"}};
  // Ends the test on a wrong count, because the loop below indexes texts.rows by the expected
  // table's size.
  ASSERT_EQ(texts.rows.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(texts.rows[i].name, rows[i].first);
    EXPECT_EQ(texts.rows[i].text, rows[i].second);
    EXPECT_EQ(texts.rows[i].accessible, rows[i].first + u": " + rows[i].second);
  }
  // L = 0.21624: (1.05 / 0.26624) = 3.9438, (0.26624 / 0.05) = 5.3248.
  EXPECT_EQ(texts.contrast[0], u"against white: 3.94 to 1, AA for large text only");
  // The limits are 3 for large text at AA, 4.5 for all text at AA and for large text at AAA, and 7
  // for all text at AAA. White's 3.94 passes only the first; black's 5.32 passes all but the last.
  EXPECT_EQ(texts.contrast[1], u"against black: 5.32 to 1, AA for all text, AAA for large text");
  EXPECT_EQ(texts.contrast[2], u"against the reference: none set (R sets it)");
  EXPECT_EQ(texts.reference, u"none");
  EXPECT_EQ(texts.magnifier, u"21 x 21 square around x=500, y=-3, magnified 8 times");

  // Grey's L = 0.21586: the two are 1.0014 apart, shown truncated.
  input.reference = kGrey;
  texts = DetailsTextsOf(input);
  // Truncating keeps number and verdict in step near a limit: 4.496 rounded would read 4.50 beside
  // a verdict that it fails.
  EXPECT_EQ(texts.contrast[2], u"against #808080: 1.00 to 1, fails for all text and non-text");
  EXPECT_EQ(texts.reference, u"#808080");
}

TEST(DetailsTexts, BeforeTheFirstTickNothingPretendsToBeAColour) {
  const DetailsInput input;
  const DetailsTexts texts = DetailsTextsOf(input);
  for (const DetailsRow &row : texts.rows)
    EXPECT_EQ(row.text, u"-");
  // A side of 0 means there is no picture, so its pixels must not be indexed.
  EXPECT_EQ(MagnifiedViewOf(input).side, 0);
}

// Builds the main form on the fake back end, with no tick run yet. Each test drives it through the
// back end's input helpers or a form's stored events, then reads what the controls were given.
class DetailsWindow : public testing::Test {
protected:
  DetailsWindow() : app(backend) {
    platform::Application = &app;
    app.MainFormOnTaskBar = true;
    app.CreateForm(Form_mSwatch);
    // A known 21 x 21 around the pointer: each pixel its own colour, the middle orange.
    for (int dy = -10; dy <= 10; ++dy)
      for (int dx = -10; dx <= 10; ++dx)
        backend.screen.Set(500 + dx, 300 + dy, Rgb(dx + 10, dy + 10, 7));
    // Replaces the Rgb(10, 10, 7) the loop put there. One odd pixel in the middle makes the 1x1
    // sample differ from the averages of the larger squares.
    backend.screen.Set(500, 300, kOrange);
  }
  // Runs before the members are destroyed, so the global Application does not keep pointing at a
  // dead app when the next test starts.
  ~DetailsWindow() override {
    platform::Application = nullptr;
    Form_mSwatch = nullptr;
  }
  // Asks count first, because operator[] would add an empty record and later checks that the form
  // was never made would fail. A closed form keeps its record, so visible decides.
  bool Open() {
    return backend.forms.count("Form_Details") && backend.forms["Form_Details"].visible;
  }
  const Text &Row(std::size_t i) { return backend.TextOf(kDetailsRowNames[i]); }

  // Declared before app, which is built on it, so it is also destroyed after app.
  FakeBackend backend;
  platform::TApplication app;
};

TEST_F(DetailsWindow, F2AndEscapeOpenAndCloseAndNothingRunsWhileClosed) {
  backend.Tick();
  EXPECT_EQ(backend.forms.count("Form_Details"), 0u) << "made at its first opening";
  backend.Press(Key::F2);
  ASSERT_TRUE(Open());
  EXPECT_EQ(backend.forms["Form_Details"].owner, "Form_mSwatch");
  EXPECT_EQ(Row(0), u"#C86432") << "opened after a tick: it shows that tick at once";

  // Goes to the details form's own handler, as a key does when that window has the focus; the F2
  // above went in through the back end's Press.
  backend.forms["Form_Details"].events.onCommandKey({Key::Escape});
  EXPECT_FALSE(Open());
  int writes = 0;
  for (const char *name : kDetailsRowNames)
    writes += backend.controls[name].writes;
  // Outside the painted square, so this tick reads new colours. With the pointer still, unchanged
  // texts would not be written anyway and equal counts would prove nothing.
  backend.pointer = {400, 200};
  backend.Tick();
  int after = 0;
  for (const char *name : kDetailsRowNames)
    after += backend.controls[name].writes;
  EXPECT_EQ(after, writes) << "a closed window is not written";

  backend.Press(Key::F2);
  EXPECT_TRUE(Open());
  backend.forms["Form_Details"].events.onCommandKey({Key::F2});
  EXPECT_FALSE(Open());
}

TEST_F(DetailsWindow, RightClickChoosesTheSquareAndOpens) {
  backend.Tick();
  backend.RightClick("Panel5x5");
  ASSERT_TRUE(Open());
  EXPECT_EQ(Row(0), backend.TextOf("Label5x5"));
  // Guards the check above: if both labels held the same text, a window stuck on the 1x1 square
  // would pass too.
  EXPECT_NE(Row(0), backend.TextOf("Label1x1"));
  EXPECT_EQ(backend.TextOf("LabelChosen"), u"5x5 at x=500, y=300");
  backend.RightClick("Panel20x20");
  EXPECT_TRUE(Open()) << "another panel changes the square";
  EXPECT_EQ(Row(0), backend.TextOf("Label20x20"));
  backend.RightClick("Panel20x20");
  EXPECT_FALSE(Open()) << "the same panel again closes it";
}

TEST_F(DetailsWindow, MagnifierShowsTheTicksOwnCaptureAndFreezesWhenLocked) {
  backend.Press(Key::F2);
  // Taken after the window is open, so the difference covers one tick with the magnifier showing.
  const int before = backend.copies;
  backend.Tick();
  EXPECT_EQ(backend.copies - before, 3) << "no read of its own: the tick's three copies";
  // A reference to the control's live record: it follows each later tick without being fetched
  // again.
  const platform::MagnifiedView &view = backend.controls["Magnifier"].view;
  ASSERT_EQ(view.side, 21);
  EXPECT_EQ(view.zoom, 8);
  for (int row = 0; row < 21; ++row)
    for (int column = 0; column < 21; ++column) {
      // Cell (0, 0) is the screen pixel (490, 290), ten left of and ten above the pointer, painted
      // Rgb(0, 0, 7). Columns grow to the right and rows downwards.
      const Colour expected = row == 10 && column == 10 ? kOrange : Rgb(column, row, 7);
      ASSERT_EQ(view.pixels[static_cast<std::size_t>(row) * 21 + column], expected)
          << column << ", " << row;
    }
  // Left, top and side in cells, not screen pixels: the 5x5 square around cell 10 starts at 10 - 2
  // = 8.
  const std::vector<platform::Square> outlines{{8, 8, 5}, {10, 10, 1}};
  EXPECT_EQ(view.outlines, outlines);

  // The same screen again writes nothing; a corner pixel alone, which no row shows, still moves
  // the magnifier.
  const int writes = backend.controls["Magnifier"].writes + backend.controls["RowHexUpper"].writes;
  backend.Tick();
  EXPECT_EQ(backend.controls["Magnifier"].writes + backend.controls["RowHexUpper"].writes, writes);
  backend.screen.Set(490, 290, kGrey);
  backend.Tick();
  EXPECT_EQ(backend.controls["Magnifier"].view.pixels[0], kGrey);
  // Restores the corner's first colour, and the tick shows it before the lock freezes the picture.
  backend.screen.Set(490, 290, Rgb(0, 0, 7));
  backend.Tick();

  backend.Type(u' '); // locked
  // Must be a copy: view refers to the control itself, so comparing it after the tick would
  // compare the record with itself.
  const platform::MagnifiedView frozen = view;
  const Text hex = Row(0);
  // Nothing is painted around here, so a tick that ignored the lock would change both the picture
  // and the row.
  backend.pointer = {100, 100};
  backend.Tick();
  EXPECT_EQ(backend.controls["Magnifier"].view, frozen);
  EXPECT_EQ(Row(0), hex);
  backend.RightClick("Panel20x20");
  EXPECT_EQ(Row(0), backend.TextOf("Label20x20")) << "locked, another square is still chosen";
}

TEST_F(DetailsWindow, MagnifierShowsOffScreenPixelsWhite) {
  backend.Press(Key::F2);
  backend.pointer = {2, 0};
  backend.Tick();
  const platform::MagnifiedView &view = backend.controls["Magnifier"].view;
  ASSERT_EQ(view.side, 21);
  EXPECT_EQ(view.pixels[0], platform::kWhite) << "(-8, -10) lies off the screen";
  // The middle cell is the pointer's own pixel. Black here shows that white is used only for what
  // lies outside, not for the whole picture.
  EXPECT_EQ(view.pixels[10 * 21 + 10], 0u) << "(2, 0) is the screen's black";
}

TEST_F(DetailsWindow, RowsCopyByClickAndKeyAnnouncedOnce) {
  backend.Tick();
  backend.Press(Key::F2);
  auto &details = backend.forms["Form_Details"].events;
  backend.Click("RowHsl");
  EXPECT_EQ(backend.clipboard, u"hsl(20, 60%, 49%)");
  EXPECT_EQ(backend.announcements.back(), u"Copied hsl(20, 60%, 49%)");
  // The count is compared, not just the last text, so a copy announced twice would fail.
  const std::size_t announced = backend.announcements.size();
  // The handler takes the character by reference, hence a named variable. Digits count rows from
  // 1, so 7 is the words row at index 6.
  char16_t seven = u'7';
  details.onKeyPress(seven);
  EXPECT_EQ(backend.clipboard, u"dark orange");
  EXPECT_EQ(backend.announcements.size(), announced + 1);
  char16_t one = u'1';
  details.onKeyPress(one);
  EXPECT_EQ(backend.clipboard, u"#C86432");
  // The spoken name joins the row's name and its value, as DetailsTextsOf builds in accessible.
  EXPECT_EQ(details.describe("RowWords").name, u"words: dark orange");
  EXPECT_EQ(details.describe("RowWords").action, u"Copy");
  EXPECT_EQ(details.describe("Magnifier").name,
            u"21 x 21 square around x=500, y=300, magnified 8 times");
  EXPECT_EQ(details.describe("LabelWhite").name,
            u"against white: 3.94 to 1, AA for large text only");
}

TEST_F(DetailsWindow, ReferenceKeyKeepsTheColourWhileThePointerMoves) {
  backend.Tick();
  backend.Press(Key::F2);
  auto &details = backend.forms["Form_Details"].events;
  char16_t r = u'r';
  details.onKeyPress(r);
  EXPECT_EQ(backend.TextOf("PanelReference"), u"#C86432");
  EXPECT_EQ(backend.controls["PanelReference"].colour, kOrange);
  backend.pointer = {300, 300}; // the screen's black
  backend.Tick();
  // Orange against black is (0.21624 + 0.05) / 0.05 = 5.32. Had the reference followed the
  // pointer, both colours would be black and the ratio 1.00.
  EXPECT_EQ(backend.TextOf("LabelReference"),
            u"against #C86432: 5.32 to 1, AA for all text, AAA for large text");
}

TEST_F(DetailsWindow, ClosesWithTheMainWindowAndKeysReachTheMainOne) {
  backend.Tick();
  backend.Press(Key::F2);
  auto &details = backend.forms["Form_Details"].events;
  char16_t space = u' ';
  details.onKeyPress(space);
  EXPECT_TRUE(Form_mSwatch->Locked()) << "the space bar locks from the details window too";
  details.onCommandKey({Key::Right});
  EXPECT_EQ(backend.pointerMoves.size(), 1u) << "so do the arrows";
  // Only the main form's close event is raised; hiding the details window must follow from it.
  backend.forms["Form_mSwatch"].events.onClose();
  EXPECT_FALSE(Open());
}

} // namespace
