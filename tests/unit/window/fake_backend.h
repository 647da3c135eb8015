#pragma once
// A back end without windows: it records what the window module writes and lets a test fire
// the timer, type characters and click controls.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../colour/memory_screen.h"
#include "platform/gui.h"

struct FakeControl {
  Text text;
  platform::Colour colour = 0, fontColour = 0;
  int writes = 0;
  std::function<void()> onClick, onContextClick;
  platform::MagnifiedView view; // magnifiers
};

// Every form made, by its definition's name; the main form's events are also below.
struct FakeForm {
  std::string owner; // the owner's form name; empty for the main form
  bool visible = false;
  platform::FormEvents events;
};

class FakeBackend : public platform::Backend {
public:
  FakeBackend() : screen(1000, 800, 0) {}

  // The world the program sees.
  MemoryScreen screen;
  platform::Point pointer{500, 300};
  bool pointerReadable = true;
  bool throwOnDesktopDC = false;
  std::function<void()> duringPointerRead; // runs inside a tick, to nest events
  std::function<void()> duringMessage;     // runs while the message box is open
  bool pointerMovable = true;              // false: a Wayland session

  // What the program did.
  Text formCaption;
  bool formOwnTaskbarButton = false;
  int formCaptionWrites = 0;
  std::map<std::string, FakeControl> controls; // of every form: their names differ
  std::map<std::string, FakeForm> forms;
  int copies = 0; // screen copies, all contexts together
  std::function<void()> timer;
  bool timerEnabled = false;
  unsigned timerInterval = 0;
  std::function<void(char16_t &)> keyPress;
  int desktopDCsTaken = 0, desktopDCsReleased = 0, pointerReads = 0;
  std::vector<platform::Square> expected; // what each context was told to expect
  int copiesOutsideExpected = 0;          // copies a context was not told to expect
  Text clipboard = u"(untouched)";
  int clipboardClears = 0;
  std::vector<std::pair<Text, Text>> messages; // title, text
  std::vector<platform::Point> pointerMoves;   // each MovePointerBy asked for
  std::vector<Text> announcements;
  std::function<void(const platform::KeyStroke &)> commandKey;
  std::function<platform::AccessibleInfo(const std::string &)> describe;

  void Tick() { timer(); }
  void Type(char16_t c) { keyPress(c); }
  void Click(const std::string &name) { controls.at(name).onClick(); }
  void RightClick(const std::string &name) { controls.at(name).onContextClick(); }
  // As a back end delivers a key that also makes a character: the character first.
  void Press(platform::Key key, bool shift = false, bool control = false) {
    commandKey({key, shift, control});
  }
  platform::AccessibleInfo Describe(const std::string &name) { return describe(name); }
  const Text &TextOf(const std::string &name) { return controls.at(name).text; }

  std::unique_ptr<platform::FormPeer> CreateForm(const platform::FormDef &def,
                                                 platform::FormEvents events) override;
  std::unique_ptr<platform::FormPeer> CreateOwnedForm(const platform::FormDef &def,
                                                      platform::FormEvents events,
                                                      platform::FormPeer &owner) override;
  void Run() override {}
  void Terminate() override {}
  std::unique_ptr<platform::ScreenContext> GetDesktopDC() override;
  bool GetPhysicalCursorPos(platform::Point &position) override;
  // Clamped to the in-memory screen, as a real one is to the desktop.
  bool MovePointerBy(int dx, int dy) override;
  void ClipboardClear() override;
  void ClipboardSetText(const Text &text) override { clipboard = text; }
  void ShowMessage(const Text &title, const Text &text) override;
  Text DefaultTitle() override { return u"mswatchet"; }
};
