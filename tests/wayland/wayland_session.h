#pragma once
// A private headless GNOME-style Wayland session for the tests: its own session bus, PipeWire
// and WirePlumber, mutter on one virtual monitor (1024 x 768 unless told) with Xwayland, and
// the desktop portal with its GNOME back end. Every process is started here, known by its id, and
// ended by it in reverse order; all state lives in folders the caller owns, never in the real home.
//
// Why a C++ class and not a script: the destructor ends what was started even when a test
// fails or throws, readiness is checked over D-Bus and the sockets instead of sleeps, and the
// tests get the addresses as values instead of parsing a script's output.
#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

using test_support::ChildProcess;
using test_support::Env;
using test_support::TempDir;

class WaylandSession {
public:
  static constexpr int kWidth = 1024, kHeight = 768;
  static constexpr const char *kMonitor = "Meta-0"; // mutter's name for its virtual monitor

  // `home` holds HOME and the XDG data, state, config and cache folders; it outlives the
  // session when a test restarts the session on the same state. The runtime folder is new.
  // Without `portal`, the session has no desktop portal at all, as some compositors' sessions.
  // `width` x `height`: the virtual monitor's size in pixels. At a `scale` other than 1 the
  // desktop lays it out in logical pixels, width / scale x height / scale, as GNOME does with
  // its experimental `scale-monitor-framebuffer`; the session fails if mutter will not.
  explicit WaylandSession(const std::string &home, bool portal = true, int width = kWidth,
                          int height = kHeight, double scale = 1);
  ~WaylandSession();
  WaylandSession(const WaylandSession &) = delete;
  WaylandSession &operator=(const WaylandSession &) = delete;

  // What a client of this session needs: bus, Wayland and X displays, XDG folders.
  const Env &Environment() const { return env_; }
  // Sets the same in this process, for the test's own clients (Xlib, GDBus, PipeWire).
  void UseInThisProcess() const;

  const std::string &BusAddress() const { return busAddress_; }
  const std::string &XDisplay() const { return xDisplay_; }
  const std::string &LogDir() const { return logDir_; }
  // The end of every daemon's log, for a failure's message.
  std::string Logs() const;
  pid_t MutterPid() const;
  // Ends one of the session's processes before the rest, as a crash or a logout would;
  // false if there is none of that name still running.
  bool End(const std::string &name);
  // Starts WirePlumber again after End("wireplumber"), as a user who restarts it.
  void StartWirePlumber();
  // For a session made without the desktop portal: starts `argv` (a test portal, by path) in
  // its place and waits until it owns org.freedesktop.portal.Desktop; a test portal started
  // before is ended first.
  void StartTestPortal(const std::vector<std::string> &argv);
  // Ends the test portals started before, leaving the session without a portal.
  void EndTestPortal();

private:
  struct Daemon {
    std::string name;
    pid_t pid = 0;
  };
  pid_t Spawn(const std::string &name, const std::vector<std::string> &argv, int stdoutFd = -1);
  void Check(const Daemon &d);
  void WaitForName(const char *busName, const Daemon &owner, double seconds = 30);
  void FindXwayland(const Daemon &mutter);
  void Scale(const Daemon &mutter, double scale, int width, int height);
  [[noreturn]] void Fail(const std::string &what);
  static void Stop(pid_t pid) noexcept;
  void StopAll() noexcept;

  std::string home_;
  TempDir runtime_;
  std::string logDir_;
  Env env_;
  std::string busAddress_, xDisplay_;
  std::vector<Daemon> daemons_; // in start order
};
