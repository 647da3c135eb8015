// What one refresh of the window costs in colour work: sampling an in-memory screen (so the
// figures leave out the OS's screen copy) and the texts derived from a colour.
#include <array>
#include <cstdint>

#include <benchmark/benchmark.h>

#include "colour/colour_text.h"
#include "colour/sampling.h"
#include "memory_screen.h"

namespace {

using platform::Colour;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Varied pixels around the centre, so each average sums distinct colours.
void Paint(MemoryScreen &screen) {
  for (int y = kHeight / 2 - 64; y < kHeight / 2 + 64; ++y)
    for (int x = kWidth / 2 - 64; x < kWidth / 2 + 64; ++x)
      screen.Set(x, y,
                 static_cast<Colour>((x * 7) & 0xFF) | static_cast<Colour>((y * 13) & 0xFF) << 8 |
                     static_cast<Colour>((x + y) & 0xFF) << 16);
}

// Colours spread over the cube; the benchmarks walk through them so nothing is constant.
const std::array<Colour, 256> &Colours() {
  static const std::array<Colour, 256> colours = [] {
    std::array<Colour, 256> c{};
    std::uint32_t state = 12345;
    for (Colour &colour : c) {
      state = state * 1664525u + 1013904223u;
      colour = state >> 8;
    }
    return c;
  }();
  return colours;
}

void BM_GetColor2(benchmark::State &state) {
  MemoryScreen screen(kWidth, kHeight, 0x00808080);
  Paint(screen);
  const auto size = static_cast<std::int32_t>(state.range(0));
  std::int32_t step = 0;
  for (auto _ : state) {
    Colour c =
        GetColor2(kWidth / 2 + (step & 15), kHeight / 2 + (step >> 4 & 15), size, screen);
    benchmark::DoNotOptimize(c);
    ++step;
  }
}
BENCHMARK(BM_GetColor2)->Arg(1)->Arg(5)->Arg(20);

void BM_ColourHexText(benchmark::State &state) {
  std::size_t i = 0;
  for (auto _ : state) {
    Text text = ColourHexText(Colours()[i++ & 255]);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_ColourHexText);

void BM_Lightness(benchmark::State &state) {
  std::size_t i = 0;
  for (auto _ : state) {
    std::int32_t lum = LightnessInt(Lightness(Colours()[i++ & 255]));
    benchmark::DoNotOptimize(lum);
  }
}
BENCHMARK(BM_Lightness);

void BM_LightnessText(benchmark::State &state) {
  std::int32_t lum = 0;
  for (auto _ : state) {
    Text text = LightnessText(lum);
    benchmark::DoNotOptimize(text);
    lum = (lum + 1) & 0xFF;
  }
}
BENCHMARK(BM_LightnessText);

// The colour part of one timer tick: three samples and, for each, lightness, both texts and
// the caption colour.
void BM_TickColourWork(benchmark::State &state) {
  MemoryScreen screen(kWidth, kHeight, 0x00808080);
  Paint(screen);
  struct Row {
    std::int32_t size;
    Sample rule;
  };
  constexpr Row kRows[] = {{1, Sample::k1x1}, {5, Sample::k5x5}, {20, Sample::k20x20}};
  std::int32_t step = 0;
  for (auto _ : state) {
    const std::int32_t x = kWidth / 2 + (step & 15), y = kHeight / 2 + (step >> 4 & 15);
    for (const Row &row : kRows) {
      const Colour c = GetColor2(x, y, row.size, screen);
      const std::int32_t lum = LightnessInt(Lightness(c));
      Text hex = ColourHexText(c);
      Text lightness = LightnessText(lum);
      Colour caption = CaptionColour(row.rule, c, lum);
      benchmark::DoNotOptimize(hex);
      benchmark::DoNotOptimize(lightness);
      benchmark::DoNotOptimize(caption);
    }
    ++step;
  }
}
BENCHMARK(BM_TickColourWork);

} // namespace
