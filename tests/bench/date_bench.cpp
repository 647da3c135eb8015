// The date and time text of the window's build-time line.
#include <benchmark/benchmark.h>

#include "q27/date_text.h"

namespace {

void BM_DTToDn4Tn6(benchmark::State &state) {
  TDateTime t = 45292.0; // 2024-01-01
  for (auto _ : state) {
    Text text = DTToDn4Tn6(t);
    benchmark::DoNotOptimize(text);
    t += 1.0 / 86400.0 * 37; // a different date and time each round
  }
}
BENCHMARK(BM_DTToDn4Tn6);

} // namespace
