/*
 * Plays the platform in memory. Forms, controls, the timer and the desktop context write what the
 * program asks of them into the FakeBackend, where a test reads it, and the callbacks given at
 * creation are kept there for a test to call. These peers only refer to that state, so the back
 * end must outlive them, while their records remain after they are gone. Flags and hooks on the
 * back end make a call fail or let something happen in the middle of it.
 */
#include "fake_backend.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

using namespace platform;

namespace {

// Counts each write even if the value is the same, so a test can tell a skipped write from a
// repeated one.
class Control : public ControlPeer {
public:
  explicit Control(FakeControl &state) : state_(state) {}
  void SetText(const Text &text) override { state_.text = text, ++state_.writes; }
  void SetColour(Colour colour) override { state_.colour = colour, ++state_.writes; }
  void SetFontColour(Colour colour) override { state_.fontColour = colour, ++state_.writes; }
  void SetMagnified(const MagnifiedView &view) override { state_.view = view, ++state_.writes; }

private:
  FakeControl &state_;
};

// Runs no clock: it only records whether it is enabled, and the callback waits in the back end to
// be called.
class Timer : public TimerPeer {
public:
  explicit Timer(FakeBackend &b) : b_(b) {}
  void SetEnabled(bool enabled) override { b_.timerEnabled = enabled; }

private:
  FakeBackend &b_;
};

class Form : public FormPeer {
public:
  Form(FakeBackend &b, std::string name) : b_(b), name_(std::move(name)) {}
  void SetCaption(const Text &caption) override {
    b_.formCaption = caption, ++b_.formCaptionWrites;
  }
  std::unique_ptr<ControlPeer> CreateControl(const ControlDef &def,
                                             std::function<void()> onClick) override {
    return CreateControlWithEvents(def, {std::move(onClick), nullptr});
  }
  std::unique_ptr<ControlPeer> CreateControlWithEvents(const ControlDef &def,
                                                       ControlEvents events) override {
    // Keyed by name, so a control made again under the same name takes over the old record and its
    // write count. The initial values are set directly and do not count as writes.
    FakeControl &state = b_.controls[def.name];
    state.text = def.caption;
    state.colour = def.colour;
    state.fontColour = def.font.colour;
    state.onClick = std::move(events.onClick);
    state.onContextClick = std::move(events.onContextClick);
    return std::make_unique<Control>(state);
  }
  std::unique_ptr<TimerPeer> CreateTimer(const ControlDef &def,
                                         std::function<void()> onTimer) override {
    b_.timer = std::move(onTimer);
    b_.timerEnabled = def.enabled;
    b_.timerInterval = def.interval;
    return std::make_unique<Timer>(b_);
  }
  void Show() override { b_.forms[name_].visible = true; }
  void Hide() override { b_.forms[name_].visible = false; }
  void Announce(const Text &text) override { b_.announcements.push_back(text); }

private:
  FakeBackend &b_;
  std::string name_;
};

// The desktop context: forwards to the in-memory screen and counts its release.
class Desktop : public ScreenContext {
public:
  explicit Desktop(FakeBackend &b) : b_(b) { ++b_.desktopDCsTaken; }
  ~Desktop() override { ++b_.desktopDCsReleased; }
  std::unique_ptr<CaptureImage> NewCapture(int side) override { return b_.screen.NewCapture(side); }
  bool Copy(CaptureImage &image, int left, int top) override {
    const int side = MemoryScreen::Side(image);
    // The whole copy must lie in the announced square. With left 490 and side 21, a side of 5 at
    // 498 ends at 503 and is inside; a side of 20 at 492 ends at 512, past 511. Before any Expect,
    // each copy counts as outside.
    const bool inside = expected_ && left >= expected_->left && top >= expected_->top &&
                        left + side <= expected_->left + expected_->side &&
                        top + side <= expected_->top + expected_->side;
    b_.copiesOutsideExpected += !inside;
    ++b_.copies;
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
  // Only the first form fills these single fields, so opening a second one does not replace the
  // main form's handlers. They are copied here because events is moved from just below.
  if (forms.empty()) {
    formCaption = def.caption;
    formOwnTaskbarButton = def.ownTaskbarButton;
    keyPress = events.onKeyPress;
    commandKey = events.onCommandKey;
    describe = events.describe;
  }
  forms[def.name].events = std::move(events);
  return std::make_unique<Form>(*this, def.name);
}

std::unique_ptr<FormPeer> FakeBackend::CreateOwnedForm(const FormDef &def, FormEvents events,
                                                       FormPeer &owner) {
  // Finds the owner as the form that has none itself. This must come before CreateForm, which adds
  // the new form with its owner still empty.
  std::string ownerName;
  for (const auto &[name, form] : forms)
    if (form.owner.empty())
      ownerName = name;
  (void)owner;
  auto peer = CreateForm(def, std::move(events));
  forms[def.name].owner = ownerName;
  return peer;
}

std::unique_ptr<ScreenContext> FakeBackend::GetDesktopDC() {
  if (throwOnDesktopDC)
    throw std::runtime_error("no desktop");
  return std::make_unique<Desktop>(*this);
}

bool FakeBackend::GetPhysicalCursorPos(Point &position) {
  ++pointerReads;
  // Runs before the flag and the position are looked at, so what the hook changes already shows in
  // this read.
  if (duringPointerRead)
    duringPointerRead();
  // A failed read is still counted, and leaves position untouched.
  if (!pointerReadable)
    return false;
  position = pointer;
  return true;
}

bool FakeBackend::MovePointerBy(int dx, int dy) {
  // Recorded before the check, so refused moves are listed too, with the distance asked for and
  // not the clamped one.
  pointerMoves.push_back({dx, dy});
  if (!pointerMovable)
    return false;
  // Stops at the screen's edge: from x = 3, a dx of -10 gives 0. The screen must be at least one
  // pixel each way, or the clamp's bounds would cross.
  pointer.x = std::clamp(pointer.x + dx, 0, screen.Width() - 1);
  pointer.y = std::clamp(pointer.y + dy, 0, screen.Height() - 1);
  return true;
}

void FakeBackend::ClipboardClear() {
  ++clipboardClears;
  clipboard.clear();
}

void FakeBackend::ShowMessage(const Text &title, const Text &text) {
  // Stored first, so the hook, which runs before this call returns, already finds the message.
  messages.emplace_back(title, text);
  if (duringMessage)
    duringMessage();
}
