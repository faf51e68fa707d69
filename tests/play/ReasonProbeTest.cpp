#include "play/ReasonProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/BitmapResources.h"
#include "platform/sim/SimDesktop.h"
#include "play/GameGeometry.h"
#include "tests/support/GameScene.h"

namespace zelbo {
namespace {

PlatformBitmap BuiltIn(int number) { return DecodeBmp(FindBitmapResource(number)); }

enum class Resampling { Smooth, Nearest };

// The whole page as a browser shows it scaled: nearest pixels, or smoothed (the mean
// of the covered area when shrinking, bilinear when enlarging). Written from the
// definitions, apart from the probe's own drawing of templates.
PlatformBitmap Rescale(const PlatformBitmap& page, double factor, Resampling resampling) {
  const int w = int(std::lround(page.Width() * factor)), h = int(std::lround(page.Height() * factor));
  PlatformBitmap out = PlatformBitmap::Create(w, h, 24);
  auto channel = [](Colour c, int k) { return k == 0 ? RedOf(c) : k == 1 ? GreenOf(c) : BlueOf(c); };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double sum[3] = {0, 0, 0};
      if (resampling == Resampling::Nearest) {
        const Colour c = page.GetPixel(std::min(int((x + 0.5) / factor), page.Width() - 1),
                                       std::min(int((y + 0.5) / factor), page.Height() - 1));
        for (int k = 0; k < 3; ++k) sum[k] = channel(c, k);
      } else if (factor < 1) {
        const double x0 = x / factor, x1 = (x + 1) / factor, y0 = y / factor, y1 = (y + 1) / factor;
        double area = 0;
        for (int sy = int(y0); sy < std::min(int(std::ceil(y1)), page.Height()); ++sy)
          for (int sx = int(x0); sx < std::min(int(std::ceil(x1)), page.Width()); ++sx) {
            const double a = (std::min(x1, sx + 1.0) - std::max(x0, double(sx))) *
                             (std::min(y1, sy + 1.0) - std::max(y0, double(sy)));
            const Colour c = page.GetPixel(sx, sy);
            for (int k = 0; k < 3; ++k) sum[k] += a * channel(c, k);
            area += a;
          }
        for (double& s : sum) s /= area;
      } else {
        const double u = std::clamp((x + 0.5) / factor - 0.5, 0.0, page.Width() - 1.0);
        const double v = std::clamp((y + 0.5) / factor - 0.5, 0.0, page.Height() - 1.0);
        const int u0 = int(u), v0 = int(v);
        const int u1 = std::min(u0 + 1, page.Width() - 1), v1 = std::min(v0 + 1, page.Height() - 1);
        const double tu = u - u0, tv = v - v0;
        for (int k = 0; k < 3; ++k)
          sum[k] = (1 - tv) * ((1 - tu) * channel(page.GetPixel(u0, v0), k) + tu * channel(page.GetPixel(u1, v0), k)) +
                   tv * ((1 - tu) * channel(page.GetPixel(u0, v1), k) + tu * channel(page.GetPixel(u1, v1), k));
      }
      out.SetPixel(x, y, Rgb(std::uint8_t(std::lround(sum[0])), std::uint8_t(std::lround(sum[1])),
                             std::uint8_t(std::lround(sum[2]))));
    }
  return out;
}

// A browser page with the game in it (or not), at 100 %.
PlatformBitmap Page(const test::GameLook& look = {}, bool withGame = true) {
  PlatformBitmap page = test::BrowserPage(480, 340);
  if (withGame) test::DrawGame(page, {193, 87}, look);
  return page;
}

const char* Name(Resampling r) { return r == Resampling::Smooth ? "smoothed" : "nearest"; }

// ---- The scale of the stripe ------------------------------------------------------

TEST(ScaleProbe, FindsTheGameAtEachLevelSmoothedOrByNearestPixels) {
  const ScaleProbe probe(BuiltIn);
  const PlatformBitmap page = Page();
  for (Resampling resampling : {Resampling::Smooth, Resampling::Nearest})
    for (const ScaleLevel& level : ScaleLevels) {
      const auto match = probe.Find(Rescale(page, level.factor, resampling));
      ASSERT_TRUE(match) << level.percent << " % " << Name(resampling);
      EXPECT_EQ(match->percent, level.percent) << Name(resampling);
      EXPECT_EQ(match->resource, 998) << level.percent << " % " << Name(resampling);
      // The stripe's centre, where the scaled page put it.
      EXPECT_NEAR(match->centre.x, 193 * level.factor, 1 + level.factor) << level.percent << " % " << Name(resampling);
      EXPECT_NEAR(match->centre.y, 87 * level.factor, 1 + level.factor) << level.percent << " % " << Name(resampling);
    }
}

TEST(ScaleProbe, FindsTheOtherAnchorsAndTellsCloseLevelsApart) {
  using test::Anchor;
  struct Case { Anchor anchor; int resource; Point origin; int percent; Resampling resampling; };
  const Case cases[] = {
      // By nearest pixels the stripe's 23 rows are 18 here both at 75 and at 80 %: only
      // the template drawn at each tells them apart.
      {Anchor::Stripe, 998, {193, 89}, 75, Resampling::Nearest},
      {Anchor::Stripe, 998, {195, 93}, 80, Resampling::Nearest},
      {Anchor::Stripe, 997, {194, 89}, 50, Resampling::Smooth},
      {Anchor::Stripe, 997, {196, 93}, 80, Resampling::Nearest},
      {Anchor::Stripe, 997, {193, 87}, 175, Resampling::Smooth},
      {Anchor::Stripe, 996, {194, 89}, 75, Resampling::Nearest},
      {Anchor::Stripe, 996, {195, 91}, 90, Resampling::Smooth},
      {Anchor::Stripe, 996, {197, 95}, 250, Resampling::Nearest},
      // The start screen's anchor, 178 pixels left of the origin.
      {Anchor::Patch, 157, {196, 93}, 50, Resampling::Nearest},
      {Anchor::Patch, 157, {194, 89}, 110, Resampling::Nearest},
      {Anchor::Patch, 157, {195, 91}, 80, Resampling::Smooth},
      {Anchor::Patch, 157, {193, 87}, 150, Resampling::Smooth},
  };
  const ScaleProbe probe(BuiltIn);
  for (const Case& c : cases) {
    test::GameLook look;
    look.anchor = c.anchor;
    if (c.anchor == Anchor::Stripe) look.stripe = c.resource;
    PlatformBitmap page = test::BrowserPage(480, 340);
    test::DrawGame(page, c.origin, look);
    const auto match = probe.Find(Rescale(page, c.percent / 100.0, c.resampling));
    ASSERT_TRUE(match) << c.resource << " at " << c.percent << " % " << Name(c.resampling);
    EXPECT_EQ(match->percent, c.percent) << c.resource << " " << Name(c.resampling);
    EXPECT_EQ(match->resource, c.resource) << c.percent << " % " << Name(c.resampling);
  }
}

TEST(ScaleProbe, AnUnscaledGameIsAt100AndAPageWithoutItHasNoScale) {
  const ScaleProbe probe(BuiltIn);
  for (int anchor : {998, 997, 996, 157}) {
    test::GameLook look;
    if (anchor == 157) look.anchor = test::Anchor::Patch;
    else look.stripe = anchor;
    const auto match = probe.Find(Page(look));
    ASSERT_TRUE(match) << anchor;
    EXPECT_EQ(match->percent, 100) << anchor;
    EXPECT_EQ(match->resource, anchor);
  }

  // Neither a page without the game, at any scale, nor yellow and orange shapes that
  // are not the stripe.
  EXPECT_FALSE(probe.Find(Page({}, false)));
  EXPECT_FALSE(probe.Find(Rescale(Page({}, false), 1.5, Resampling::Smooth)));
  PlatformBitmap decoys = test::BrowserPage(480, 340);
  decoys.FillRect({40, 100, 45, 123}, Rgb(255, 215, 40));    // a stripe's body alone
  decoys.FillRect({100, 100, 300, 200}, Rgb(255, 220, 50));  // a yellow banner
  decoys.FillRect({350, 100, 360, 180}, Rgb(255, 150, 0));   // orange beside yellow, too long
  decoys.FillRect({360, 100, 372, 180}, Rgb(255, 215, 40));
  // A letter of the game's labels on its navy panel, drawn at twice the size: its inside
  // is a dark square, the patch at half its size but for the colour.
  decoys.FillRect({100, 250, 140, 280}, Rgb(0x18, 0x28, 0x40));
  decoys.FillRect({113, 258, 124, 269}, Rgb(0x6e, 0x7c, 0x96));
  decoys.FillRect({115, 260, 122, 267}, Rgb(0x18, 0x28, 0x40));
  EXPECT_FALSE(probe.Find(decoys));
  EXPECT_FALSE(probe.Find(PlatformBitmap{}));
}

// ---- Reasons ----------------------------------------------------------------------

TEST(ReasonText, SaysWhatToDo) {
  EXPECT_EQ(ReasonText({}), "");
  EXPECT_EQ(ReasonText({NotFoundCause::Minimised}), "Game window minimised");
  EXPECT_EQ(ReasonText({NotFoundCause::Covered}), "Game window covered by another window");
  // 125, 150 and 200 % are display scales too, but Ctrl+0 is the first thing to try.
  EXPECT_EQ(ReasonText({NotFoundCause::Scaled, 150}), "Page zoom 150 % - press Ctrl+0 in the browser");
  EXPECT_EQ(ReasonText({NotFoundCause::Scaled, 33}), "Page zoom 33 % - press Ctrl+0 in the browser");
  EXPECT_EQ(ReasonText({NotFoundCause::Scaled, 225}), "Display scaled 225 % - the game must be shown at 100 %");
}

TEST(CoveredShare, CountsTheUnionOfVisibleWindowsAbove) {
  SimDesktop desktop;
  const WindowHandle game = desktop.AddWindow({.title = "Game", .rect = {0, 0, 1000, 500}});
  EXPECT_DOUBLE_EQ(CoveredShare(desktop, game), 0.0);
  desktop.AddWindow({.title = "A", .rect = {-100, -100, 500, 500}});  // the left half, and beyond
  EXPECT_DOUBLE_EQ(CoveredShare(desktop, game), 0.5);
  desktop.AddWindow({.title = "B", .rect = {250, 0, 750, 250}});  // half of it over A
  EXPECT_DOUBLE_EQ(CoveredShare(desktop, game), 0.625);
  desktop.AddWindow({.title = "Hidden", .rect = {500, 250, 1000, 500}, .visible = false});
  desktop.AddWindow({.title = "Minimised", .rect = {500, 250, 1000, 500}, .minimised = true});
  EXPECT_DOUBLE_EQ(CoveredShare(desktop, game), 0.625);
  const WindowHandle below = desktop.AddWindow({.title = "Below", .rect = {0, 0, 1000, 500}});
  desktop.Lower(below);
  EXPECT_DOUBLE_EQ(CoveredShare(desktop, game), 0.625);
  desktop.Raise(game);
  EXPECT_DOUBLE_EQ(CoveredShare(desktop, game), 0.0);
}

class ReasonProbeTest : public ::testing::Test {
 protected:
  WindowHandle Browser(Rect rect, bool minimised = false) {
    return desktop.AddWindow(
        {.className = "Chrome_WidgetWin_1", .title = "Slots - Browser", .rect = rect, .minimised = minimised});
  }
  SimDesktop desktop;
  ReasonProbe probe{desktop};
  const PlatformBitmap nothing;
};

TEST_F(ReasonProbeTest, TheKnownGameWindowMinimisedOrCovered) {
  const WindowHandle game = Browser({0, 0, 1000, 600});
  desktop.SetMinimised(game, true);
  EXPECT_EQ(probe.Probe(game, NoWindow, nothing), NotFoundReason{NotFoundCause::Minimised});
  desktop.SetMinimised(game, false);
  const WindowHandle other = desktop.AddWindow({.title = "Mail", .rect = {600, 0, 1000, 600}});
  EXPECT_EQ(probe.Probe(game, game, Page()), NotFoundReason{}) << "40 % covered, and the game unscaled";
  EXPECT_EQ(probe.Probe(game, game, Rescale(Page(), 1.5, Resampling::Smooth)),
            (NotFoundReason{NotFoundCause::Scaled, 150}));
  desktop.SetRect(other, {0, 0, 700, 600});
  EXPECT_EQ(probe.Probe(game, other, Page()), NotFoundReason{NotFoundCause::Covered})
      << "the page is the other window's: the game's is under it";
  EXPECT_EQ(probe.Probes(), 4);

  // Over a little of the browser but over where the game was: covered, unless the
  // page's own pixels show the game at another size.
  desktop.SetRect(other, {150, 50, 250, 120});
  const Rect gameArea{100, 40, 400, 300};
  EXPECT_EQ(probe.Probe(game, game, Page({}, false), gameArea), NotFoundReason{NotFoundCause::Covered});
  EXPECT_EQ(probe.Probe(game, game, Rescale(Page(), 0.5, Resampling::Smooth), gameArea),
            (NotFoundReason{NotFoundCause::Scaled, 50}));
  desktop.SetRect(other, {500, 400, 700, 600});
  EXPECT_EQ(probe.Probe(game, game, Page({}, false), gameArea), NotFoundReason{}) << "beside where the game was";
}

// A window over the browser shows what it shows in the browser's picture: the game at
// another size there (the assistant's own picture of the game's controls, a page zoomed
// in another browser) says nothing of the page's zoom.
TEST_F(ReasonProbeTest, WhatWindowsAboveShowIsNotThePage) {
  const WindowHandle browser = Browser({100, 100, 1100, 700});
  desktop.AddWindow({.title = "Over", .rect = {300, 150, 600, 400}});
  // The picture of the whole screen: the game at half its size under the window above.
  PlatformBitmap picture = Page({}, false);
  const PlatformBitmap half = Rescale(Page(), 0.5, Resampling::Smooth);
  for (int y = 0; y < half.Height(); ++y)
    for (int x = 0; x < half.Width(); ++x) picture.SetPixel(220 + x, 60 + y, half.GetPixel(x, y));
  EXPECT_EQ(probe.Probe(browser, browser, picture), NotFoundReason{});
  EXPECT_EQ(probe.Probe(NoWindow, browser, picture), NotFoundReason{});

  // The same picture with nothing above the browser: the page itself is zoomed.
  desktop.Raise(browser);
  EXPECT_EQ(probe.Probe(browser, browser, picture), (NotFoundReason{NotFoundCause::Scaled, 50}));
}

// A game found is measured around its anchor on the screen: the locator can take the
// stripe of a page zoomed in for the game.
TEST_F(ReasonProbeTest, AGameFoundIsMeasuredAroundItsAnchor) {
  const WindowHandle browser = Browser({100, 100, 1100, 700});
  struct Case { double factor; Resampling resampling; int percent; };
  const Case cases[] = {{1.0, Resampling::Nearest, 100}, {1.1, Resampling::Smooth, 110},
                        {1.25, Resampling::Nearest, 125}, {1.5, Resampling::Smooth, 150},
                        {2.0, Resampling::Nearest, 200}};
  for (const Case& c : cases) {
    desktop.Pixels(browser) = Rescale(Page(), c.factor, c.resampling);
    const Point stripe{int(std::lround(193 * c.factor)), int(std::lround(87 * c.factor))};
    EXPECT_EQ(probe.MeasureFoundGame(browser, stripe), c.percent) << c.factor << " " << Name(c.resampling);
  }
  // Nothing measurable there, or only another window's pixels: taken as it is.
  EXPECT_EQ(probe.MeasureFoundGame(browser, {40, 300}), 100);
  const WindowHandle over = desktop.AddWindow({.title = "Over", .rect = {100, 100, 600, 500}});
  desktop.Pixels(over) = Rescale(Page(), 1.5, Resampling::Smooth);
  desktop.Pixels(browser) = Page();
  EXPECT_EQ(probe.MeasureFoundGame(browser, {193, 87}), 100);
}

TEST_F(ReasonProbeTest, NeverFoundYet) {
  // No window to search, and a browser minimised.
  EXPECT_EQ(probe.Probe(NoWindow, NoWindow, nothing), NotFoundReason{});
  const WindowHandle minimised = Browser({0, 0, 1000, 600}, true);
  EXPECT_EQ(probe.Probe(NoWindow, NoWindow, nothing), NotFoundReason{NotFoundCause::Minimised});
  desktop.Close(minimised);

  // The window searched is no browser, and the browser under it is mostly hidden.
  const WindowHandle browser = Browser({0, 0, 1000, 600});
  const WindowHandle editor = desktop.AddWindow({.title = "Notes", .rect = {0, 0, 900, 700}});
  EXPECT_EQ(probe.Probe(NoWindow, editor, Page({}, false)), NotFoundReason{NotFoundCause::Covered});
  desktop.SetRect(editor, {700, 0, 1000, 700});
  EXPECT_EQ(probe.Probe(NoWindow, editor, Page({}, false)), NotFoundReason{});

  // A browser searched: only its picture can tell.
  EXPECT_EQ(probe.Probe(NoWindow, browser, Rescale(Page(), 0.8, Resampling::Nearest)),
            (NotFoundReason{NotFoundCause::Scaled, 80}));
  EXPECT_EQ(probe.Probe(NoWindow, browser, Page({}, false)), NotFoundReason{});
}

}  // namespace
}  // namespace zelbo
