// The form and its controls as other clients see them: properties, sizes, pixels.
#include <gtest/gtest.h>

#include <algorithm>

#include <X11/Xutil.h>
#include <unistd.h>

#include "display_fixture.h"
#include "platform/x11/windows/colours.h"

using namespace platform;

namespace {

// Builds a form on the test display and looks at it through the observer's own connection. Clicks
// are collected by control name, and `top` is the form's window once Build has found it.
class FormTest : public DisplayTest {
protected:
  // A failed ASSERT in here leaves only this helper, so tests call it inside
  // ASSERT_NO_FATAL_FAILURE to stop as well.
  void Build(const FormDef &def) {
    form = backend->CreateForm(def, FormEvents{});
    // A control with no onClick gets an empty function. The others record their own name, not the
    // handler's, and hold a copy of it because `def` belongs to the caller.
    for (const ControlDef &c : def.controls)
      controls[c.name] = form->CreateControl(
          c, c.onClick.empty() ? std::function<void()>()
                               : [this, name = c.name] { clicks.push_back(name); });
    form->Show();
    // The back end's requests reach the server as its loop runs.
    ASSERT_TRUE(PumpUntil([&] {
      // The form is found by its caption, looked up afresh each round; Viewable is asked only once
      // there is a window.
      top = TopLevelNamed(ToUtf8(def.caption));
      return top != None && Viewable(top);
    }));
    // A viewable window is mapped but perhaps not painted yet; the tests below read pixels.
    Pump(100);
  }

  void TearDown() override {
    // Controls go before the form that made them, and both before the base fixture's teardown.
    // Left to the destructor they would outlive it.
    controls.clear();
    form.reset();
    DisplayTest::TearDown();
  }

  // How many pixels of the control's window have this colour.
  int CountColour(Window w, Colour colour) {
    // Position and size are read on every call, since a label's window changes width with its
    // text.
    const XRectangle g = Geometry(w);
    int n = 0;
    for (int y = 0; y < g.height; ++y)
      for (int x = 0; x < g.width; ++x)
        n += ScreenPixel(g.x + x, g.y + y) == colour;
    return n;
  }

  // The longest horizontal run of this colour in any row of the control's window.
  int LongestRun(Window w, Colour colour) {
    const XRectangle g = Geometry(w);
    int best = 0;
    for (int y = 0; y < g.height; ++y) {
      int run = 0;
      for (int x = 0; x < g.width; ++x) {
        // Any other colour ends the run: two matching pixels, a gap and three more give 3, not 5.
        run = ScreenPixel(g.x + x, g.y + y) == colour ? run + 1 : 0;
        best = std::max(best, run);
      }
    }
    return best;
  }

  std::unique_ptr<FormPeer> form;
  std::map<std::string, std::unique_ptr<ControlPeer>> controls;
  std::vector<std::string> clicks;
  Window top = None;
};

TEST_F(FormTest, TopLevelPropertiesForTheWindowManager) {
  ASSERT_NO_FATAL_FAILURE(Build(EmptyForm()));
  const XRectangle g = Geometry(top);
  EXPECT_EQ(g.width, 184) << "the stored client size: the window manager adds the frame";
  EXPECT_EQ(g.height, 122);

  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(observer, top, &hints, &supplied));
  // Equal minimum and maximum hints are how a client asks for a window that cannot be resized.
  EXPECT_TRUE(hints.flags & PMinSize);
  EXPECT_TRUE(hints.flags & PMaxSize);
  EXPECT_EQ(hints.min_width, 184);
  EXPECT_EQ(hints.min_height, 122);
  EXPECT_EQ(hints.max_width, 184);
  EXPECT_EQ(hints.max_height, 122);
  EXPECT_FALSE(hints.flags & (USPosition | PPosition)) << "the window manager places it";

  XClassHint classHint{};
  ASSERT_TRUE(XGetClassHint(observer, top, &classHint));
  EXPECT_STREQ(classHint.res_name, "mswatchet");
  EXPECT_STREQ(classHint.res_class, "mSwatchet");
  // XGetClassHint allocates both strings, and the caller has to free each.
  XFree(classHint.res_name);
  XFree(classHint.res_class);

  EXPECT_EQ(FetchName(top), "Test form");
  EXPECT_EQ(Bytes(top, "_NET_WM_NAME"), "Test form");
  EXPECT_EQ(PropertyType(top, "_NET_WM_NAME"), "UTF8_STRING");
  EXPECT_EQ(Longs(top, "_NET_WM_PID"), std::vector<long>{getpid()});

  Atom *protocols = nullptr;
  int count = 0;
  ASSERT_TRUE(XGetWMProtocols(observer, top, &protocols, &count));
  // Copied out so that Xlib's array can be freed before the check.
  const std::vector<Atom> list(protocols, protocols + count);
  XFree(protocols);
  EXPECT_NE(std::find(list.begin(), list.end(), Intern("WM_DELETE_WINDOW")), list.end());

