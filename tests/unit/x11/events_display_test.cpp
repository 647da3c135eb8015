// Timers, keys, closing, and the modal message box, on a real display.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <thread>

#include "display_fixture.h"
#include "platform/x11/loop/event_loop.h"
#include "tests/support/x_message.h"

using namespace platform;
using platform::x11::NowMs;

namespace {

class EventsTest : public DisplayTest {
protected:
  void Build(const FormDef &def) {
    FormEvents events;
    events.onKeyPress = [this](char16_t &key) { keys += key; };
    events.onClose = [this] {
      ++closes;
      backend->Terminate();
    };
    form = backend->CreateForm(def, events);
    for (const ControlDef &c : def.controls) {
      if (c.kind == ControlKind::Timer) {
        timer = form->CreateTimer(c, [this] { OnTick(); });
        continue;
      }
      controls[c.name] = form->CreateControl(c, [this, name = c.name] { clicks.push_back(name); });
    }
    form->Show();
    // The back end's requests reach the server as its loop runs.
    ASSERT_TRUE(PumpUntil([&] {
      top = TopLevelNamed(ToUtf8(def.caption));
      return top != None && Viewable(top);
    }));
  }

  void TearDown() override {
    timer.reset();
    controls.clear();
    form.reset();
    DisplayTest::TearDown();
  }

  void OnTick() {
    ticks.push_back(NowMs());
    if (duringTick)
      duringTick();
  }

  static ControlDef TimerDef(unsigned interval, bool enabled) {
    ControlDef t;
    t.name = "Timer1";
    t.kind = ControlKind::Timer;
    t.interval = interval;
    t.enabled = enabled;
    return t;
  }

