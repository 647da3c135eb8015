// The clipboard as other programs read it: xclip, a MULTIPLE request, a clipboard manager.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "display_fixture.h"
#include "platform/x11/loop/event_loop.h"
#include "tests/support/process.h"
#include "tests/support/x_property.h"

using namespace platform;
using test_support::RunResult;

namespace {

class ClipboardTest : public DisplayTest {
protected:
  // Runs a command while the back end's loop answers its requests.
  RunResult Run(const std::vector<std::string> &args) {
    try {
      // xclip explains refusals on stderr; the exit code is what the tests look at.
      test_support::ChildProcess child(args, {.env = {},
                                              .captureOut = true,
                                              .err = test_support::ErrorOutput::Discard,
                                              .outputFile = {}});
      const bool ended = PumpUntil(
          [&] {
            child.ReadOutput();
            return !child.Running();
          },
          5000);
      if (!ended) {
        child.Kill();
        return {-1, child.Out()};
      }
      child.ReadOutput(); // what it wrote before it ended
      return {child.ExitCode(), child.Out()};
    } catch (const std::exception &e) {
      ADD_FAILURE() << e.what();
      return {};
    }
  }

  RunResult Xclip(const char *target = nullptr) {
    std::vector<std::string> args = {"xclip", "-o", "-selection", "clipboard"};
    if (target) {
      args.push_back("-t");
      args.push_back(target);
    }
    return Run(args);
  }