  // The icon: (width, height, pixels) records, 48 and 16 pixels among them.
  const std::vector<long> icon = Longs(top, "_NET_WM_ICON");
  // Each record takes 2 + width * height values, so one of 16 by 16 is 258 long and the next
  // starts right behind it. The loop runs only while both size values of a record are there to
  // read.
  std::vector<long> sides;
  for (std::size_t at = 0; at + 2 <= icon.size();
       at += 2 + static_cast<std::size_t>(icon[at] * icon[at + 1])) {
    EXPECT_EQ(icon[at], icon[at + 1]);
    sides.push_back(icon[at]);
  }
  EXPECT_NE(std::find(sides.begin(), sides.end(), 48), sides.end());
  EXPECT_NE(std::find(sides.begin(), sides.end(), 16), sides.end());

  // A form without controls shows its background at this point, which lies inside the 184 by 122
  // client area.
  EXPECT_EQ(ScreenPixel(g.x + 100, g.y + 110), Rgb(240, 240, 240)) << "clBtnFace background";
}

TEST_F(FormTest, CaptionChangesReachBothNames) {
  ASSERT_NO_FATAL_FAILURE(Build(EmptyForm()));
  form->SetCaption(u"mSwatchet v1.04");
  Pump(50);
  EXPECT_EQ(FetchName(top), "mSwatchet v1.04");
  EXPECT_EQ(Bytes(top, "_NET_WM_NAME"), "mSwatchet v1.04");
  form->SetCaption(u"caf\u00E9 \u20AC");
  Pump(50);
  // In UTF-8 the accented letter takes two bytes and the euro sign three.
  EXPECT_EQ(Bytes(top, "_NET_WM_NAME"), "caf\xC3\xA9 \xE2\x82\xAC");
  // Latin-1 has no euro sign, so only the presence of the older property is checked, not its
  // encoding or bytes.
  EXPECT_NE(PropertyType(top, "WM_NAME"), "(none)");
}

TEST_F(FormTest, ControlsCarryTheirNamesAndCurrentTexts) {
  FormDef def = EmptyForm();
  def.controls = {LabelDef("Label_Coor", 39, 6, u"? x ?", true),
                  LabelDef("Label1", 172, 6, u"&?", true), PanelDef("Panel1x1", 8, 25, u"1x1")};
  ASSERT_NO_FATAL_FAILURE(Build(def));
  const Window coor = ControlNamed(top, "Label_Coor");
  const Window about = ControlNamed(top, "Label1");
  const Window panel = ControlNamed(top, "Panel1x1");
  ASSERT_NE(coor, None);
  ASSERT_NE(about, None);
  ASSERT_NE(panel, None);
  EXPECT_EQ(FetchName(coor), "? x ?");
  EXPECT_EQ(FetchName(about), "&?") << "the text as set, marks included";
  EXPECT_EQ(FetchName(panel), "1x1");

  // Taken before the text changes, to compare position and height as well as width.
  const XRectangle before = Geometry(coor);
  controls["Label_Coor"]->SetText(u"x=1023, y=767");
  Pump(50);
  EXPECT_EQ(FetchName(coor), "x=1023, y=767");
  EXPECT_EQ(Bytes(coor, "_NET_WM_NAME"), "x=1023, y=767");
  const XRectangle after = Geometry(coor);
  EXPECT_GT(after.width, before.width) << "an auto-size label follows its text";
  EXPECT_EQ(after.x, before.x) << "left stays";
  EXPECT_EQ(after.y, before.y) << "top stays";
  EXPECT_EQ(after.height, before.height);

  controls["Label_Coor"]->SetText(u"x");
  Pump(50);
  // The label must shrink too, not only grow.
  EXPECT_LT(Geometry(coor).width, after.width);
  EXPECT_EQ(Geometry(panel).width, 50) << "panels keep their size";
}

