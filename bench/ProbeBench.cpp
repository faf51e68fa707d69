// The zoom probe over a 1280 x 800 snapshot of the game window: a browser page without
// the game (what it sees whenever the search keeps failing for any other reason), the
// same page with the game zoomed to 125 % by nearest pixels, as a canvas is, and a page
// made to cost it the most.

#include <benchmark/benchmark.h>

#include <algorithm>

#include "platform/BitmapResources.h"
#include "play/ReasonProbe.h"
#include "tests/support/GameScene.h"

namespace zelbo {
namespace {

PlatformBitmap BuiltIn(int number) { return DecodeBmp(FindBitmapResource(number)); }

constexpr int Width = 1280, Height = 800;

void Probe(benchmark::State& state, const PlatformBitmap& snapshot) {
  const ScaleProbe probe(BuiltIn);
  for (auto _ : state) benchmark::DoNotOptimize(probe.Find(snapshot));
}

void BM_ScaleProbe_NoGame(benchmark::State& state) { Probe(state, test::BrowserPage(Width, Height)); }
BENCHMARK(BM_ScaleProbe_NoGame)->Unit(benchmark::kMillisecond);

void BM_ScaleProbe_Zoomed125(benchmark::State& state) {
  // The page at 80 % of the window, shown at 125 %.
  PlatformBitmap page = test::BrowserPage(Width * 4 / 5, Height * 4 / 5);
  test::DrawGame(page, {560, 200}, {});
  PlatformBitmap zoomed = PlatformBitmap::Create(Width, Height, 24);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x)
      zoomed.SetPixel(x, y, page.GetPixel(std::min(x * 4 / 5, page.Width() - 1),
                                          std::min(y * 4 / 5, page.Height() - 1)));
  Probe(state, zoomed);
}
BENCHMARK(BM_ScaleProbe_Zoomed125)->Unit(benchmark::kMillisecond);

// The worst page for it: every pixel in the colours of a stripe, in bands and blocks of
// about a stripe's size, each of which must be measured.
void BM_ScaleProbe_StripeColours(benchmark::State& state) {
  PlatformBitmap page = PlatformBitmap::Create(Width, Height, 24);
  for (int y = 0; y < Height; y += 12)
    for (int x = 0; x < Width; x += 8)
      page.FillRect({x, y, x + 8, y + 12}, ((x / 8 + y / 12) % 3 == 0) ? Rgb(255, 150, 0) : Rgb(255, 215, 40));
  for (int y = 0; y < Height; y += 100) page.FillRect({0, y, Width, y + 20}, Rgb(255, 215, 40));
  Probe(state, page);
}
BENCHMARK(BM_ScaleProbe_StripeColours)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelbo
