// Template matching over a region the size of the anchor search (960 x 540), with the
// 7 x 23 anchor stripe at tolerance 35 and no match anywhere.
//
// "Page" is a browser-like page: light greys with dark text-like specks, where the
// stripe's first pixel never occurs, so almost every placement fails at once.
// "Lookalike" repeats the stripe's top rows with its bottom rows spoiled, so that
// many placements agree for many pixels before they fail: the plain scan's bad case.
// "ReadBytes" touches every byte of the same region once, the floor for any scan.

#include <benchmark/benchmark.h>

#include <numeric>
#include <random>

#include "platform/BitmapResources.h"
#include "screen/CxImage.h"
#include "screen/FastMatch.h"
#include "screen/Match.h"

namespace zelbo {
namespace {

constexpr int Width = 960, Height = 540;
constexpr int Tolerance = 35;

PlatformBitmap Stripe() { return DecodeBmp(FindBitmapResource(998)); }

PlatformBitmap PageRegion() {
  PlatformBitmap page = PlatformBitmap::Create(Width, Height, 24);
  std::mt19937 random(7);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      const auto grey = std::uint8_t(225 + random() % 20);
      page.SetPixel(x, y, random() % 23 == 0 ? Rgb(40, 40, 40) : Rgb(grey, grey, grey));
    }
  return page;
}

PlatformBitmap LookalikeRegion() {
  const PlatformBitmap stripe = Stripe();
  PlatformBitmap region = PlatformBitmap::Create(Width, Height, 24);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      const int row = y % stripe.Height();
      // The last rows never agree, so no placement matches in full.
      const Colour c = row >= stripe.Height() - 2 ? Rgb(0, 0, 255) : stripe.GetPixel(x % stripe.Width(), row);
      region.SetPixel(x, y, c);
    }
  return region;
}

template <bool (*Matcher)(const CxImage&, const CxImage&, int, Point&)>
void Match(benchmark::State& state, const PlatformBitmap& region) {
  CxImage image, templ;
  image.CreateFromPlatformBitmap(region);
  templ.CreateFromPlatformBitmap(Stripe());
  for (auto _ : state) {
    Point at;
    benchmark::DoNotOptimize(Matcher(image, templ, Tolerance, at));
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * image.Header().imageSize);
}

void BM_PlainScan_Page(benchmark::State& state) { Match<MatchTemplatePlain>(state, PageRegion()); }
void BM_PlainScan_Lookalike(benchmark::State& state) { Match<MatchTemplatePlain>(state, LookalikeRegion()); }
void BM_FastMatch_Page(benchmark::State& state) { Match<MatchTemplateFast>(state, PageRegion()); }
void BM_FastMatch_Lookalike(benchmark::State& state) { Match<MatchTemplateFast>(state, LookalikeRegion()); }

void BM_ReadBytes(benchmark::State& state) {
  CxImage image;
  image.CreateFromPlatformBitmap(PageRegion());
  const std::uint8_t* bytes = image.PixelRows();
  const std::size_t size = image.Header().imageSize;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::accumulate(bytes, bytes + size, std::uint32_t(0)));
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(size));
}

BENCHMARK(BM_PlainScan_Page)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainScan_Lookalike)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastMatch_Page)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastMatch_Lookalike)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBytes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelbo
