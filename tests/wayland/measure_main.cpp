// What the native program costs on a Wayland session, for scripts/measure: its own CPU and
// memory while it samples through the portal's screen cast, and the compositor's extra CPU for
// producing that cast, against the same pointer course with the program closed.
//
//   msw_wl_measure PROGRAM PATTERN_CLIENT [seconds [WIDTHxHEIGHT]]
//
// seconds: default 60, half moving, half still. WIDTHxHEIGHT: the monitor, default 1024x768;
// the pointer's course stays the same at every size.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "remote_desktop.h"
#include "screen_grabber.h"
#include "share_dialog.h"
#include "tests/support/process.h"
#include "tests/support/program_under_test.h"
#include "tests/support/x_session.h"
#include "wayland_session.h"

namespace {

double CpuSeconds(pid_t pid) { // the scheduler's own count, user and kernel alike
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  in >> ns;
  return ns / 1e9;
}

long Kilobytes(pid_t pid, const std::string &key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string word; in >> word;)
    if (word == key + ":") {
      long kb = 0;
      in >> kb;
      return kb;
    }
  return 0;
}

// The pointer circles for the first half, then rests; as scripts/measure does on X11.
void Course(RemoteDesktop &input, int seconds) {
  const int steps = seconds * 20 / 2;
  for (int i = 0; i < steps; ++i) {
    const double angle = i * 0.05;
    input.MovePointer(512 + 150 * std::cos(angle), 384 + 100 * std::sin(angle));
    SleepMs(50);
  }
  SleepMs(seconds * 1000 / 2);
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: msw_wl_measure PROGRAM PATTERN_CLIENT [seconds [WIDTHxHEIGHT]]\n");
    return 2;
  }
  const int seconds = argc > 3 ? std::atoi(argv[3]) : 60;
  int width = WaylandSession::kWidth, height = WaylandSession::kHeight;
  if (argc > 4 &&
      (std::sscanf(argv[4], "%dx%d", &width, &height) != 2 || width < 1024 || height < 768)) {
    std::fprintf(stderr, "msw_wl_measure: the monitor must be at least 1024x768: %s\n", argv[4]);
    return 2;
  }
  try {
    TempDir home("msw-wl-measure");
    WaylandSession session(home.Path(), true, width, height);
    session.UseInThisProcess();
    test_support::SpawnOptions quiet;
    quiet.outputFile = session.LogDir() + "/pattern.log";
    ChildProcess pattern({argv[2]}, quiet);
    RemoteDesktop input(session.BusAddress(), WaylandSession::kMonitor);
    ScreenGrabber screen(input.NodeId());
    SleepMs(2000);
    const pid_t mutter = session.MutterPid();

    double m0 = CpuSeconds(mutter);
    Course(input, seconds);
    const double closed = CpuSeconds(mutter) - m0;

    auto program = MakeLinuxProgram(argv[1], session.LogDir() + "/program.log");
    program->Start();
    if (std::string failure; !AnswerShareDialog(input, screen, true, failure))
      throw std::runtime_error("the share dialog was not answered: " + failure);
    SleepMs(3000); // start-up is not what we measure
    const pid_t pid = program->Pid();
    const double p0 = CpuSeconds(pid);
    m0 = CpuSeconds(mutter);
    Course(input, seconds);
    const double own = CpuSeconds(pid) - p0, open = CpuSeconds(mutter) - m0;
    const long peak = Kilobytes(pid, "VmHWM"), resident = Kilobytes(pid, "VmRSS");
    program->Close();

    // One line of figures for the script: own CPU s per 100 ticks, own share of a core, peak
    // and final resident MB, the compositor's share with the cast closed and open.
    std::printf("%.4f %.3f %ld %ld %.3f %.3f\n", own / (seconds * 10.0) * 100, own / seconds * 100,
                peak / 1024, resident / 1024, closed / seconds * 100, open / seconds * 100);
    return 0;
  } catch (const std::exception &e) {
    std::fprintf(stderr, "msw_wl_measure: %s\n", e.what());
    return 1;
  }
}
