#include "wayland_session.h"

#include <X11/Xlib.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "dbus_call.h"
#include "display_config.h"
#include "tests/support/file_text.h"
#include "tests/support/x_session.h"

namespace fs = std::filesystem;

namespace {

constexpr const char *kWaylandName = "msw-wayland-0"; // inside our own runtime folder

// Activation would start services we neither know nor end: this bus knows no services at all,
// so every process of the session is one we started.
constexpr const char *kBusConfig = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=@RUNTIME@/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// The session's programs, by name, where the build's configuration found them.
std::string Found(const std::string &name) {
  static const std::map<std::string, std::string> programs = {
      {"dbus-daemon", MSW_DBUS_DAEMON},
      {"pipewire", MSW_PIPEWIRE},
      {"wireplumber", MSW_WIREPLUMBER},
      {"mutter", MSW_MUTTER},
      {"xdg-permission-store", MSW_PERMISSION_STORE},
      {"xdg-desktop-portal", MSW_PORTAL},
      {"xdg-desktop-portal-gnome", MSW_PORTAL_GNOME},
  };
  const auto found = programs.find(name);
  if (found == programs.end())
    throw std::logic_error("the session starts no program named " + name);
  return found->second;
}

// The end of a daemon's log, for a failure's message.
std::string Tail(const std::string &path, std::size_t bytes = 1500) {
  const std::string text = test_support::ReadAll(path);
  return text.size() > bytes ? "..." + text.substr(text.size() - bytes) : text;
}

std::vector<std::string> Cmdline(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::vector<std::string> args;
  std::string arg;
  while (std::getline(in, arg, '\0'))
    args.push_back(arg);
  return args;
}

pid_t ParentOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("PPid:", 0) == 0)
      return static_cast<pid_t>(std::atoi(line.c_str() + 5));
  return 0;
}

} // namespace

WaylandSession::WaylandSession(const std::string &home, bool portal, int width, int height,
                               double scale)
    : home_(home), runtime_("msw-wl-run"), logDir_(runtime_.Path() / "logs") {
  const std::string runtime = runtime_.Path();
  fs::create_directories(logDir_);
  for (const char *sub : {"/.local/share", "/.local/state", "/.config", "/.cache"})
    fs::create_directories(home_ + sub);
  env_ = {
      {"HOME", home_},
      {"XDG_RUNTIME_DIR", runtime},
      {"XDG_DATA_HOME", home_ + "/.local/share"},
      {"XDG_STATE_HOME", home_ + "/.local/state"},
      {"XDG_CONFIG_HOME", home_ + "/.config"},
      {"XDG_CACHE_HOME", home_ + "/.cache"},
      {"XDG_CURRENT_DESKTOP", "GNOME"}, // picks the portal's GNOME back end
      {"XDG_SESSION_TYPE", "wayland"},
      // No dconf, gvfs or accessibility bus: they would be activated as untracked services.
      {"GSETTINGS_BACKEND", "memory"},
      {"GIO_USE_VFS", "local"},
      {"NO_AT_BRIDGE", "1"},
      {"GTK_A11Y", "none"},
      // The portal's dialog draws in software quickly; GL under llvmpipe costs seconds here.
      {"GSK_RENDERER", "cairo"},
      {"GDK_BACKEND", "wayland"},
      {"LANG", "C.UTF-8"},
  };
  try {
    // The bus: our own configuration, its address read once it listens.
    const std::string config = runtime + "/bus.conf";
    std::string text = kBusConfig;
    text.replace(text.find("@RUNTIME@"), 9, runtime);
    std::ofstream(config) << text;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
      throw std::runtime_error("pipe failed");
    Spawn("dbus-daemon", {"dbus-daemon", "--nofork", "--config-file=" + config, "--print-address"},
          fds[1]);
    close(fds[1]);
    std::string address;
    char c;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
      address += c;
    close(fds[0]);
    if (address.empty())
      Fail("the session bus did not start");
    busAddress_ = address;
    env_["DBUS_SESSION_BUS_ADDRESS"] = address;

    Spawn("pipewire", {"pipewire"});
    if (!WaitFor([&] { return fs::exists(runtime + "/pipewire-0"); }, 20))
      Fail("PipeWire made no socket");
    // WirePlumber links each screen-cast stream to its consumer. Its Bluetooth part needs a
    // systemd login manager, without which (a container, a chroot) it ends at once: none here.
    // Said both ways, as Lua for 0.4 and as a profile for 0.5; each version reads only its own.
    const std::string plumber = home_ + "/.config/wireplumber";
    fs::create_directories(plumber + "/bluetooth.lua.d");
    std::ofstream(plumber + "/bluetooth.lua.d/90-enable-all.lua")
        << "-- no Bluetooth in a test session\n";
    fs::create_directories(plumber + "/wireplumber.conf.d");
    std::ofstream(plumber + "/wireplumber.conf.d/90-no-bluetooth.conf")
        << "wireplumber.profiles = {\n  main = {\n    monitor.bluez = disabled\n"
           "    monitor.bluez-midi = disabled\n  }\n}\n";
    Spawn("wireplumber", {"wireplumber"});
    const Daemon wireplumber = daemons_.back();

    if (scale != 1) {
      // mutter reads its experimental features from GSettings before it lays out a monitor.
      // The key file back end keeps them in this home's own config folder, without dconf.
      const std::string settings = home_ + "/.config/glib-2.0/settings";
      fs::create_directories(settings);
      std::ofstream(settings + "/keyfile")
          << "[org/gnome/mutter]\nexperimental-features=['scale-monitor-framebuffer']\n";
      env_["GSETTINGS_BACKEND"] = "keyfile";
    }
    Spawn("mutter",
          {"mutter", "--headless", "--wayland", std::string("--wayland-display=") + kWaylandName,
           "--virtual-monitor", std::to_string(width) + "x" + std::to_string(height)});
    const Daemon mutter = daemons_.back();
    WaitForName("org.gnome.Mutter.ScreenCast", mutter);
    WaitForName("org.gnome.Mutter.RemoteDesktop", mutter);
    if (!WaitFor([&] { return fs::exists(runtime + "/" + kWaylandName); }, 20))
      Fail("mutter made no Wayland socket");
    env_["WAYLAND_DISPLAY"] = kWaylandName;
    FindXwayland(mutter);
    if (scale != 1)
      Scale(mutter, scale, width, height);
    Check(wireplumber);

    if (!portal) {
      UseInThisProcess();
      return;
    }
    Spawn("xdg-permission-store", {"xdg-permission-store", "--replace"});
    WaitForName("org.freedesktop.impl.portal.PermissionStore", daemons_.back());
    Spawn("xdg-desktop-portal-gnome", {"xdg-desktop-portal-gnome", "--replace"});
    WaitForName("org.freedesktop.impl.portal.desktop.gnome", daemons_.back());
    Spawn("xdg-desktop-portal", {"xdg-desktop-portal", "--replace"});
    WaitForName("org.freedesktop.portal.Desktop", daemons_.back());
  } catch (...) {
    StopAll();
    throw;
  }
  UseInThisProcess();
}

