// One whole tick of the native program against a real X server, next to the bare cost of its
// three screen reads. Run on a display (scripts/bench starts an Xvfb of its own).
#include <benchmark/benchmark.h>

#include <memory>

// Before Xlib, whose macros (None, Bool, Status) would clash with the portable headers.
#include "platform/forms.h"
#include "window/fswatchet.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// The three XGetImage reads a tick cannot do without, and nothing else.
void BM_BareScreenReads(benchmark::State &state) {
  Display *dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    state.SkipWithError("no display");
    return;
  }
  const Window root = DefaultRootWindow(dpy);
  for (auto _ : state) {
    for (const int side : {1, 5, 21}) {
      XImage *image = XGetImage(dpy, root, 500, 300, side, side, AllPlanes, ZPixmap);
      benchmark::DoNotOptimize(image);
      XDestroyImage(image);
    }
  }
  XCloseDisplay(dpy);
}
BENCHMARK(BM_BareScreenReads)->UseRealTime();

// The timer handler as the program runs it: pointer, three captures and averages, the texts.
// The pointer stands still, so after the first tick no control changes.
void BM_WholeTick(benchmark::State &state) {
  static platform::TApplication application(platform::DefaultBackend());
  platform::Application = &application;
  if (!Form_mSwatch)
    application.CreateForm(Form_mSwatch);
  for (auto _ : state)
    Form_mSwatch->Timer1Timer(nullptr);
}
BENCHMARK(BM_WholeTick)->UseRealTime();

} // namespace
