/*
 * Checks the plain template scan, which reports the centre of the first placement where each pixel
 * agrees within a tolerance. Hand-placed pictures pin down the centre, the scan order, the
 * tolerance limits and the palette rule. A randomized sweep then compares the scan with a slow
 * reference. BufferMatch turns the top-down test pictures into image buffers before calling the
 * scan, whereas NaiveMatch works on the pictures directly, so the two share no buffer handling.
 */
#include "screen/Match.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <vector>

#include "screen/Capture.h"
#include "tests/support/Pictures.h"

namespace zelbo {
namespace {

using test::Picture;

// An obviously correct matcher over top-down colour arrays: try every placement in
// raster order, compare every pixel. The image buffer's scan must agree with it.
std::optional<Point> NaiveMatch(const Picture& image, const Picture& templ, int tolerance) {
  // Rows are the outer loop, so the topmost placement wins, then the leftmost. A template larger
  // than the image makes a loop bound fail at once and the result is empty.
  for (int oy = 0; oy + templ.height <= image.height; ++oy)
    for (int ox = 0; ox + templ.width <= image.width; ++ox) {
      bool all = true;
      for (int k = 0; k < templ.height; ++k)
        for (int j = 0; j < templ.width; ++j)
          all = all && Near(image.At(ox + j, oy + k), templ.At(j, k), tolerance);
      if (all) return Point{ox + templ.width / 2, oy + templ.height / 2};
    }
  return std::nullopt;
}

std::optional<Point> BufferMatch(const Picture& image, const Picture& templ, int tolerance, int depth = 24) {
  CxImage a, b;
  EXPECT_TRUE(a.CreateFromPlatformBitmap(image.ToBitmap(depth)));
  EXPECT_TRUE(b.CreateFromPlatformBitmap(templ.ToBitmap(depth)));
  // No real centre is negative, so this start value reveals a miss that wrote to the point.
  Point out{-7, -7};
  if (!MatchTemplatePlain(a, b, tolerance, out)) {
    EXPECT_EQ(out, (Point{-7, -7})) << "a miss leaves the point alone";
    return std::nullopt;
  }
  return out;
}

TEST(MatchTemplate, ReportsTheCentreRoundedTowardZero) {
  const Picture templ = Picture::Random(4, 10, 1);
  EXPECT_EQ(BufferMatch(templ, templ, 0), (Point{2, 5})) << "a template the size of the image";
  const Picture five = Picture::Random(5, 5, 2);
  Picture image = Picture::Filled(40, 40, Rgb(1, 1, 1));
  image.Paste(five, 10, 20);
  // Half of 5 is 2 in integer division, so a paste at (10, 20) is reported as (12, 22).
  EXPECT_EQ(BufferMatch(image, five, 0), (Point{12, 22}));
}

TEST(MatchTemplate, FirstPlacementInRasterOrderWins) {
  const Picture templ = Picture::Random(3, 2, 3);
  Picture image = Picture::Filled(20, 10, Rgb(0, 0, 0));
  image.Paste(templ, 15, 2);
  image.Paste(templ, 2, 6);
  // The copy at (15, 2) is centred on (16, 3). It beats the one at (2, 6), which is further left
  // but lower; a scan following the buffer's bottom-up rows would pick the other.
  EXPECT_EQ(BufferMatch(image, templ, 0), (Point{16, 3})) << "the higher row first";
  image.Paste(templ, 9, 2);
  EXPECT_EQ(BufferMatch(image, templ, 0), (Point{10, 3})) << "then the one further left";
}

TEST(MatchTemplate, ToleranceIsPerChannelWithBothEndsIncluded) {
  const Colour base = Rgb(100, 100, 100);
  const Picture templ = Picture::Filled(2, 2, base);
  struct Case { Colour pixel; int tolerance; bool agree; };
  // At tolerance 35, 135 and 65 are each exactly 35 from 100 and agree, while 136 and 64 are 36
  // away and fail, even when just one channel is off.
  for (Case c : {Case{Rgb(101, 100, 100), 0, false}, {Rgb(100, 100, 99), 0, false}, {base, 0, true},
                 {Rgb(135, 65, 135), 35, true}, {Rgb(136, 100, 100), 35, false}, {Rgb(100, 64, 100), 35, false},
                 {Rgb(100, 100, 136), 35, false}, {Rgb(0, 0, 0), 255, true}}) {
    Picture image = Picture::Filled(2, 2, base);
    // Only the last pixel in raster order differs, and the equal sizes allow a single placement,
    // so the outcome depends on this pixel alone.
    image.Set(1, 1, c.pixel);
    EXPECT_EQ(BufferMatch(image, templ, c.tolerance).has_value(), c.agree)
        << std::hex << c.pixel << " at tolerance " << std::dec << c.tolerance;
  }
}

TEST(MatchTemplate, TemplateLargerThanTheImageNeverMatches) {
  const Picture image = Picture::Filled(5, 5, 0);
  // Tolerance 255 accepts any colour pair, so only the size can cause the miss.
  EXPECT_FALSE(BufferMatch(image, Picture::Filled(6, 1, 0), 255));
  EXPECT_FALSE(BufferMatch(image, Picture::Filled(1, 6, 0), 255));
}

TEST(MatchTemplate, PaletteImagesCompareExactly) {
  Picture image = Picture::Filled(6, 4, Rgb(10, 10, 10));
  image.Set(3, 2, Rgb(200, 0, 0));
  Picture templ = Picture::Filled(1, 1, Rgb(201, 0, 0));
  EXPECT_TRUE(BufferMatch(image, templ, 5, 24));
  // The same one-step difference in red that passed at 24 bits must fail here.
  EXPECT_FALSE(BufferMatch(image, templ, 5, 8)) << "the tolerance is not applied to palette images";
  templ.Set(0, 0, Rgb(200, 0, 0));
  EXPECT_EQ(BufferMatch(image, templ, 0, 8), (Point{3, 2}));
}

// Every placement of small templates, in images with few colours so that partial and
// accidental matches are common, against the naive matcher.
TEST(MatchTemplate, AgreesWithTheNaiveMatcherOnEveryPlacement) {
  // The fixed seed repeats the same cases on each run, so a failure can be reproduced.
  std::mt19937 random(1234);
  int matched = 0, compared = 0;
  for (int tw = 1; tw <= 4; ++tw)
    for (int th = 1; th <= 3; ++th)
      for (int width : {tw, 7, 9}) {
        const int height = 6;
        for (int oy = 0; oy + th <= height; ++oy)
          for (int ox = 0; ox + tw <= width; ++ox) {
            // Either exact comparison or a wide tolerance of 90.
            const int tolerance = int(random() % 2) * 90;
            Picture image = Picture::Random(width, height, random(), 3);
            const Picture templ = Picture::Random(tw, th, random(), 3);
            image.Paste(templ, ox, oy);
            const auto expected = NaiveMatch(image, templ, tolerance);
            // The pasted copy guarantees at least one match, though an earlier accidental one may
            // be the answer.
            ASSERT_TRUE(expected.has_value());
            ASSERT_EQ(BufferMatch(image, templ, tolerance), expected)
                << tw << "x" << th << " at " << ox << "," << oy << " in " << width << "x" << height;
            // Counts the cases where the first match is not the pasted copy; these are the ones
            // that really test the scan order.
            matched += expected->x != ox + tw / 2 || expected->y != oy + th / 2;
            ++compared;
            // And in a picture where the template was not pasted, hit or miss.
            const Picture other = Picture::Random(width, height, random(), 2);
            ASSERT_EQ(BufferMatch(other, templ, tolerance), NaiveMatch(other, templ, tolerance));
          }
      }
  // The sweep must have met earlier accidental matches, or it tested too little.
  EXPECT_GT(matched, compared / 20);
}

}  // namespace
}  // namespace zelbo
