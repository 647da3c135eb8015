#pragma once
// The test's hands and eyes on the Wayland session, through mutter's own remote-desktop and
// screen-cast interfaces (what GNOME's remote desktop server uses): absolute pointer motion,
// buttons and keys for the whole desktop, and the PipeWire node of a stream of the monitor
// without the cursor, which ScreenGrabber reads.
#include <cstdint>
#include <string>

#include "dbus_call.h"

class RemoteDesktop {
public:
  RemoteDesktop(const std::string &busAddress, const std::string &monitor);
  ~RemoteDesktop();
  RemoteDesktop(const RemoteDesktop &) = delete;
  RemoteDesktop &operator=(const RemoteDesktop &) = delete;

  // In the monitor stream's pixels: the desktop's at scale 1, twice the logical position at
  // scale 2 (mutter divides by the scale: seen on 43, and so in its later sources).
  void MovePointer(double x, double y);
  void Button(bool pressed); // the left button
  void Click(double x, double y);
  void Key(std::uint32_t keysym, bool pressed);
  void Type(const std::string &keysymName); // "space", "a", "Return", "Tab"

  std::uint32_t NodeId() const { return node_; } // the monitor's PipeWire stream

private:
  void Notify(const char *method, GVariant *parameters);

  BusConnection bus_;
  std::string session_, stream_;
  std::uint32_t node_ = 0;
};