  std::unique_ptr<FormPeer> form;
  std::unique_ptr<TimerPeer> timer;
  std::map<std::string, std::unique_ptr<ControlPeer>> controls;
  std::vector<std::string> clicks;
  std::vector<x11::Millis> ticks;
  std::function<void()> duringTick;
  Text keys;
  int closes = 0;
  Window top = None;
};

TEST_F(EventsTest, TimerTicksThroughTheLoopUntilDisabled) {
  // The schedule itself is timer_test.cpp's, on a clock of its own; here only that the loop
  // runs it: a few ticks come within a bound no working timer misses, and none once disabled.
  FormDef def = EmptyForm();
  def.controls = {TimerDef(100, false)};
  ASSERT_NO_FATAL_FAILURE(Build(def));
  Pump(300);
  EXPECT_TRUE(ticks.empty()) << "created disabled";

  timer->SetEnabled(true);
  EXPECT_TRUE(PumpUntil([&] { return ticks.size() >= 3; }, 30000));
  timer->SetEnabled(false);
  const std::size_t count = ticks.size();
  Pump(300);
  EXPECT_EQ(ticks.size(), count) << "disabled";
}

TEST_F(EventsTest, TimerKeepsFiringWhileTheMessageIsOpen) {
  FormDef def = EmptyForm();
  def.caption = u"mSwatchet v1.04";
  def.controls = {TimerDef(100, true), PanelDef("Panel1x1", 8, 25, u"1x1")};
  ASSERT_NO_FATAL_FAILURE(Build(def));

  int ticksInBox = 0;
  bool shown = false, closedByUs = false;
  Window box = None;
  duringTick = [&] {
    if (!shown) {
      shown = true;
      backend->ShowMessage(u"mswatchet", u"mSwatchet v1.04 - RQ3");
      return;
    }
    ++ticksInBox;
    if (box == None)
      box = TopLevelNamed("mswatchet");
    if (ticksInBox == 3 && box != None) {
      // Clicks on the main form go nowhere while the box is open.
      const XRectangle panel = Geometry(ControlNamed(top, "Panel1x1"));
      Click(panel.x + 10, panel.y + 10);
    }
    if (ticksInBox == 6 && box != None && !closedByUs) {
      closedByUs = true;
      test_support::SendDeleteWindow(observer, box);
    }
  };
  ASSERT_TRUE(PumpUntil([&] { return closedByUs && ticks.size() > 10; }, 10000));
  EXPECT_GE(ticksInBox, 6) << "timers ran inside the message's loop";
  EXPECT_TRUE(clicks.empty()) << "the form was modal-blocked";
  ASSERT_NE(box, None);
  Pump(100);
  EXPECT_EQ(TopLevelNamed("mswatchet"), None) << "closed by WM_DELETE_WINDOW";
}

TEST_F(EventsTest, MessageBoxForOutsideReaders) {
  FormDef def = EmptyForm();
  def.caption = u"Owner";
  ASSERT_NO_FATAL_FAILURE(Build(def));
  std::string checked;
  // Looked at from a timer inside the box's own loop, then closed with a key.
  ControlDef t = TimerDef(50, true);
  timer = form->CreateTimer(t, [&] {
    const Window box = TopLevelNamed("mswatchet");
    if (box == None || !checked.empty())
      return;
    checked = "yes";
    EXPECT_EQ(Bytes(box, "_NET_WM_NAME"), "mswatchet");
    Window transientFor = None;
    EXPECT_TRUE(XGetTransientForHint(observer, box, &transientFor));
    EXPECT_EQ(transientFor, top);
    EXPECT_EQ(Longs(box, "_NET_WM_WINDOW_TYPE"),
              std::vector<long>{static_cast<long>(Intern("_NET_WM_WINDOW_TYPE_DIALOG"))});
    // The program's class and process, as on the form.
    XClassHint classHint{};
    EXPECT_TRUE(XGetClassHint(observer, box, &classHint));
    EXPECT_STREQ(classHint.res_class, "mSwatchet");
    XFree(classHint.res_name);
    XFree(classHint.res_class);
    EXPECT_EQ(Longs(box, "_NET_WM_PID"), std::vector<long>{getpid()});
    const Window text = ControlNamed(box, "MessageText");
    const Window ok = ControlNamed(box, "OK");
    EXPECT_NE(text, None);
    EXPECT_NE(ok, None);
    EXPECT_EQ(FetchName(text), "first line\nsecond & last");
    EXPECT_EQ(FetchName(ok), "OK");
    Focus(box);
    Key("Escape");
  });
  backend->ShowMessage(u"mswatchet", u"first line\nsecond & last");
  EXPECT_EQ(checked, "yes");
  Pump(50);
  EXPECT_EQ(TopLevelNamed("mswatchet"), None);
}

TEST_F(EventsTest, MessageBoxClosesOnItsKeysAndButton) {
  FormDef def = EmptyForm();
  ASSERT_NO_FATAL_FAILURE(Build(def));
  for (const char *how : {"Return", "space", "KP_Enter", "click"}) {
    bool acted = false, rescued = false;
    int ticksAfter = 0;
    timer = form->CreateTimer(TimerDef(50, true), [&] {
      const Window box = TopLevelNamed("mswatchet");
      // Counted in ticks, which a slow machine skips rather than crowds: the box had twenty
      // turns of its loop to take the input; closed from outside so that the test goes on.
      if (acted && box != None && ++ticksAfter == 20) {
        rescued = true;
        test_support::SendDeleteWindow(observer, box);
      }
      Window focus = None;
      int revert = 0;
      XGetInputFocus(observer, &focus, &revert);
      // The box takes the keyboard by itself once it is shown.
      if (box == None || acted || focus != box)
        return;
      acted = true;
      if (std::string(how) == "click") {
        const XRectangle ok = Geometry(ControlNamed(box, "OK"));
        Click(ok.x + ok.width / 2, ok.y + ok.height / 2);
      } else {
        Key(how);
      }
    });
    backend->ShowMessage(u"mswatchet", u"text");
    EXPECT_TRUE(acted) << how;
    EXPECT_FALSE(rescued) << how << " did not close the box";
    timer.reset();
    Pump(50);
  }
}

TEST_F(EventsTest, CharactersReachTheForm) {
  ASSERT_NO_FATAL_FAILURE(Build(EmptyForm()));
  // The test server's keymap has no accented letters: put one on a free key. The program
  // must follow the keymap change.
  int minCode = 0, maxCode = 0, perCode = 0;
  XDisplayKeycodes(observer, &minCode, &maxCode);
  KeySym *map =
      XGetKeyboardMapping(observer, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
  int freeCode = 0;
  for (int code = maxCode; code >= minCode && !freeCode; --code) {
    bool empty = true;
    for (int i = 0; i < perCode; ++i)
      empty &= map[(code - minCode) * perCode + i] == NoSymbol;
    if (empty)
      freeCode = code;
  }
  XFree(map);
  ASSERT_NE(freeCode, 0);
  KeySym eacute = XK_eacute;
  XChangeKeyboardMapping(observer, freeCode, 1, &eacute, 1);
  XSync(observer, False);
  Pump(100);

  Focus(top);
  for (const char *key : {"space", "a", "Left", "F5", "Shift_L", "Delete", "Return"})
    Key(key);
  PressKeyCode(static_cast<unsigned>(freeCode));
  ASSERT_TRUE(PumpUntil([&] { return keys.size() >= 4; }));
  Pump(100);
  EXPECT_EQ(keys, u" a\r\u00E9") << "bare keys, arrows and F-keys produce nothing";
}

TEST_F(EventsTest, KeysToChildrenGoToTheForm) {
  FormDef def = EmptyForm();
  def.controls = {PanelDef("Panel1x1", 8, 25, u"1x1")};
  ASSERT_NO_FATAL_FAILURE(Build(def));
  Focus(top);
  const XRectangle panel = Geometry(ControlNamed(top, "Panel1x1"));
  MovePointer(panel.x + 5, panel.y + 5); // keys are reported on the window under the pointer
  Key("space");
  ASSERT_TRUE(PumpUntil([&] { return !keys.empty(); }));
  EXPECT_EQ(keys, u" ");
}

TEST_F(EventsTest, DeleteWindowClosesTheForm) {
  ASSERT_NO_FATAL_FAILURE(Build(EmptyForm()));
  test_support::SendDeleteWindow(observer, top);
  backend->Run(); // ends when onClose terminates it
  EXPECT_EQ(closes, 1);
  Pump(100);
  EXPECT_FALSE(Viewable(top)) << "hidden at once";
}

TEST_F(EventsTest, PingIsAnswered) {
  ASSERT_NO_FATAL_FAILURE(Build(EmptyForm()));
  const Window root = DefaultRootWindow(observer);
  XSelectInput(observer, root, SubstructureNotifyMask);
  test_support::SendClientMessage(
      observer, top, "WM_PROTOCOLS",
      {static_cast<long>(Intern("_NET_WM_PING")), 12345, static_cast<long>(top)});
  XEvent pong{};
  ASSERT_TRUE(PumpUntil([&] {
    while (XCheckTypedEvent(observer, ClientMessage, &pong))
      if (pong.xclient.window == root)
        return true;
    return false;
  }));
  EXPECT_EQ(pong.xclient.data.l[1], 12345);
  EXPECT_EQ(static_cast<Window>(pong.xclient.data.l[2]), top);
}

} // namespace

namespace {

// A pipe that waits in the loop's poll(): counts its rounds and what it read.
class PipePartner : public platform::x11::PollPartner {
public:
  PipePartner() { EXPECT_EQ(pipe(ends), 0); }
  ~PipePartner() {
    close(ends[0]);
    close(ends[1]);
  }
  int Prepare(std::vector<pollfd> &fds) override {
    fds.push_back({ends[0], POLLIN, 0});
    return wait;
  }
  void Dispatch(const pollfd *fds, std::size_t count) override {
    ++rounds;
    ASSERT_EQ(count, 1u);
    if (fds[0].revents & POLLIN) {
      char c;
      if (read(ends[0], &c, 1) == 1)
        got += c;
    }
  }
  int ends[2] = {-1, -1};
  int wait = -1;
  int rounds = 0;
  std::string got;
};

} // namespace

TEST_F(EventsTest, PartnersWaitInTheSamePoll) {
  platform::x11::EventLoop &loop = S().loop;
  PipePartner partner;
  loop.AddPartner(partner);
  // Its descriptor wakes the loop, with no timer and no X event to do it.
  std::thread writer([&] {
    usleep(100 * 1000);
    EXPECT_EQ(write(partner.ends[1], "a", 1), 1);
  });
  platform::x11::EventLoop::Options options;
  options.until = NowMs() + 5000;
  EXPECT_TRUE(loop.RunUntil([&] { return partner.got == "a"; }, options));
  writer.join();

  // Its own limit on the wait brings it back though nothing comes.
  partner.wait = 20;
  const int before = partner.rounds;
  EXPECT_TRUE(loop.RunUntil([&] { return partner.rounds >= before + 3; }, options));

  // Once removed, it is asked no more.
  loop.RemovePartner(partner);
  const int last = partner.rounds;
  Pump(100);
  EXPECT_EQ(partner.rounds, last);
}
