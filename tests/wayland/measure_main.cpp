// What the native program costs on a Wayland session, for scripts/measure: its own CPU and
// memory while it samples through the portal's screen cast, and the compositor's extra CPU for
// producing that cast, against the same pointer course with the program closed; on stderr, how
// often the program wakes while the pointer moves and once it has rested.
//
//   msw_wl_measure PROGRAM PATTERN_CLIENT [seconds [WIDTHxHEIGHT]]
//
// seconds: default 60, half moving, half still. WIDTHxHEIGHT: the monitor, default 1024x768;
// the pointer's course stays the same at every size.
#include <algorithm>
#include <chrono>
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
#include "tests/support/wake_ups.h"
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

// The program's wake-ups over the course: while the pointer moves, and at rest, from a little
// after the pointer stopped (past the program's still period) to the end.
struct Wakes {
  test_support::WakeUps moving, resting;
  double movingSeconds = 0, restingSeconds = 0;
};
constexpr double kSettleSeconds = 3;

test_support::WakeUps Since(const test_support::WakeUps &before,
                            const test_support::WakeUps &after) {
  return {after.main - before.main, after.all - before.all};
}

// The pointer circles for the first half, then rests; as scripts/measure does on X11. Paced by
// the clock, not by the calls: a busy compositor answers each move late (at 3840 x 2160 a move
// took over 200 ms here), and a course paced by sleeps after each call would last several
// times as long and take fewer moves a second. Returns the seconds it lasted; `moves` counts
// the moves the compositor took. With a `program`, counts its wake-ups into `wakes`.
double Course(RemoteDesktop &input, int seconds, int &moves, pid_t program = 0,
              Wakes *wakes = nullptr) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  moves = 0;
  const auto since = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  const double moving = seconds / 2.0;
  const auto count = [&] {
    return program ? test_support::CountWakeUps(program) : test_support::WakeUps{};
  };
  const test_support::WakeUps started = count();
  for (double t = since(); t < moving; t = since()) {
    const double angle = std::floor(t / 0.05) * 0.05; // a step of 0.05 rad every 50 ms
    input.MovePointer(512 + 150 * std::cos(angle), 384 + 100 * std::sin(angle));
    ++moves;
    const int next = static_cast<int>(std::ceil((since() + 1e-6) / 0.05) * 50);
    SleepMs(std::max(0, next - static_cast<int>(since() * 1000)));
  }
  const test_support::WakeUps stopped = count();
  const double stoppedAt = since();
  SleepMs(std::max(0, static_cast<int>((stoppedAt + kSettleSeconds - since()) * 1000)));
  const test_support::WakeUps settled = count();
  const double settledAt = since();
  SleepMs(std::max(0, static_cast<int>((seconds - since()) * 1000)));
  if (wakes) {
    wakes->moving = Since(started, stopped);
    wakes->movingSeconds = stoppedAt;
    wakes->resting = Since(settled, count());
    wakes->restingSeconds = since() - settledAt;
  }
  return since();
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
    int moves = 0;
    const double closedSeconds = Course(input, seconds, moves);
    const double closed = CpuSeconds(mutter) - m0;

    auto program = MakeLinuxProgram(argv[1], session.LogDir() + "/program.log");
    program->Start();
    if (std::string failure; !AnswerShareDialog(input, screen, true, failure))
      throw std::runtime_error("the share dialog was not answered: " + failure);
    SleepMs(3000); // start-up is not what we measure
    const pid_t pid = program->Pid();
    const double p0 = CpuSeconds(pid);
    m0 = CpuSeconds(mutter);
    Wakes wakes;
    const double elapsed = Course(input, seconds, moves, pid, &wakes);
    const double own = CpuSeconds(pid) - p0, open = CpuSeconds(mutter) - m0;
    const long peak = Kilobytes(pid, "VmHWM"), resident = Kilobytes(pid, "VmRSS");
    program->Close();
    // Beside the figures: how much of the course a busy compositor took in.
    std::fprintf(stderr,
                 "msw_wl_measure: %dx%d: %d pointer moves in %.1f s with the program open\n", width,
                 height, moves, elapsed);
    const auto perSecond = [](long n, double seconds) { return seconds > 0 ? n / seconds : 0.0; };
    std::fprintf(stderr,
                 "msw_wl_measure: %dx%d: wake-ups a second of the main thread and of all "
                 "threads: %.1f and %.1f moving, %.1f and %.1f at rest (from %.0f s after the "
                 "pointer stopped)\n",
                 width, height, perSecond(wakes.moving.main, wakes.movingSeconds),
                 perSecond(wakes.moving.all, wakes.movingSeconds),
                 perSecond(wakes.resting.main, wakes.restingSeconds),
                 perSecond(wakes.resting.all, wakes.restingSeconds), kSettleSeconds);

    // One line of figures for the script: own CPU s per 100 ticks, own share of a core, peak
    // and final resident MB, the compositor's share with the cast closed and open; each over the
    // time its course really took.
    std::printf("%.4f %.3f %ld %ld %.3f %.3f\n", own / (elapsed * 10.0) * 100, own / elapsed * 100,
                peak / 1024, resident / 1024, closed / closedSeconds * 100, open / elapsed * 100);
    return 0;
  } catch (const std::exception &e) {
    std::fprintf(stderr, "msw_wl_measure: %s\n", e.what());
    return 1;
  }
}
