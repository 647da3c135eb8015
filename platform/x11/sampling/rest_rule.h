#pragma once
// When the screen tick needs to run, as pure rules over what the X server reported. A tick that
// looked at nothing (the window is locked) has nothing to look at until the program gets an
// event. Where drawing into the screen is reported, a square that saw no report since it was
// read is still what the screen shows, and after a still while the tick waits for a report
// (pointer motion, drawing), with a slow look for what is never reported (a warped pointer).
#include <optional>

#include "platform/screen.h"
#include "platform/x11/loop/timer_schedule.h"

namespace platform::x11 {

// How long nothing shown must have changed before the tick rests, and how often a resting
// tick still looks at the pointer and the pixels under it.
inline constexpr Millis kStillPeriod = 2000;
// A warp sends no report: it shows within a second.
inline constexpr Millis kSafetyLook = 1000;

// The bounding box of the drawing reported since the reports were last reset, as the DAMAGE
// extension's bounding-box level reports it: each report grows it. Drawing inside the box is
// not reported again, so a square it touches cannot be trusted until the box is reset.
class DamageBox {
public:
  void Add(int x, int y, int width, int height);
  bool Touches(const Square &square) const;
  void Clear() { box_.reset(); }
  bool Empty() const { return !box_; }

private:
  struct Box {
    long left, top, right, bottom; // right and bottom exclusive
  };
  std::optional<Box> box_;
};

enum class NextTick {
  OnGrid,    // the usual interval
  OnEvent,   // held until the program gets an event
  AfterRest, // at the safety look, or at once when a report comes
};

class RestRule {
public:
  // After a tick: whether it looked at the screen, whether what it found differs from the tick
  // before, and whether reports of drawing can be trusted on this display now.
  NextTick AfterTick(bool looked, bool changed, bool trusted, Millis now);
  // A report that what is shown may have changed: the tick runs now and stays awake a while.
  void Woken(Millis now);
  bool Resting() const { return resting_; }

private:
  std::optional<Millis> stillSince_;
  bool resting_ = false;
};

} // namespace platform::x11
