// One MULTIPLE request for the clipboard with many (TARGETS, property) pairs, from a second
// client, timed until its answer arrives. The program's window is frozen for that long, so the
// cost should grow no faster than the request. Run on a display (with_xvfb.sh).
#include <benchmark/benchmark.h>

#include <vector>

// Before Xlib, whose macros (None, Bool, Status) would clash with the portable headers.
#include "platform/x11/backend/backend_x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using platform::x11::EventLoop;
using platform::x11::NowMs;

void BM_MultipleRequest(benchmark::State &state) {
  platform::x11::X11Backend backend;
  Display *client = XOpenDisplay(nullptr);
  if (!client) {
    state.SkipWithError("no display");
    return;
  }
  backend.ClipboardSetText(u"#C86432");
  const Window requestor =
      XCreateSimpleWindow(client, DefaultRootWindow(client), 0, 0, 1, 1, 0, 0, 0);
  const Atom pairsProperty = XInternAtom(client, "BENCH_PAIRS", False);
  const long targets = static_cast<long>(XInternAtom(client, "TARGETS", False));
  const long into = static_cast<long>(XInternAtom(client, "BENCH_INTO", False));
  const std::vector<long> pairs = [&] {
    std::vector<long> p;
    for (long i = 0; i < state.range(0); ++i)
      p.insert(p.end(), {targets, into});
    return p;
  }();

  // A short timer wakes the loop, so the client's mailbox is looked at without an event.
  platform::x11::TimerQueue &timers = backend.GetSession().loop.Timers();
  const auto wake = timers.Add(1, [] {});
  timers.SetEnabled(wake, true, NowMs());
  for (auto _ : state) {
    XChangeProperty(client, requestor, pairsProperty, XInternAtom(client, "ATOM_PAIR", False), 32,
                    PropModeReplace, reinterpret_cast<const unsigned char *>(pairs.data()),
                    static_cast<int>(pairs.size()));
    XConvertSelection(client, XInternAtom(client, "CLIPBOARD", False),
                      XInternAtom(client, "MULTIPLE", False), pairsProperty, requestor,
                      CurrentTime);
    XSync(client, False);
    XEvent reply{};
    EventLoop::Options options;
    options.until = NowMs() + 600'000;
    if (!backend.GetSession().loop.RunUntil(
            [&] { return XCheckTypedWindowEvent(client, requestor, SelectionNotify, &reply); },
            options))
      state.SkipWithError("no answer");
  }
  timers.Remove(wake);
  XDestroyWindow(client, requestor);
  XCloseDisplay(client);
}
BENCHMARK(BM_MultipleRequest)
    ->Arg(1000)
    ->Arg(20000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
