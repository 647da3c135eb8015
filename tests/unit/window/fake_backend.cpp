/*
 * Implements the fake back end by having small peer objects write what they are told into public
 * fields of FakeBackend, where a test reads it. CreateForm keeps the window's event handlers and
 * returns a Form, which in turn keeps the click and timer handlers, so a test can fire them
 * directly. The peers and desktop contexts hold references to the backend or its entries, so it
 * must outlive them.
 */
#include "fake_backend.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

using namespace platform;

namespace {

class Control : public ControlPeer {
public:
  explicit Control(FakeControl &state) : state_(state) {}
  // Counts each call, even one that sets the same text again, so a test can notice needless
  // writes.
  void SetText(const Text &text) override { state_.text = text, ++state_.writes; }
  void SetColour(Colour colour) override { state_.colour = colour, ++state_.writes; }
  void SetFontColour(Colour colour) override { state_.fontColour = colour, ++state_.writes; }

private:
  FakeControl &state_;
};

class Timer : public TimerPeer {
public:
  explicit Timer(FakeBackend &b) : b_(b) {}
  void SetEnabled(bool enabled) override { b_.timerEnabled = enabled; }

private:
  FakeBackend &b_;
};

class Form : public FormPeer {
public:
  explicit Form(FakeBackend &b) : b_(b) {}
  void SetCaption(const Text &caption) override {
    b_.formCaption = caption, ++b_.formCaptionWrites;
  }
  std::unique_ptr<ControlPeer> CreateControl(const ControlDef &def,
                                             std::function<void()> onClick) override {
    // Finds or creates the entry by name. References to std::map elements stay valid as more are
    // added, so the Control made here can keep one. The initial values are stored directly and do
    // not count as writes.
    FakeControl &state = b_.controls[def.name];
    state.text = def.caption;
    state.colour = def.colour;
    state.fontColour = def.font.colour;
    state.onClick = std::move(onClick);
    return std::make_unique<Control>(state);
  }
  std::unique_ptr<TimerPeer> CreateTimer(const ControlDef &def,
                                         std::function<void()> onTimer) override {
    b_.timer = std::move(onTimer);
    b_.timerEnabled = def.enabled;
    b_.timerInterval = def.interval;
    return std::make_unique<Timer>(b_);
  }
  void Show() override {}
  void Announce(const Text &text) override { b_.announcements.push_back(text); }

private:
  FakeBackend &b_;
};

// The desktop context: forwards to the in-memory screen and counts its release.
class Desktop : public ScreenContext {
public:
  explicit Desktop(FakeBackend &b) : b_(b) { ++b_.desktopDCsTaken; }
  ~Desktop() override { ++b_.desktopDCsReleased; }
  std::unique_ptr<CaptureImage> NewCapture(int side) override { return b_.screen.NewCapture(side); }
  bool Copy(CaptureImage &image, int left, int top) override {
    const int side = MemoryScreen::Side(image);
    // The whole copy must lie in the expected square. With left 490 and side 21, a copy of side 21
    // at 490 ends at 511 and fits; at 491 it ends at 512 and does not. Before the first Expect,
    // every copy counts as outside.
    const bool inside = expected_ && left >= expected_->left && top >= expected_->top &&
                        left + side <= expected_->left + expected_->side &&
                        top + side <= expected_->top + expected_->side;
    b_.copiesOutsideExpected += !inside;
    return b_.screen.Copy(image, left, top);
  }
  void Expect(const Square &square) override {
    expected_ = square;
    b_.expected.push_back(square);
  }

private:
  FakeBackend &b_;
  std::optional<Square> expected_;
};

} // namespace

std::unique_ptr<FormPeer> FakeBackend::CreateForm(const FormDef &def, FormEvents events) {
  formCaption = def.caption;
  formOwnTaskbarButton = def.ownTaskbarButton;
  keyPress = events.onKeyPress;
  commandKey = events.onCommandKey;
  describe = events.describe;
  return std::make_unique<Form>(*this);
}

std::unique_ptr<ScreenContext> FakeBackend::GetDesktopDC() {
  // Thrown before a Desktop exists, so neither the taken nor the released count changes.
  if (throwOnDesktopDC)
    throw std::runtime_error("no desktop");
  return std::make_unique<Desktop>(*this);
}

bool FakeBackend::GetPhysicalCursorPos(Point &position) {
  ++pointerReads;
  // Runs before the position is copied out, so a callback that changes pointer or pointerReadable
  // affects this same read.
  if (duringPointerRead)
    duringPointerRead();
  if (!pointerReadable)
    return false;
  position = pointer;
  return true;
}

bool FakeBackend::MovePointerBy(int dx, int dy) {
  // Recorded before the refusal below, so a test also sees moves that were asked for in vain.
  pointerMoves.push_back({dx, dy});
  if (!pointerMovable)
    return false;
  // Kept on the screen: at a width of 1000, moving from 500 by 600 stops at 999.
  pointer.x = std::clamp(pointer.x + dx, 0, screen.Width() - 1);
  pointer.y = std::clamp(pointer.y + dy, 0, screen.Height() - 1);
  return true;
}

void FakeBackend::ClipboardClear() {
  ++clipboardClears;
  clipboard.clear();
}

void FakeBackend::ShowMessage(const Text &title, const Text &text) {
  // Stored before the callback, which can therefore already find the message in the list.
  messages.emplace_back(title, text);
  if (duringMessage)
    duringMessage();
}