WaylandSession::~WaylandSession() {
  StopAll();
}

void WaylandSession::UseInThisProcess() const {
  // Whatever session the test was started from must not leak into this one.
  for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "WAYLAND_SOCKET",
                           "PIPEWIRE_REMOTE", "PIPEWIRE_RUNTIME_DIR", "SESSION_MANAGER"})
    unsetenv(name);
  for (const auto &[k, v] : env_)
    setenv(k.c_str(), v.c_str(), 1);
}

pid_t WaylandSession::MutterPid() const {
  for (const Daemon &d : daemons_)
    if (d.name == "mutter")
      return d.pid;
  return 0;
}

pid_t WaylandSession::Spawn(const std::string &name, const std::vector<std::string> &argv,
                            int stdoutFd) {
  const std::string log = logDir_ + "/" + name + ".log";
  // The child's environment is built before the fork: only async-signal-safe calls after it.
  std::vector<std::string> envText;
  for (const char *keep : {"PATH", "USER", "LOGNAME", "TERM"})
    if (const char *v = std::getenv(keep))
      envText.push_back(std::string(keep) + "=" + v);
  for (const auto &[k, v] : env_)
    envText.push_back(k + "=" + v);
  std::vector<char *> envp, args;
  for (auto &e : envText)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argvCopy = argv;
  for (auto &a : argvCopy)
    args.push_back(a.data());
  args.push_back(nullptr);
  const std::string program = argv[0].find('/') == std::string::npos ? Found(argv[0]) : argv[0];

  const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0)
    throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Ended with the test process even if it dies without running its destructors.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)
      _exit(1);
    const int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, STDIN_FILENO);
    dup2(stdoutFd >= 0 ? stdoutFd : logFd, STDOUT_FILENO);
    dup2(logFd, STDERR_FILENO);
    execve(program.c_str(), args.data(), envp.data());
    _exit(127);
  }
  close(logFd);
  daemons_.push_back({name, pid});
  return pid;
}

void WaylandSession::Check(const Daemon &d) {
  int status = 0;
  if (waitpid(d.pid, &status, WNOHANG) == d.pid) {
    for (Daemon &known : daemons_)
      if (known.pid == d.pid)
        known.pid = 0; // reaped: never signal a number that may be reused
    Fail(d.name + " ended at start-up");
  }
}

void WaylandSession::WaitForName(const char *busName, const Daemon &owner, double seconds) {
  BusConnection bus(busAddress_);
  const bool owned = WaitFor(
      [&] {
        Check(owner);
        return bus.NameHasOwner(busName);
      },
      seconds);
  if (!owned)
    Fail(owner.name + " did not take " + busName);
}

