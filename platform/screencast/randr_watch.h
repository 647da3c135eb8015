#pragma once
// Whether the monitors changed, as the X server tells it (RandR notices): on a Wayland
// session Xwayland follows the compositor's layout, so a new mode, scale, place or set of
// monitors shows here too. A connection of its own, read on the screen cast's thread.
struct _XDisplay;

namespace platform::screencast {

class RandrWatch {
public:
  // Watches $DISPLAY's root; Fd() < 0 when there is no display or it has no RandR.
  RandrWatch();
  ~RandrWatch();
  RandrWatch(const RandrWatch &) = delete;
  RandrWatch &operator=(const RandrWatch &) = delete;

  int Fd() const;
  // Reads what came; true when any of it tells of a monitor change.
  bool Changed();

private:
  _XDisplay *display_ = nullptr;
  int eventBase_ = 0;
};

} // namespace platform::screencast
