#pragma once
// Screen and pointer on a Wayland session, where the X root cannot be read: the desktop
// portal's screen cast of every monitor, with the pointer as metadata. The portal asks the
// user once; its restore token, kept on disk, lets later starts skip the question.
//
// The portal's D-Bus work runs on a thread of its own with a GLib main loop, the streams on
// PipeWire's thread; both only write to the frame store, which the ticks read. Until frames
// and a pointer position come, and after a refusal, a failure or the end of the cast, the
// samples are white at (0, 0), and one line on stderr says why. A cast that fails is closed whole
// (every stream and the portal's session), so the desktop no longer shows the screen as shared.
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/screencast/frame_store.h"

namespace platform::screencast {

// What the user is told, one line each.
inline constexpr const char *kAsking = "asking for permission to share the screen";
inline constexpr const char *kRefused = "screen sharing was refused; samples stay white";
inline constexpr const char *kNoPortal =
    "no screen-cast portal on this Wayland session; samples stay white";
inline constexpr const char *kNoPointer =
    "the screen-cast portal gives no pointer position; samples stay white";
inline constexpr const char *kEnded = "screen sharing ended; samples stay white";
inline constexpr const char *kNoPointerData =
    "the screen cast carries no pointer position; samples stay white";
inline constexpr const char *kPointerElsewhere =
    "the pointer is on no shared monitor; samples stay white until it is";
inline constexpr const char *kNoPicture =
    "the screen cast sends no picture for now; samples stay white until it does";
inline constexpr const char *kNoPositions =
    "the screen-cast portal gives no monitor positions; coordinates are per monitor";

// Whether this process runs in a Wayland session.
bool WaylandSession();

class ScreencastSource {
public:
  using Reporter = std::function<void(const std::string &line)>;
  // Starts asking at once; `report` gets the lines above (and failures), from the worker thread.
  ScreencastSource(std::string tokenPath, Reporter report);
  ~ScreencastSource();
  ScreencastSource(const ScreencastSource &) = delete;
  ScreencastSource &operator=(const ScreencastSource &) = delete;

  const FrameStore &Store() const { return store_; }

  struct Worker; // the portal's side, in screencast_source.cpp

private:
  FrameStore store_;
  std::unique_ptr<Worker> worker_;
  std::thread thread_;
};

} // namespace platform::screencast
