// The 100 ms timer as the native back end's event loop runs it, on a real display: how late
// each tick comes after its place on the grid of the first deadline, and how many come. The
// unit test of the schedule checks the rules on a clock of its own; these are this machine's
// figures. Run on a display (scripts/bench starts an Xvfb of its own).
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

#include "platform/x11/loop/event_loop.h"

namespace {

using platform::x11::EventLoop;
using platform::x11::Millis;
using platform::x11::NowMs;

void BM_TimerGrid(benchmark::State &state) {
  Display *dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    state.SkipWithError("no display");
    return;
  }
  constexpr unsigned kInterval = 100;
  const int wanted = static_cast<int>(state.range(0));
  std::vector<Millis> lateness;
  int ticks = 0;
  for (auto _ : state) {
    EventLoop loop(dpy);
    int fired = 0;
    Millis start = 0;
    const auto id = loop.Timers().Add(kInterval, [&] {
      ++fired;
      lateness.push_back((NowMs() - start) % kInterval);
    });
    start = NowMs();
    loop.Timers().SetEnabled(id, true, start);
    loop.RunUntil([&] { return fired >= wanted; });
    loop.Timers().Remove(id);
    ticks += fired;
  }
  XCloseDisplay(dpy);
  if (lateness.empty())
    return;
  std::sort(lateness.begin(), lateness.end());
  Millis sum = 0;
  for (const Millis l : lateness)
    sum += l;
  state.counters["late_mean_ms"] = static_cast<double>(sum) / static_cast<double>(lateness.size());
  state.counters["late_p95_ms"] = static_cast<double>(lateness[lateness.size() * 95 / 100]);
  state.counters["late_max_ms"] = static_cast<double>(lateness.back());
  state.counters["ticks_per_s"] =
      benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TimerGrid)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
