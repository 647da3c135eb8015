// Keyboard aim and copy, and what assistive technology hears, on the fake back end.
#include <gtest/gtest.h>

#include "fake_backend.h"
#include "window/fswatchet.h"

using platform::AccessibleRole;
using platform::Key;
using platform::Rgb;

namespace {

class SwatchAccess : public testing::Test {
protected:
  SwatchAccess() : app(backend) {
    platform::Application = &app;
    app.CreateForm(Form_mSwatch);
  }
  ~SwatchAccess() override {
    platform::Application = nullptr;
    Form_mSwatch = nullptr;
  }

  // #C86432 under the pointer, blue around it: three different samples (each a truncated mean).
  void PaintKnownScreen() {
    const auto [px, py] = backend.pointer;
    for (int y = py - 10; y <= py + 10; ++y)
      for (int x = px - 10; x <= px + 10; ++x)
        backend.screen.Set(x, y, Rgb(0, 0, 255));
    // Painted last, since the loop covers the centre too. The 5x5 blue mean is (24 * 255 + 50) /
    // 25 = 246 (F6), with red 8 and green 4. Over 441 pixels red and green truncate to 0 and blue
    // to 254 (FE).
    backend.screen.Set(px, py, Rgb(200, 100, 50));
  }

  FakeBackend backend;
  platform::TApplication app;
};

TEST_F(SwatchAccess, ArrowsMoveThePointerAndTheNextTickShowsIt) {
  // Arrows move by one pixel, with Shift by ten; y grows downwards, so Up is negative.
  const struct {
    Key key;
    bool shift;
    int dx, dy;
  } cases[] = {{Key::Right, false, 1, 0}, {Key::Left, false, -1, 0}, {Key::Up, false, 0, -1},
               {Key::Down, false, 0, 1},  {Key::Right, true, 10, 0}, {Key::Left, true, -10, 0},
               {Key::Up, true, 0, -10},   {Key::Down, true, 0, 10}};
  for (const auto &c : cases) {
    backend.pointer = {500, 300};
    // Only the destination pixel gets this colour, so reading it back proves that the sample
    // followed the pointer.
    backend.screen.Set(500 + c.dx, 300 + c.dy, Rgb(1, 2, 3));
    backend.pointerMoves.clear();
    backend.Press(c.key, c.shift);
    ASSERT_EQ(backend.pointerMoves.size(), 1u);
    EXPECT_EQ(backend.pointerMoves[0].x, c.dx);
    EXPECT_EQ(backend.pointerMoves[0].y, c.dy);
    backend.Tick();
    EXPECT_EQ(platform::ToUtf8(backend.TextOf("Label_Coor")),
              "x=" + std::to_string(500 + c.dx) + ", y=" + std::to_string(300 + c.dy));
    EXPECT_EQ(backend.TextOf("Label1x1"), u"#010203");
    backend.screen.Set(500 + c.dx, 300 + c.dy, 0);
  }
}

TEST_F(SwatchAccess, LockedArrowsMoveThePointerButTheValuesStay) {
  PaintKnownScreen();
  backend.Tick();
  backend.Type(u' ');
  backend.Press(Key::Right, true);
  backend.Tick();
  // The pointer went from 500 to 510, while the texts below still show the sample taken before the
  // lock.
  EXPECT_EQ(backend.pointer.x, 510);
  EXPECT_EQ(backend.TextOf("Label_Coor"), u"x=500, y=300");
  EXPECT_EQ(backend.TextOf("Label1x1"), u"#C86432");
}

TEST_F(SwatchAccess, APointerThatCannotMoveChangesNothing) {
  // The back end refuses the move: the key press must pass without an error message, and the next
  // tick shows the old position.
  backend.pointerMovable = false;
  backend.Press(Key::Down);
  backend.Tick();
  EXPECT_EQ(backend.TextOf("Label_Coor"), u"x=500, y=300");
  EXPECT_TRUE(backend.messages.empty());
}

TEST_F(SwatchAccess, CopyKeysCopyExactlyWhatTheClickCopies) {
  PaintKnownScreen();
  backend.Tick();
  // Digits follow the panels from smallest to largest; C is a second key for the 1x1 panel.
  const struct {
    Key key;
    const char *panel;
    const char16_t *hex;
  } cases[] = {{Key::C, "Panel1x1", u"#C86432"},
               {Key::Digit1, "Panel1x1", u"#C86432"},
               {Key::Digit2, "Panel5x5", u"#0804F6"},
               {Key::Digit3, "Panel20x20", u"#0000FE"}};
  for (const auto &c : cases) {
    backend.Click(c.panel);
    const Text clicked = backend.clipboard;
    const int clearsByClick = backend.clipboardClears;
    // Overwrites what the click copied, so a key that does nothing cannot pass on the click's
    // leftover text.
    backend.clipboard = u"(untouched)";
    backend.Press(c.key, false, true);
    EXPECT_EQ(backend.clipboard, clicked) << c.panel;
    EXPECT_EQ(backend.clipboard, c.hex) << c.panel;
    EXPECT_EQ(backend.clipboardClears, clearsByClick + 1);
  }
  // Without Control these keys command nothing (their characters go to the form as ever).
  backend.clipboard = u"(untouched)";
  for (Key key : {Key::C, Key::Digit1, Key::Digit2, Key::Digit3})
    backend.Press(key);
  EXPECT_EQ(backend.clipboard, u"(untouched)");
  EXPECT_TRUE(backend.pointerMoves.empty());
}

TEST_F(SwatchAccess, NamesSayWhatThePanelsShow) {
  // Before the first tick there is no sample to describe.
  EXPECT_EQ(backend.Describe("Panel1x1").name, u"1x1");

  PaintKnownScreen();
  backend.Tick();
  // Controls that act on a click are buttons with a named action, the others labels or a frame
  // with none. Lightness is again the middle of the extreme channels: (246 + 4) / 2 = 125 for 5x5
  // and 254 / 2 = 127 for 20x20. Label1 is named by its purpose, as its caption is only a question
  // mark.
  const struct {
    const char *control;
    AccessibleRole role;
    const char *name, *action;
  } cases[] = {
      {"Panel1x1", AccessibleRole::PushButton, "1x1: #C86432, lightness 125, dark orange", "Copy"},
      {"Panel5x5", AccessibleRole::PushButton, "5x5: #0804F6, lightness 125, blue", "Copy"},
      {"Panel20x20", AccessibleRole::PushButton, "20x20: #0000FE, lightness 127, blue", "Copy"},
      {"Label1", AccessibleRole::PushButton, "About", "Open"},
      {"Label_Coor", AccessibleRole::Label, "x=500, y=300", ""},
      {"Label2", AccessibleRole::Label, "Pixel :", ""},
      {"LabelLock", AccessibleRole::Label, "(Space to lock values)", ""},
      {"Form_mSwatch", AccessibleRole::Frame, "mSwatchet v1.04", ""},
  };
  for (const auto &c : cases) {
    const platform::AccessibleInfo info = backend.Describe(c.control);
    EXPECT_EQ(info.role, c.role) << c.control;
    EXPECT_EQ(platform::ToUtf8(info.name), c.name) << c.control;
    EXPECT_EQ(platform::ToUtf8(info.action), c.action) << c.control;
  }
  EXPECT_TRUE(backend.announcements.empty()) << "describing is not an event";
}

TEST_F(SwatchAccess, LockUnlockAndCopyAnnounceOnceEachAndTicksNothing) {
  PaintKnownScreen();
  backend.Tick();
  backend.Tick();
  EXPECT_TRUE(backend.announcements.empty());

  backend.Type(u' ');
  backend.Tick();
  backend.Type(u'x'); // leaves the lock as it is
  // Copied while locked, so the announced values must match those in the lock announcement.
  backend.Click("Panel5x5");
  backend.Press(Key::C, false, true);
  backend.controls.at("Panel20x20").onClick(); // as an accessible action runs it
  backend.Type(u' ');
  backend.Tick();
  // Moving the pointer is silent as well, so the list ends with the unlock.
  backend.Press(Key::Left);
  // One entry for each of the five actions, in order: lock, three copies, unlock. The ticks, the x
  // and the arrow add nothing.
  const std::vector<Text> expected = {u"Locked: 1x1 #C86432, 5x5 #0804F6, 20x20 #0000FE",
                                      u"Copied #0804F6", u"Copied #C86432", u"Copied #0000FE",
                                      u"Unlocked"};
  EXPECT_EQ(backend.announcements, expected);
}

TEST(ShownCaption, AcceleratorMarks) {
  // A single mark vanishes, a doubled one leaves one character, and a mark at the end is dropped.
  const struct {
    const char16_t *caption, *shown;
  } cases[] = {{u"&?", u"?"}, {u"a&&b", u"a&b"}, {u"x&", u"x"}, {u"", u""}, {u"1x1", u"1x1"}};
  for (const auto &c : cases)
    EXPECT_EQ(platform::ShownCaption(c.caption), c.shown);
}

} // namespace