TEST_F(FormTest, PanelsFillFrameAndCentreTheirCaption) {
  FormDef def = EmptyForm();
  def.controls = {PanelDef("Panel5x5", 64, 25, u"5x5")};
  ASSERT_NO_FATAL_FAILURE(Build(def));
  const Window panel = ControlNamed(top, "Panel5x5");
  const XRectangle g = Geometry(panel);
  // Four pixels in from the corner is past the frame and clear of the centred caption, so this is
  // the fill alone.
  EXPECT_EQ(ScreenPixel(g.x + 4, g.y + 4), Rgb(153, 180, 209)) << "clActiveCaption fill";

  controls["Panel5x5"]->SetColour(Rgb(200, 100, 50));
  controls["Panel5x5"]->SetFontColour(Rgb(255, 255, 255));
  Pump(50);
  EXPECT_EQ(ScreenPixel(g.x + 4, g.y + 4), Rgb(200, 100, 50));
  EXPECT_EQ(ScreenPixel(g.x, g.y + 10), Rgb(255, 255, 255)) << "light left edge";
  EXPECT_EQ(ScreenPixel(g.x + 10, g.y), Rgb(255, 255, 255)) << "light top edge";
  EXPECT_EQ(ScreenPixel(g.x + g.width - 1, g.y + 10), Rgb(160, 160, 160)) << "dark right edge";
  EXPECT_EQ(ScreenPixel(g.x + 10, g.y + g.height - 1), Rgb(160, 160, 160)) << "dark bottom edge";

  // The caption is drawn in the font colour, around the middle: white pixels inside the
  // frame, in both halves, none near the corners.
  int left = 0, right = 0, corners = 0;
  // Starts at 1 and stops one short, which leaves out the frame: its light edges are white like
  // the caption.
  for (int y = 1; y < g.height - 1; ++y)
    for (int x = 1; x < g.width - 1; ++x) {
      if (ScreenPixel(g.x + x, g.y + y) != Rgb(255, 255, 255))
        continue;
      (x < g.width / 2 ? left : right)++;
      // Marks an 8 by 8 square in each corner: in a panel 50 wide, x < 8 and x > 41 are the 8
      // columns at either side.
      corners += (y < 8 || y > g.height - 9) && (x < 8 || x > g.width - 9);
    }
  EXPECT_GT(left, 0);
  EXPECT_GT(right, 0);
  EXPECT_EQ(corners, 0);

  // With the caption black, the light edges are the only white left to count.
  controls["Panel5x5"]->SetFontColour(Rgb(0, 0, 0));
  Pump(50);
  EXPECT_GT(CountColour(panel, Rgb(0, 0, 0)), 0);
  // Top and left edges, each without the pixel the dark edges take at its far end.
  EXPECT_EQ(CountColour(panel, Rgb(255, 255, 255)), (g.width - 1) + (g.height - 1) - 1)
      << "only the light edges stay white";
}

TEST_F(FormTest, AcceleratorIsUnderlinedNotShown) {
  FormDef def = EmptyForm();
  def.controls = {LabelDef("Marked", 10, 10, u"&?", true), LabelDef("Plain", 40, 10, u"?", true),
                  LabelDef("Doubled", 70, 10, u"&&", true)};
  ASSERT_NO_FATAL_FAILURE(Build(def));
  const Window marked = ControlNamed(top, "Marked"), plain = ControlNamed(top, "Plain");
  EXPECT_EQ(Geometry(marked).width, Geometry(plain).width) << "the mark takes no room";
  // The underline is a run of text-coloured pixels as wide as the '?'; the glyph alone has
  // no such run at the bottom.
  const int markedRun = LongestRun(marked, Rgb(0, 0, 0));
  const int plainRun = LongestRun(plain, Rgb(0, 0, 0));
  // The underline may fall one pixel short of the label's width.
  EXPECT_GE(markedRun, Geometry(marked).width - 1);
  EXPECT_GT(markedRun, plainRun);
  const Window doubled = ControlNamed(top, "Doubled");
  EXPECT_EQ(FetchName(doubled), "&&");
  const XRectangle g = Geometry(doubled);
  int dark = 0; // the '&', anti-aliased
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x)
      dark += (ScreenPixel(g.x + x, g.y + y) & 0xFF) < 128;
  EXPECT_GT(dark, 3) << "'&&' shows '&'";
  EXPECT_LT(LongestRun(doubled, Rgb(0, 0, 0)), g.width - 1) << "and no underline";
}

TEST_F(FormTest, ClicksArePressAndReleaseInside) {
  FormDef def = EmptyForm();
  def.controls = {PanelDef("Panel1x1", 8, 25, u"1x1"), PanelDef("Panel5x5", 64, 25, u"5x5"),
                  LabelDef("Label2", 8, 8, u"Pixel :", true)};
  // Any name that is not empty will do: Build only looks at whether there is one.
  def.controls[0].onClick = "Panel1x1Click";
  def.controls[1].onClick = "Panel5x5Click";
  ASSERT_NO_FATAL_FAILURE(Build(def));
  const XRectangle p1 = Geometry(ControlNamed(top, "Panel1x1"));
  const XRectangle p5 = Geometry(ControlNamed(top, "Panel5x5"));

  Click(p1.x + 25, p1.y + 20);
  ASSERT_TRUE(PumpUntil([&] { return clicks.size() == 1; }));
  EXPECT_EQ(clicks[0], "Panel1x1");

  // Pressed on one panel, released on the other: no click at all.
  MovePointer(p1.x + 10, p1.y + 10);
  // Press and release are sent apart, so that the pointer can change panels while the button is
  // down.
  Button(true);
  MovePointer(p5.x + 10, p5.y + 10);
  Button(false);
  // There is no event to wait for when nothing should happen, so the loop gets a fixed time in
  // which a wrong click would show up.
  Pump(200);
  EXPECT_EQ(clicks.size(), 1u);

  // The panel is 50 wide, so column 49 is its last.
  Click(p5.x + 49, p5.y + 40); // the last pixel is inside
  ASSERT_TRUE(PumpUntil([&] { return clicks.size() == 2; }));
  EXPECT_EQ(clicks[1], "Panel5x5");

  const XRectangle label = Geometry(ControlNamed(top, "Label2"));
  // Build gave this label an empty function, and calling one would throw.
  Click(label.x + 2, label.y + 2); // no handler: nothing happens
  Pump(200);
  EXPECT_EQ(clicks.size(), 2u);
}

} // namespace