  // A MULTIPLE request for `pairs` (target, property, ...) kept in TEST_PAIRS on `requestor`;
  // true once the owner has answered into that property.
  bool AskMultiple(Window requestor, const std::vector<long> &pairs) {
    const Atom property = Intern("TEST_PAIRS");
    XChangeProperty(observer, requestor, property, Intern("ATOM_PAIR"), 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(pairs.data()),
                    static_cast<int>(pairs.size()));
    XConvertSelection(observer, Intern("CLIPBOARD"), Intern("MULTIPLE"), property, requestor,
                      CurrentTime);
    XFlush(observer);
    XEvent reply{};
    return PumpUntil([&] {
             return XCheckTypedWindowEvent(observer, requestor, SelectionNotify, &reply) == True;
           }) &&
           reply.xselection.property == property;
  }
};

TEST_F(ClipboardTest, OtherProgramsReadTheText) {
  backend->ClipboardSetText(u"#C86432");
  const RunResult utf8 = Xclip();
  EXPECT_EQ(utf8.status, 0);
  EXPECT_EQ(utf8.out, "#C86432");

  backend->ClipboardClear();
  backend->ClipboardSetText(u"caf\u00E9");
  EXPECT_EQ(Xclip("UTF8_STRING").out, "caf\xC3\xA9");
  EXPECT_EQ(Xclip("STRING").out, "caf\xE9");
  EXPECT_EQ(Xclip("TEXT").out, "caf\xE9");

  const std::string targets = Xclip("TARGETS").out;
  for (const char *t : {"TARGETS", "UTF8_STRING", "STRING", "TEXT", "MULTIPLE", "TIMESTAMP"})
    EXPECT_NE(targets.find(t), std::string::npos) << t << " missing from\n" << targets;

  EXPECT_NE(Xclip("image/png").status, 0) << "other targets are refused";
}

TEST_F(ClipboardTest, ClearedMeansNothingToRead) {
  backend->ClipboardSetText(u"#000000");
  backend->ClipboardClear();
  const RunResult o = Xclip();
  EXPECT_NE(o.status, 0);
  EXPECT_EQ(o.out, "");
  backend->ClipboardClear(); // twice is fine
}

TEST_F(ClipboardTest, AnotherOwnerTakesOver) {
  backend->ClipboardSetText(u"#111111");
  // A second copy in the same tick: the newest text is what others read.
  backend->ClipboardClear();
  backend->ClipboardSetText(u"#222222");
  EXPECT_EQ(Xclip().out, "#222222");

  const Window other =
      XCreateSimpleWindow(observer, DefaultRootWindow(observer), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(observer, Intern("CLIPBOARD"), other, CurrentTime);
  XSync(observer, False);
  Pump(100);
  EXPECT_FALSE(S().clipboard.Owns()) << "the text is dropped when another client owns it";
  XDestroyWindow(observer, other);
  XSync(observer, False);
}

TEST_F(ClipboardTest, MultipleConvertsEachPair) {
  backend->ClipboardSetText(u"#ABCDEF");
  const Window requestor =
      XCreateSimpleWindow(observer, DefaultRootWindow(observer), 0, 0, 1, 1, 0, 0, 0);
  const Atom first = Intern("TEST_FIRST"), second = Intern("TEST_SECOND");
  ASSERT_TRUE(
      AskMultiple(requestor, {static_cast<long>(Intern("UTF8_STRING")), static_cast<long>(first),
                              static_cast<long>(Intern("image/png")), static_cast<long>(second)}));
  EXPECT_EQ(Bytes(requestor, "TEST_FIRST"), "#ABCDEF");
  const std::vector<long> answered = Longs(requestor, "TEST_PAIRS");
  ASSERT_EQ(answered.size(), 4u);
  EXPECT_EQ(answered[1], static_cast<long>(first));
  EXPECT_EQ(answered[3], static_cast<long>(None)) << "the refused pair is marked";
  XDestroyWindow(observer, requestor);
  XSync(observer, False);
}

TEST_F(ClipboardTest, MultipleAnswersAtMostItsCapOfPairs) {
  backend->ClipboardSetText(u"#ABCDEF");
  const Window requestor =
      XCreateSimpleWindow(observer, DefaultRootWindow(observer), 0, 0, 1, 1, 0, 0, 0);
  const Atom into = Intern("TEST_INTO");
  // Far more pairs than any real client asks for: the ones past the cap are refused.
  constexpr std::size_t cap = 4096, asked = cap + 100;
  std::vector<long> pairs;
  for (std::size_t i = 0; i < asked; ++i)
    pairs.insert(pairs.end(), {static_cast<long>(Intern("UTF8_STRING")), static_cast<long>(into)});
  ASSERT_TRUE(AskMultiple(requestor, pairs));
  EXPECT_EQ(Bytes(requestor, "TEST_INTO"), "#ABCDEF");
  const std::vector<long> answered = Longs(requestor, "TEST_PAIRS");
  ASSERT_EQ(answered.size(), 2 * asked);
  std::size_t converted = 0, refused = 0;
  for (std::size_t i = 0; i < asked; ++i) {
    converted += answered[2 * i + 1] == static_cast<long>(into) && i < cap;
    refused += answered[2 * i + 1] == static_cast<long>(None) && i >= cap;
  }
  EXPECT_EQ(converted, cap);
  EXPECT_EQ(refused, asked - cap);
  XDestroyWindow(observer, requestor);
  XSync(observer, False);
}

// A clipboard manager of the freedesktop.org kind, on its own connection and thread: on
// SAVE_TARGETS it reads the named targets from the owner, then says it is done.
class FakeManager {
public:
  explicit FakeManager(bool answers) : answers_(answers) {
    thread_ = std::thread([this] { Serve(); });
    while (!ready_)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~FakeManager() {
    stop_ = true;
    thread_.join();
  }
  std::string Saved() const { return saved_; }

private:
  bool WaitFor(Display *d, Window w, int type, XEvent &event) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!stop_ && std::chrono::steady_clock::now() < until) {
      if (XCheckTypedWindowEvent(d, w, type, &event))
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  void Serve() {
    Display *d = XOpenDisplay(nullptr);
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    const Atom manager = XInternAtom(d, "CLIPBOARD_MANAGER", False);
    XSetSelectionOwner(d, manager, w, CurrentTime);
    XSync(d, False);
    ready_ = true;
    XEvent request{};
    if (WaitFor(d, w, SelectionRequest, request) && answers_) {
      const XSelectionRequestEvent r = request.xselectionrequest;
      // The owner named the targets to keep; take the first.
      const std::vector<Atom> targets = test_support::PropertyAtoms(d, r.requestor, r.property);
      const Atom target = targets.empty() ? None : targets[0];
      const Atom into = XInternAtom(d, "SAVED", False);
      XConvertSelection(d, XInternAtom(d, "CLIPBOARD", False), target, into, w, CurrentTime);
      XEvent converted{};
      if (WaitFor(d, w, SelectionNotify, converted) && converted.xselection.property == into)
        saved_ = test_support::PropertyBytes(d, w, into);
      XEvent done{};
      done.xselection.type = SelectionNotify;
      done.xselection.requestor = r.requestor;
      done.xselection.selection = r.selection;
      done.xselection.target = r.target;
      done.xselection.property = r.property;
      done.xselection.time = r.time;
      XSendEvent(d, r.requestor, False, NoEventMask, &done);
      XSync(d, False);
    }
    while (!stop_)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    XCloseDisplay(d);
  }

  bool answers_;
  std::thread thread_;
  std::atomic<bool> ready_{false}, stop_{false};
  std::string saved_;
};

using HandOverResult = x11::ClipboardOwner::HandOverResult;

TEST_F(ClipboardTest, HandedToAClipboardManagerAtExit) {
  FakeManager manager(true);
  backend->ClipboardSetText(u"#7F0000");
  backend->Terminate();
  backend->Run(); // ends at once, then hands the clipboard over
  EXPECT_EQ(manager.Saved(), "#7F0000");
  EXPECT_EQ(S().clipboard.HandOver(1000), HandOverResult::kNothingToHand) << "once only";
}

TEST_F(ClipboardTest, AStopSignalHandsTheTextOverAsClosingDoes) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE("signal " + std::to_string(signal));
    backend.reset(); // one back end at a time holds the signals
    backend = std::make_unique<x11::X11Backend>();
    FakeManager manager(true);
    backend->ClipboardSetText(u"#7F0000");
    raise(signal);
    backend->Run(); // ends for the signal, then hands the clipboard over
    EXPECT_EQ(manager.Saved(), "#7F0000");
  }
}

// How long the hand-over may hold the exit is its limit's business: here, that the limit and
// not the manager ends it, and that without a manager nothing is waited for.
TEST_F(ClipboardTest, HandOverEndsAtItsLimitOrAtOnce) {
  backend->ClipboardSetText(u"#7F0000");
  {
    FakeManager silent(false);
    EXPECT_EQ(S().clipboard.HandOver(300), HandOverResult::kGaveUp);
  }
  backend.reset();
  backend = std::make_unique<x11::X11Backend>();
  EXPECT_EQ(S().clipboard.HandOver(300), HandOverResult::kNothingToHand);
  backend->ClipboardSetText(u"#7F0000");
  EXPECT_EQ(S().clipboard.HandOver(10000), HandOverResult::kNoManager);
  {
    FakeManager manager(true);
    backend->ClipboardSetText(u"#00007F");
    // A manager that answers ends the hand-over before any limit.
    EXPECT_EQ(S().clipboard.HandOver(10000), HandOverResult::kTaken);
    EXPECT_EQ(manager.Saved(), "#00007F");
  }
}

} // namespace
