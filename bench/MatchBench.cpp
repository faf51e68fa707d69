// Template matching: the fast matcher beside the plain scan it must agree with, and
// beside simply reading the same bytes once, in one run.
//
// Regions: 960 x 540 (the anchor search over a quarter of a 1920 x 1080 window) and
// 51 x 51 (the search near the last match). Template: the 7 x 23 anchor stripe. No
// region holds a match, so every placement is tried.
// - Page: a browser-like page where the stripe's colours never occur.
// - TopRows: an adversarial template: the stripe with its bottom rows repainted, over
//   a picture made of the stripe's other rows, so placements agree for many pixels
//   before they fail: the plain scan's bad case.
// - Tiled: the whole stripe tiled with its last two rows spoilt in the picture, so that
//   every template pixel is common in the picture: the fast matcher's bad case.

#include <benchmark/benchmark.h>

#include <cstring>
#include <numeric>
#include <random>

#if defined(ZELBO_HAVE_OPENCV)
#include <opencv2/imgproc.hpp>
#endif

#include "platform/BitmapResources.h"
#include "screen/CxImage.h"
#include "screen/FastMatch.h"
#include "screen/Match.h"

namespace zelbo {
namespace {

PlatformBitmap Stripe() { return DecodeBmp(FindBitmapResource(998)); }

// The stripe whose last three rows are a blue that no picture here contains.
PlatformBitmap SpoiltStripe() {
  PlatformBitmap t = Stripe();
  t.FillRect({0, t.Height() - 3, t.Width(), t.Height()}, Rgb(0, 0, 255));
  return t;
}

PlatformBitmap PageRegion(int width, int height) {
  PlatformBitmap page = PlatformBitmap::Create(width, height, 24);
  std::mt19937 random(7);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const auto grey = std::uint8_t(225 + random() % 20);
      page.SetPixel(x, y, random() % 23 == 0 ? Rgb(40, 40, 40) : Rgb(grey, grey, grey));
    }
  return page;
}

PlatformBitmap TopRowsRegion(int width, int height) {
  const PlatformBitmap stripe = Stripe();
  PlatformBitmap region = PlatformBitmap::Create(width, height, 24);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) region.SetPixel(x, y, stripe.GetPixel(x % stripe.Width(), y % (stripe.Height() - 3)));
  return region;
}

PlatformBitmap TiledRegion(int width, int height) {
  const PlatformBitmap stripe = Stripe();
  PlatformBitmap region = PlatformBitmap::Create(width, height, 24);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int row = y % stripe.Height();
      region.SetPixel(x, y, row >= stripe.Height() - 2 ? Rgb(0, 0, 255) : stripe.GetPixel(x % stripe.Width(), row));
    }
  return region;
}

using Maker = PlatformBitmap (*)(int, int);
using Matcher = bool (*)(const CxImage&, const CxImage&, int, Point&);

PlatformBitmap TemplateFor(Maker make) { return make == TopRowsRegion ? SpoiltStripe() : Stripe(); }

void Match(benchmark::State& state, Maker make, Matcher matcher) {
  const int size = int(state.range(0)), tolerance = int(state.range(1));
  CxImage image, templ;
  image.CreateFromPlatformBitmap(make(size == 960 ? 960 : 51, size == 960 ? 540 : 51));
  templ.CreateFromPlatformBitmap(TemplateFor(make));
  Point unused;
  if (MatchTemplatePlain(image, templ, tolerance, unused)) state.SkipWithError("the region holds a match");
  for (auto _ : state) {
    Point at;
    benchmark::DoNotOptimize(matcher(image, templ, tolerance, at));
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * image.Header().imageSize);
}

void BM_Fast_Page(benchmark::State& s) { Match(s, PageRegion, MatchTemplateFast); }
void BM_Fast_TopRows(benchmark::State& s) { Match(s, TopRowsRegion, MatchTemplateFast); }
void BM_Fast_Tiled(benchmark::State& s) { Match(s, TiledRegion, MatchTemplateFast); }
void BM_Plain_Page(benchmark::State& s) { Match(s, PageRegion, MatchTemplatePlain); }
void BM_Plain_TopRows(benchmark::State& s) { Match(s, TopRowsRegion, MatchTemplatePlain); }
void BM_Plain_Tiled(benchmark::State& s) { Match(s, TiledRegion, MatchTemplatePlain); }

// Every byte of the same region read once: the floor for any scan.
void BM_ReadBytes(benchmark::State& state) {
  const int size = int(state.range(0));
  CxImage image;
  image.CreateFromPlatformBitmap(PageRegion(size == 960 ? 960 : 51, size == 960 ? 540 : 51));
  const std::uint8_t* bytes = image.PixelRows();
  const std::size_t count = image.Header().imageSize;
  for (auto _ : state) benchmark::DoNotOptimize(std::accumulate(bytes, bytes + count, std::uint32_t(0)));
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(count));
}

void MatchArgs(benchmark::internal::Benchmark* b) {
  for (int size : {960, 51})
    for (int tolerance : {0, 5, 35}) b->Args({size, tolerance});
  b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_ReadBytes)->Arg(960)->Arg(51)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Fast_Page)->Apply(MatchArgs);
BENCHMARK(BM_Fast_TopRows)->Apply(MatchArgs);
BENCHMARK(BM_Fast_Tiled)->Apply(MatchArgs);
BENCHMARK(BM_Plain_Page)->Apply(MatchArgs);
BENCHMARK(BM_Plain_TopRows)->Apply(MatchArgs);
BENCHMARK(BM_Plain_Tiled)->Apply(MatchArgs);

#if defined(ZELBO_HAVE_OPENCV)
// OpenCV's matchTemplate on the same pictures (squared differences, no early exit).
void Opencv(benchmark::State& state, Maker make) {
  const int size = int(state.range(0));
  const PlatformBitmap region = make(size == 960 ? 960 : 51, size == 960 ? 540 : 51), stripe = TemplateFor(make);
  auto toMat = [](const PlatformBitmap& b) {
    cv::Mat m(b.Height(), b.Width(), CV_8UC3);
    for (int y = 0; y < b.Height(); ++y) std::memcpy(m.ptr(y), b.RowFromTop(y), std::size_t(b.Width()) * 3);
    return m;
  };
  const cv::Mat image = toMat(region), templ = toMat(stripe);
  cv::Mat result;
  for (auto _ : state) {
    cv::matchTemplate(image, templ, result, cv::TM_SQDIFF);
    benchmark::DoNotOptimize(result.data);
  }
}
void BM_Opencv_Page(benchmark::State& s) { Opencv(s, PageRegion); }
void BM_Opencv_TopRows(benchmark::State& s) { Opencv(s, TopRowsRegion); }
BENCHMARK(BM_Opencv_Page)->Arg(960)->Arg(51)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Opencv_TopRows)->Arg(960)->Arg(51)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
}  // namespace zelbo