// mutter picks the first free X display number itself (and takes the next one too, for its
// own services: "Using public X11 display :0, (using :1 for managed services)") and starts
// Xwayland as its child with ":N" and "-auth FILE" on its command line: read them there
// instead of guessing from /tmp/.X11-unix, which other sessions on this machine share.
// Without XAUTHORITY pointing at that file, Xwayland refuses clients. Xwayland is ready for clients
// once mutter, its window manager, owns the WM_S0 selection.
void WaylandSession::FindXwayland(const Daemon &mutter) {
  pid_t xwayland = 0;
  const bool found = WaitFor(
      [&] {
        Check(mutter);
        DIR *proc = opendir("/proc");
        while (dirent *e = proc ? readdir(proc) : nullptr) {
          const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
          if (pid > 0 && ParentOf(pid) == mutter.pid) {
            const auto args = Cmdline(pid);
            if (!args.empty() && fs::path(args[0]).filename() == "Xwayland")
              xwayland = pid;
          }
        }
        if (proc)
          closedir(proc);
        return xwayland != 0;
      },
      30);
  if (!found)
    Fail("mutter started no Xwayland");
  const auto args = Cmdline(xwayland);
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i].size() > 1 && args[i][0] == ':')
      xDisplay_ = args[i];
    if (args[i] == "-auth" && i + 1 < args.size())
      env_["XAUTHORITY"] = args[i + 1];
  }
  if (xDisplay_.empty())
    Fail("Xwayland's command line names no display");
  env_["DISPLAY"] = xDisplay_;
  UseInThisProcess();
  const bool managed = WaitFor(
      [&] {
        Check(mutter);
        Display *dpy = XOpenDisplay(xDisplay_.c_str());
        if (!dpy)
          return false;
        const bool owned = XGetSelectionOwner(dpy, XInternAtom(dpy, "WM_S0", False)) != None;
        XCloseDisplay(dpy);
        return owned;
      },
      30);
  if (!managed)
    Fail("Xwayland on " + xDisplay_ + " got no window manager");
}

void WaylandSession::Scale(const Daemon &mutter, double scale, int width, int height) {
  WaitForName("org.gnome.Mutter.DisplayConfig", mutter);
  BusConnection bus(busAddress_);
  const auto said = [&](const MonitorConfig &c) {
    return " (layout-mode " + std::to_string(c.layoutMode) + ", " + c.modeId + " at scale " +
           std::to_string(c.scale) + ")";
  };
  MonitorConfig before, after;
  try {
    before = ReadMonitorConfig(bus, kMonitor);
    if (before.layoutMode == 1) {
      ApplyScale(bus, kMonitor, scale);
      after = ReadMonitorConfig(bus, kMonitor);
    }
  } catch (const std::runtime_error &e) {
    Fail(std::string("mutter's display configuration: ") + e.what());
  }
  if (before.layoutMode != 1)
    Fail("mutter lays its monitor out in physical pixels, so no scale takes" + said(before));
  if (after.layoutMode != 1 || std::abs(after.scale - scale) > 1e-3 || after.width != width ||
      after.height != height)
    Fail("mutter took the scale but shows otherwise" + said(after));
  // Xwayland's screen follows the logical layout: clients started from here on see that.
  const int logicalWidth = static_cast<int>(std::lround(width / scale));
  const int logicalHeight = static_cast<int>(std::lround(height / scale));
  const bool resized = WaitFor(
      [&] {
        Check(mutter);
        Display *dpy = XOpenDisplay(xDisplay_.c_str());
        if (!dpy)
          return false;
        const bool done = DisplayWidth(dpy, DefaultScreen(dpy)) == logicalWidth &&
                          DisplayHeight(dpy, DefaultScreen(dpy)) == logicalHeight;
        XCloseDisplay(dpy);
        return done;
      },
      20);
  if (!resized)
    Fail("Xwayland's screen did not become " + std::to_string(logicalWidth) + " x " +
         std::to_string(logicalHeight));
}

std::string WaylandSession::Logs() const {
  std::string logs;
  for (const Daemon &d : daemons_)
    logs += "\n--- " + d.name + ".log\n" + Tail(logDir_ + "/" + d.name + ".log");
  return logs;
}

void WaylandSession::Fail(const std::string &what) {
  throw std::runtime_error("Wayland session: " + what + Logs());
}

bool WaylandSession::End(const std::string &name) {
  for (Daemon &d : daemons_)
    if (d.name == name && d.pid > 0) {
      Stop(d.pid);
      d.pid = 0;
      return true;
    }
  return false;
}

void WaylandSession::StartWirePlumber() {
  Spawn("wireplumber", {"wireplumber"});
}

void WaylandSession::EndTestPortal() {
  while (End("test-portal")) {
  }
}

void WaylandSession::StartTestPortal(const std::vector<std::string> &argv) {
  EndTestPortal();
  Spawn("test-portal", argv);
  WaitForName("org.freedesktop.portal.Desktop", daemons_.back());
}

void WaylandSession::Stop(pid_t pid) noexcept {
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) == pid)
    return;
  kill(pid, SIGTERM);
  if (!WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 5)) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
}

void WaylandSession::StopAll() noexcept {
  for (auto d = daemons_.rbegin(); d != daemons_.rend(); ++d)
    if (d->pid > 0)
      Stop(d->pid);
  daemons_.clear();
}
