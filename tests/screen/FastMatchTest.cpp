#include "screen/FastMatch.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <vector>

#include "screen/Match.h"
#include "tests/support/Pictures.h"

namespace zelbo {
namespace {

using test::Picture;

struct Answer {
  bool found = false;
  Point at{-9, -9};
  friend bool operator==(const Answer&, const Answer&) = default;
};

std::ostream& operator<<(std::ostream& out, const Answer& a) {
  return a.found ? out << "(" << a.at.x << ", " << a.at.y << ")" : out << "no match";
}

// Both matchers on the same buffers; the point starts equal so that a miss must leave
// it alone in both.
std::pair<Answer, Answer> Both(const PlatformBitmap& imageBitmap, const PlatformBitmap& templBitmap, int tolerance) {
  CxImage image, templ;
  EXPECT_TRUE(image.CreateFromPlatformBitmap(imageBitmap));
  EXPECT_TRUE(templ.CreateFromPlatformBitmap(templBitmap));
  Answer plain, fast;
  plain.found = MatchTemplatePlain(image, templ, tolerance, plain.at);
  fast.found = MatchTemplateFast(image, templ, tolerance, fast.at);
  return {plain, fast};
}

// A picture whose pixels take only a few values, so that partial matches abound.
Picture FewColours(int width, int height, std::mt19937& random, int levels) {
  return Picture::Random(width, height, random(), levels);
}

TEST(FastMatch, AgreesWithThePlainScanOnRandomCases) {
  std::mt19937 random(20261212);
  int withMatch = 0;
  const int cases = 100000;
  for (int n = 0; n < cases; ++n) {
    const int W = 1 + int(random() % 48), H = 1 + int(random() % 24);
    // Every other case has a template that fits and a copy of it in the image; the
    // others may be any size, even larger than the image.
    const bool paste = n % 2 == 0;
    const int w = 1 + int(random() % std::uint32_t(paste ? std::min(W, 10) : std::min(W + 2, 10)));
    const int h = 1 + int(random() % std::uint32_t(paste ? std::min(H, 10) : std::min(H + 2, 10)));
    const int levels = 2 + int(random() % 5);
    const int tolerance = random() % 4 == 0 ? int(random() % 256) : int(random() % 40);
    Picture image = FewColours(W, H, random, levels);
    Picture templ = FewColours(w, h, random, levels);
    if (paste) {
      // Paste a copy, each channel moved by at most the tolerance.
      Picture copy = templ;
      for (Colour& c : copy.pixels) {
        auto shift = [&](int v) {
          const int d = tolerance ? int(random() % std::uint32_t(2 * tolerance + 1)) - tolerance : 0;
          return std::uint8_t(std::clamp(v + d, 0, 255));
        };
        c = Rgb(shift(RedOf(c)), shift(GreenOf(c)), shift(BlueOf(c)));
      }
      image.Paste(copy, int(random() % std::uint32_t(W - w + 1)), int(random() % std::uint32_t(H - h + 1)));
    }
    const auto [plain, fast] = Both(image.ToBitmap(), templ.ToBitmap(), tolerance);
    withMatch += plain.found;
    ASSERT_EQ(fast, plain) << "case " << n << ": " << W << "x" << H << " template " << w << "x" << h
                           << " tolerance " << tolerance;
  }
  EXPECT_GE(withMatch, cases / 2) << "half the cases, and more by chance, must have a match";
}

// Cases built to defeat shortcuts: near-copies everywhere, one pixel off in turn at
// every template position, matches on the last row and column, whole-image templates.
TEST(FastMatch, AgreesOnAdversarialCases) {
  std::mt19937 random(7);
  for (int tolerance : {0, 1, 5, 35, 254, 255}) {
    const Picture templ = FewColours(7, 5, random, 3);
    for (int spoilt = 0; spoilt < 7 * 5; ++spoilt) {
      // The template tiled over the image, each copy spoilt at the same pixel, with one
      // good copy at the far end.
      Picture image = Picture::Filled(61, 23, 0);
      Picture bad = templ;
      bad.pixels[std::size_t(spoilt)] ^= 0x808080;
      for (int y = 0; y + 5 <= 23; y += 5)
        for (int x = 0; x + 7 <= 61; x += 7) image.Paste(bad, x, y);
      const auto [p1, f1] = Both(image.ToBitmap(), templ.ToBitmap(), tolerance);
      ASSERT_EQ(f1, p1) << "spoilt " << spoilt << " tolerance " << tolerance;
      image.Paste(templ, 61 - 7, 23 - 5);
      const auto [p2, f2] = Both(image.ToBitmap(), templ.ToBitmap(), tolerance);
      ASSERT_TRUE(p2.found);
      ASSERT_EQ(f2, p2) << "spoilt " << spoilt << " tolerance " << tolerance;
    }
  }
  // Uniform pictures: every placement is a candidate.
  for (int tolerance : {0, 3}) {
    const Picture image = Picture::Filled(100, 30, Rgb(9, 9, 9));
    for (Colour c : {Rgb(9, 9, 9), Rgb(12, 9, 6), Rgb(13, 9, 9)}) {
      const auto [p, f] = Both(image.ToBitmap(), Picture::Filled(5, 5, c).ToBitmap(), tolerance);
      ASSERT_EQ(f, p) << std::hex << c;
    }
  }
  // The template is the whole image; a template one wider or taller.
  const Picture whole = Picture::Random(33, 9, 3);
  for (auto [w, h] : {std::pair{33, 9}, {34, 9}, {33, 10}}) {
    Picture templ = Picture::Filled(w, h, 0);
    templ.Paste(whole, 0, 0);
    const auto [p, f] = Both(whole.ToBitmap(), templ.ToBitmap(), 0);
    EXPECT_EQ(f, p) << w << "x" << h;
  }
}

// Several templates sought together: the first of them, in their order, that matches
// anywhere, at the place the plain scan gives for it alone.
TEST(FastMatch, FirstOfSeveralTemplatesIsTheFirstThatMatchesAlone) {
  std::mt19937 random(4242);
  int found = 0, later = 0;
  for (int n = 0; n < 3000; ++n) {
    const int W = 20 + int(random() % 60), H = 10 + int(random() % 40), levels = 2 + int(random() % 3);
    const int tolerance = int(random() % 40);
    Picture image = FewColours(W, H, random, levels);
    std::vector<Picture> templates;
    const int count = 1 + int(random() % 4);
    for (int t = 0; t < count; ++t) {
      // Some fit only a few placements, some are as large as the picture.
      const int w = 1 + int(random() % std::uint32_t(random() % 4 == 0 ? W : std::min(W, 8)));
      const int h = 1 + int(random() % std::uint32_t(random() % 4 == 0 ? H : std::min(H, 8)));
      templates.push_back(FewColours(w, h, random, levels));
      if (random() % 2) image.Paste(templates.back(), int(random() % std::uint32_t(W - w + 1)),
                                    int(random() % std::uint32_t(H - h + 1)));
    }
    const PlatformBitmap imageBitmap = image.ToBitmap();
    std::vector<PlatformBitmap> bitmaps;
    std::vector<PixelView> views;
    for (const Picture& t : templates) bitmaps.push_back(t.ToBitmap());
    for (const PlatformBitmap& b : bitmaps) views.push_back(PixelView::Of(b));
    int expected = -1;
    Point expectedAt{-9, -9};
    for (std::size_t t = 0; t < views.size() && expected < 0; ++t)
      if (MatchTemplatePlain(PixelView::Of(imageBitmap), views[t], tolerance, expectedAt)) expected = int(t);
    Point at{-9, -9};
    const int which = MatchFirstTemplate(PixelView::Of(imageBitmap), views, tolerance, at);
    ASSERT_EQ(which, expected) << "case " << n;
    ASSERT_EQ(at, expectedAt) << "case " << n;
    found += which >= 0;
    later += which > 0;
  }
  EXPECT_GT(found, 1000);
  EXPECT_GT(later, 300) << "cases where a later template wins";
}

TEST(FastMatch, AgreesOnPaletteImagesAndSubRegions) {
  std::mt19937 random(99);
  for (int n = 0; n < 300; ++n) {
    Picture image = FewColours(20 + int(random() % 30), 10 + int(random() % 10), random, 2);
    Picture templ = FewColours(3, 2, random, 2);
    image.Paste(templ, int(random() % 15), int(random() % 8));
    for (int depth : {24, 8}) {
      const auto [p, f] = Both(image.ToBitmap(depth), templ.ToBitmap(depth), 10);
      ASSERT_EQ(f, p) << n << " depth " << depth;
    }
  }
  // Regions of a larger picture at every offset, so rows start anywhere in memory.
  const Picture page = Picture::Random(97, 41, 5, 3);
  const Picture templ = Picture::Random(4, 3, 6, 3);
  for (int left = 0; left < 20; ++left) {
    Picture region = Picture::Filled(97 - left, 41 - left / 2, 0);
    for (int y = 0; y < region.height; ++y)
      for (int x = 0; x < region.width; ++x) region.Set(x, y, page.At(x + left, y + left / 2));
    const auto [p, f] = Both(region.ToBitmap(), templ.ToBitmap(), 85);
    ASSERT_EQ(f, p) << "left " << left;
  }
}

}  // namespace
}  // namespace zelbo
