/*
 * Runs the main form on a fake back end: a test sets screen pixels and the pointer, fires a tick,
 * click or key by hand, then reads back texts, colours, clipboard and messages. The tick is the
 * step that samples the screen, so a change of pixels or pointer shows only after Tick(). The
 * fixture publishes the application and the form through globals and resets both, so each test
 * starts with a fresh form. The tests fix the sampling arithmetic, the lock, the copy clicks and
 * how a failing or nested tick ends.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <tuple>

#include "fake_backend.h"
#include "window/fswatchet.h"

using platform::Colour;
using platform::Rgb;

namespace {

class MainWindow : public testing::Test {
protected:
  MainWindow() : app(backend) {
    platform::Application = &app;
    // Set before the form is created; AfterCreation checks that the form then has its own taskbar
    // button.
    app.MainFormOnTaskBar = true;
    app.CreateForm(Form_mSwatch);
  }
  ~MainWindow() override {
    // This body runs before the members are destroyed, so the global does not outlive the
    // application it points to.
    platform::Application = nullptr;
    Form_mSwatch = nullptr;
  }

  // Fills the square of the given side centred on the pointer.
  void Paint(int side, Colour c) {
    // Both bounds are included and side / 2 truncates, so an odd side is exact: 21 paints offsets
    // -10 to +10. An even side paints one more: 20 also gives 21.
    for (int y = backend.pointer.y - side / 2; y <= backend.pointer.y + side / 2; ++y)
      for (int x = backend.pointer.x - side / 2; x <= backend.pointer.x + side / 2; ++x)
        backend.screen.Set(x, y, c);
  }

  // A snapshot of everything a tick can change on the form, with one comparison for all of it, so
  // the lock test can tell that nothing moved.
  struct Shown {
    Text coor, hex1, hsl1, hex5, hsl5, hex20, hsl20;
    Colour fill1, fill5, fill20, caption1, caption5, caption20;
    bool operator==(const Shown &) const = default;
  };
  Shown Showing() {
    auto &c = backend.controls;
    // The order must follow the declarations in Shown: fields of the same type that trade places
    // still compile.
    return {c["Label_Coor"].text,      c["Label1x1"].text,       c["Label1x1_HSL"].text,
            c["Label5x5"].text,        c["Label5x5_HSL"].text,   c["Label20x20"].text,
            c["Label20x20_HSL"].text,  c["Panel1x1"].colour,     c["Panel5x5"].colour,
            c["Panel20x20"].colour,    c["Panel1x1"].fontColour, c["Panel5x5"].fontColour,
            c["Panel20x20"].fontColour};
  }

  // Declared before app, which is constructed from it; members are initialised in declaration
  // order.
  FakeBackend backend;
  platform::TApplication app;
};

TEST_F(MainWindow, AfterCreation) {
  EXPECT_EQ(backend.formCaption, u"mSwatchet v1.04");
  EXPECT_TRUE(backend.formOwnTaskbarButton) << "the application put the main form on the taskbar";
  EXPECT_EQ(backend.TextOf("LabelLock"), u"(Space to lock values)");
  EXPECT_TRUE(backend.timerEnabled);
  EXPECT_EQ(backend.timerInterval, 100u);
  EXPECT_EQ(backend.TextOf("Label_Coor"), u"? x ?");
  EXPECT_EQ(backend.TextOf("Label20x20_HSL"), u"Label20x20");
  EXPECT_EQ(backend.TextOf("Label1"), u"&?");
  EXPECT_EQ(backend.desktopDCsTaken, 0); // the first tick comes from the timer, later
  // A click before the first tick copies the placeholder under the panel.
  backend.Click("Panel5x5");
  EXPECT_EQ(backend.clipboard, u"Label1x1");
}

TEST_F(MainWindow, ATickShowsThreeSamplesAroundThePointer) {
  Paint(21, Rgb(0, 0, 0));
  // 220 red pixels in the 21x21 square, one of them in the 5x5 square.
  int placed = 0;
  for (int y = 290; y <= 310 && placed < 220; ++y)
    for (int x = 490; x <= 510 && placed < 220; ++x, ++placed)
      if (!(x >= 498 && x <= 502 && y >= 298 && y <= 302))
        backend.screen.Set(x, y, Rgb(255, 0, 0));
  // The far corner of the 5x5 square proves the sample reaches its own edge: without this pixel
  // the red mean would be 200 / 25 = 8, not 18.
  backend.screen.Set(502, 302, Rgb(255, 0, 0));
  backend.screen.Set(500, 300, Rgb(200, 100, 50));

  backend.Tick();
  const Shown s = Showing();
  EXPECT_EQ(s.coor, u"x=500, y=300");
  EXPECT_EQ(s.hex1, u"#C86432");
  // Halfway between the largest and the smallest channel: (200 + 50) / 2 = 125. That is above 100,
  // hence the black caption.
  EXPECT_EQ(s.hsl1, u"L:125");
  EXPECT_EQ(s.fill1, Rgb(200, 100, 50));
  EXPECT_EQ(s.caption1, platform::kBlack);
  // 5x5: (255 + 200) / 25 = 18 red, 100 / 25 = 4 green, 50 / 25 = 2 blue.
  EXPECT_EQ(s.hex5, u"#120402");
  EXPECT_EQ(s.fill5, Rgb(18, 4, 2));
  // The channel sum 18 + 4 + 2 = 24 is not above 200, so the caption is white.
  EXPECT_EQ(s.caption5, platform::kWhite);
  EXPECT_EQ(backend.desktopDCsTaken, 1);
  EXPECT_EQ(backend.desktopDCsReleased, 1);
  EXPECT_EQ(backend.pointerReads, 1); // all three samples use one reading
  EXPECT_FALSE(InTimer);
}

// The context may read the expected square once for the whole tick: it must hold every copy.
TEST_F(MainWindow, ATickExpectsOneSquareThatHoldsItsCopies) {
  // A point inside, the origin, a negative position and a far corner: the expected square is not
  // cut at the screen's edge, so the origin gives one starting at -10, -10.
  for (const platform::Point p : {platform::Point{500, 300}, platform::Point{0, 0},
                                  platform::Point{-120, 40}, platform::Point{999, 799}}) {
    // Emptied for each position, so the size below counts this tick alone.
    backend.expected.clear();
    backend.pointer = p;
    backend.Tick();
    ASSERT_EQ(backend.expected.size(), 1u);
    const platform::Square &s = backend.expected[0];
    EXPECT_EQ(std::tuple(s.left, s.top, s.side), std::tuple(p.x - 10, p.y - 10, 21));
  }
  EXPECT_EQ(backend.copiesOutsideExpected, 0);
}

TEST_F(MainWindow, CaptionRulesDifferBetweenPanels) {
  // One colour over the whole square gives all three panels the same sample, so captions can
  // differ only by rule. The sum 101 + 100 lies just one above its limit.
  Paint(21, Rgb(101, 100, 0));
  backend.Tick();
  const Shown s = Showing();
  EXPECT_EQ(s.hsl1, u"L:51");
  EXPECT_EQ(s.caption1, platform::kWhite); // lightness 51 is not above 100
  EXPECT_EQ(s.caption5, platform::kBlack); // channel sum 201 is above 200
  EXPECT_EQ(s.caption20, platform::kBlack);
}

TEST_F(MainWindow, LockFreezesEverythingUntilUnlocked) {
  Paint(21, Rgb(10, 20, 30));
  backend.Tick();
  const Shown before = Showing();

  backend.Type(u' ');
  EXPECT_EQ(backend.TextOf("LabelLock"), u"LOCKED (space to unlock)");
  // Pointer and pixels both change, so a tick that still sampled would alter the snapshot.
  backend.pointer = {100, 100};
  Paint(21, Rgb(200, 200, 200));
  backend.Tick();
  EXPECT_EQ(Showing(), before);
  // A locked tick does not even take the screen context.
  EXPECT_EQ(backend.desktopDCsTaken, 1);

  backend.Click("Panel20x20"); // copies the frozen value
  EXPECT_EQ(backend.clipboard, u"#0A141E");

  backend.Type(u'a'); // other characters leave the lock as it is
  EXPECT_EQ(backend.TextOf("LabelLock"), u"LOCKED (space to unlock)");
  backend.Type(u' ');
  EXPECT_EQ(backend.TextOf("LabelLock"), u"(Space to lock values)");
  backend.Tick();
  EXPECT_EQ(Showing().coor, u"x=100, y=100");
  EXPECT_EQ(Showing().hex20, u"#C8C8C8");

  // Held space: every repeat toggles once more.
  for (int i = 0; i < 3; ++i)
    backend.Type(u' ');
  // Starting unlocked, three toggles give locked, unlocked, locked.
  EXPECT_TRUE(Form_mSwatch->Locked());
}

TEST_F(MainWindow, CharactersAreNotConsumed) {
  for (char16_t c : {u' ', u'x', u'\r'}) {
    char16_t key = c;
    backend.keyPress(key);
    // The handler gets the character by reference and could swallow it; even the space that
    // toggles the lock must come back unchanged.
    EXPECT_EQ(key, c);
  }
}

TEST_F(MainWindow, EachPanelCopiesItsOwnHexText) {
  Paint(21, Rgb(0, 0, 255));
  // One white pixel in blue tells the samples apart: red is 255 alone, 255 / 25 = 10 (0A) in the
  // 5x5 mean and 255 / 441 = 0 in the largest.
  backend.screen.Set(500, 300, Rgb(255, 255, 255));
  backend.Tick();
  const struct {
    const char *panel;
    const char16_t *hex;
  } cases[] = {{"Panel1x1", u"#FFFFFF"}, {"Panel5x5", u"#0A0AFF"}, {"Panel20x20", u"#0000FF"}};
  for (const auto &c : cases) {
    const int clearsBefore = backend.clipboardClears;
    backend.Click(c.panel);
    EXPECT_EQ(backend.clipboard, c.hex) << c.panel;
    EXPECT_EQ(backend.clipboardClears, clearsBefore + 1);
  }
}

TEST_F(MainWindow, PointerPositions) {
  backend.pointer = {-120, 40}; // a monitor left of the primary one
  backend.Tick();
  EXPECT_EQ(backend.TextOf("Label_Coor"), u"x=-120, y=40");
  EXPECT_EQ(backend.TextOf("Label1x1"), u"#FFFFFF"); // off this screen: unread, white

  backend.screen.Set(0, 0, Rgb(1, 2, 3));
  // With no readable position the tick falls back to 0, 0 instead of keeping -120, 40, which is
  // why that pixel was given a colour of its own.
  backend.pointerReadable = false;
  backend.Tick();
  EXPECT_EQ(backend.TextOf("Label_Coor"), u"x=0, y=0");
  EXPECT_EQ(backend.TextOf("Label1x1"), u"#010203");
}

TEST_F(MainWindow, AFailingTickReleasesTheContextAndTheNextOneRuns) {
  // The throw comes after the context was taken, so the release count below proves the clean-up on
  // the way out.
  backend.duringPointerRead = [] { throw std::runtime_error("capture failed"); };
  backend.Tick();
  EXPECT_FALSE(InTimer);
  EXPECT_EQ(backend.desktopDCsTaken, 1);
  EXPECT_EQ(backend.desktopDCsReleased, 1);
  ASSERT_EQ(backend.messages.size(), 1u);
  EXPECT_EQ(backend.messages[0].second, u"capture failed");

  backend.duringPointerRead = nullptr;
  // Now taking the context itself fails; InTimer must still be cleared.
  backend.throwOnDesktopDC = true;
  backend.Tick();
  EXPECT_FALSE(InTimer);

  backend.throwOnDesktopDC = false;
  backend.Tick();
  EXPECT_EQ(backend.TextOf("Label_Coor"), u"x=500, y=300");
}

TEST_F(MainWindow, AFailingTickOpensOneErrorMessageAtATime) {
  backend.duringPointerRead = [] { throw std::runtime_error("capture failed"); };
  // Ticks keep coming while the error message is open; they fail the same way.
  int ticksBehindTheMessage = 0;
  backend.duringMessage = [&] {
    while (ticksBehindTheMessage < 5) {
      // Counted before the tick, so the loop ends even if a nested tick were to open a message of
      // its own.
      ++ticksBehindTheMessage;
      backend.Tick();
    }
  };
  backend.Tick();
  EXPECT_EQ(backend.messages.size(), 1u);
  // The outer tick and the five behind its message each read the pointer once: 1 + 5 = 6.
  EXPECT_EQ(backend.pointerReads, 6) << "the refresh goes on behind the message";
  EXPECT_EQ(backend.desktopDCsReleased, 6);

  // Once it is closed, the next failure is shown again.
  backend.duringMessage = nullptr;
  backend.Tick();
  EXPECT_EQ(backend.messages.size(), 2u);
}

TEST_F(MainWindow, ATickStartedInsideATickReturnsAtOnce) {
  int nested = 0;
  backend.duringPointerRead = [&] {
    // Only the first read starts a tick. Had that inner tick read the pointer too, nested would
    // end at 2.
    if (nested++ == 0)
      backend.Tick();
  };
  backend.Tick();
  EXPECT_EQ(nested, 1);
  EXPECT_EQ(backend.desktopDCsTaken, 1);
  EXPECT_EQ(backend.desktopDCsReleased, 1);
}

TEST_F(MainWindow, AboutMessageWhileTheRefreshGoesOn) {
  Paint(1, Rgb(9, 9, 9));
  // Label1x1 still holds its placeholder when the message opens, so the hex text below can come
  // only from this tick.
  backend.duringMessage = [&] { backend.Tick(); };
  backend.Click("Label1");
  ASSERT_EQ(backend.messages.size(), 1u);
  EXPECT_EQ(backend.messages[0].first, u"mswatchet");
  EXPECT_EQ(backend.messages[0].second, u"mSwatchet v1.04 - RQ3");
  EXPECT_EQ(backend.TextOf("Label1x1"), u"#090909");
}

TEST_F(MainWindow, AStillScreenCausesNoWrites) {
  Paint(21, Rgb(40, 50, 60));
  backend.Tick();
  // Equal texts cannot show that nothing was rewritten, so the test compares write counts over all
  // controls.
  int writes = 0;
  for (auto &[name, control] : backend.controls)
    writes += control.writes;
  backend.Tick();
  backend.Tick();
  int after = 0;
  for (auto &[name, control] : backend.controls)
    after += control.writes;
  EXPECT_EQ(after, writes);
  // Labels that are not commands have no click handler.
  for (const char *name : {"Label2", "Label_Coor", "Label1x1", "LabelLock"})
    EXPECT_FALSE(backend.controls.at(name).onClick) << name;
}

} // namespace
