#include "screen/PageGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "platform/sim/SimDesktop.h"
#include "screen/Capture.h"
#include "tests/support/GameScene.h"

namespace zelbo {
namespace {

PlatformBitmap RandomPage(int width, int height, std::uint32_t seed) {
  std::mt19937 random(seed);
  PlatformBitmap page = PlatformBitmap::Create(width, height, 24);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      page.SetPixel(x, y, Rgb(std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random())));
  return page;
}

// A page as a browser shows it by nearest pixels with its left and top edges at
// `edge` window pixels: each window pixel shows the page pixel under its middle.
PlatformBitmap NearestCopy(const PlatformBitmap& page, double factor, double edge, int width, int height) {
  PlatformBitmap shown = PlatformBitmap::Create(width, height, 24);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int px = int(std::floor((x + 0.5 - edge) / factor)), py = int(std::floor((y + 0.5 - edge) / factor));
      if (px >= 0 && py >= 0 && px < page.Width() && py < page.Height()) shown.SetPixel(x, y, page.GetPixel(px, py));
    }
  return shown;
}

// Every scale the game is played at and every place of the page's edge within a
// screen pixel (in eighths): a page copied by nearest pixels comes back exactly, each
// of its pixels, from the grid with the page's edge as its phase.
TEST(PageGridTest, ANearestPixelCopyComesBackExactlyAtEveryScaleAndPhase) {
  const PlatformBitmap page = RandomPage(23, 17, 7);
  for (double factor : {1.1, 1.25, 1.5, 1.65, 1.75, 2.0, 2.5, 3.0}) {
    for (int eighth = 0; eighth < 8 * factor; ++eighth) {
      const double edge = eighth / 8.0;
      SCOPED_TRACE(testing::Message() << "factor " << factor << ", edge " << edge);
      const PlatformBitmap shown = NearestCopy(page, factor, edge, int(std::ceil(23 * factor + 3)),
                                               int(std::ceil(17 * factor + 3)));
      const PageGrid grid{factor, int(std::lround(factor * 100)), edge, edge, false};
      PlatformBitmap back;
      ASSERT_TRUE(TakePagePixels(shown, {0, 0}, grid, {0, 0, 22, 16}, back));
      int wrong = 0;
      for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 23; ++x) wrong += back.GetPixel(x, y) != page.GetPixel(x, y);
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST(PageGridTest, WindowAndPagePixelsMapBothWays) {
  for (double factor : {1.1, 1.25, 1.5, 1.75, 2.0}) {
    const PageGrid grid{factor, int(std::lround(factor * 100)), 0.375, 1.0, false};
    for (int v = -5; v < 60; ++v) {
      const Point window = grid.ToWindow(Point{v, v});
      EXPECT_EQ(grid.ToPage(window), (Point{v, v})) << factor << " " << v;
      // The window pixels of a page pixel hold the one under its middle.
      const Rect covered = grid.ToWindow(Rect{v, v, v, v});
      EXPECT_LE(covered.left, window.x);
      EXPECT_GE(covered.right, window.x);
      EXPECT_LE(covered.right - covered.left + 1, int(std::ceil(factor)) + 1);
    }
    // A window's pixels hold this many whole page pixels' middles.
    const Size size = grid.PageSize(1000, 500);
    EXPECT_EQ(grid.ToPage({999, 499}), (Point{size.width - 1, size.height - 1}));
  }
}

// Page pixels beyond the picture are black; the picture may start anywhere.
TEST(PageGridTest, PagePixelsOutsideThePictureAreBlack) {
  PlatformBitmap picture = PlatformBitmap::Create(30, 30, 24);
  picture.Fill(Rgb(200, 10, 10));
  const PageGrid grid{2.0, 200, 0, 0, false};
  PlatformBitmap back;
  ASSERT_TRUE(TakePagePixels(picture, {20, 20}, grid, {5, 5, 30, 30}, back));
  EXPECT_EQ(back.GetPixel(0, 0), Rgb(0, 0, 0));       // page (5, 5): window (11, 11)
  EXPECT_EQ(back.GetPixel(6, 6), Rgb(200, 10, 10));   // page (11, 11): window (23, 23)
  EXPECT_EQ(back.GetPixel(25, 25), Rgb(0, 0, 0));     // page (30, 30): window (61, 61)
  EXPECT_FALSE(TakePagePixels(picture, {0, 0}, grid, {5, 5, 4, 9}, back));
  EXPECT_TRUE(back.IsNull());
}

// On a smoothed page: a button's marker blurred by the browser is found; a dull face
// of about its colour (an unavailable button) is not, nor, for a marker with a
// pattern, a patch of its face's colour without the pattern.
TEST(LooseMatchTest, ABlurredMarkerIsFoundAndAPlainPatchOfItsColourIsNot) {
  SimDesktop desktop({400, 300});
  const WindowHandle window =
      desktop.AddWindow({.className = "Chrome_WidgetWin_1", .title = "Page", .rect = {0, 0, 400, 300}});
  ScreenReader reader(desktop);
  struct Case {
    int marker;
    Colour face;  // what lies around it on the page
    bool patterned;
  };
  for (const Case c : {Case{166, Rgb(20, 70, 30), false}, Case{200, Rgb(104, 140, 146), true},
                       Case{165, Rgb(168, 208, 240), false}}) {
    SCOPED_TRACE(c.marker);
    // The page: the marker on its face at (40, 40), a dull face at (100, 40), the
    // marker's mean colour at (160, 40).
    PlatformBitmap page = PlatformBitmap::Create(200, 100, 24);
    page.Fill(Rgb(24, 40, 64));
    page.FillRect({30, 30, 52, 52}, c.face);
    test::DrawTemplateCentred(page, c.marker, {41, 41});
    page.FillRect({90, 30, 112, 52}, Rgb(58, 64, 74));
    page.FillRect({150, 30, 172, 52}, c.face);
    // Smoothed at 150 % and taken back at the middles of the page's pixels.
    const PlatformBitmap shown = test::ShownAt(page, 300, 150, 150, true);
    PlatformBitmap back;
    ASSERT_TRUE(TakePagePixels(shown, {0, 0}, {1.5, 150, 0, 0, true}, {0, 0, 199, 99}, back));
    desktop.Pixels(window) = std::move(back);
    reader.TakeSnapshot(window);
    const std::array<int, 1> one{c.marker};
    Point at;
    EXPECT_EQ(reader.FindFirstTemplateLoose(window, one, at, 30, 30, 52, 52, 48), 0);
    EXPECT_LE(std::abs(at.x - 41) + std::abs(at.y - 41), 1) << at.x << ", " << at.y;
    EXPECT_EQ(reader.FindFirstTemplateLoose(window, one, at, 90, 30, 112, 52, 48), -1) << "the dull face";
    if (c.patterned) {
      EXPECT_EQ(reader.FindFirstTemplateLoose(window, one, at, 150, 30, 172, 52, 48), -1) << "a plain patch";
    }
  }
}

}  // namespace
}  // namespace zelbo
