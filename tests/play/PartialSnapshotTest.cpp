// Every pass captures only the part of the window it reads: around the game while it
// is located, the phase's region and what the anchor tests read while it is searched
// for. Two locators on the same screens, one capturing the whole window and one the
// part, must give the same answers at every step.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <vector>

#include "platform/sim/SimDesktop.h"
#include "play/GameScreen.h"
#include "tests/support/GameScene.h"
#include "tests/support/TempFolder.h"

namespace zelbo {
namespace {

using test::Anchor;
using test::GameLook;

TEST(PartialSnapshots, GiveTheAnswersOfWholeSnapshots) {
  test::TempFolder temp;
  const std::filesystem::path folder = temp.Path();
  SimDesktop desktop;
  const Rect windowRect{60, 40, 1360, 940};
  const WindowHandle browser =
      desktop.AddWindow({.className = "Chrome_WidgetWin_1", .title = "Slots", .rect = windowRect});
  desktop.SetForeground(browser);
  Random random(1);
  DebugLog log(folder / "debug.log");
  SyntheticInput input(desktop, desktop, random);
  GameScreen whole(input, log, folder), part(input, log, folder);
  whole.SetPartialSnapshots(false);

  const PlatformBitmap blank = test::BrowserPage(windowRect.Width(), windowRect.Height());
  std::mt19937 steps(77);
  Point origin{500, 300};
  Anchor anchor = Anchor::Stripe;
  int partialPasses = 0, located = 0;
  for (int step = 0; step < 250; ++step) {
    GameLook look;
    // The game shows the same anchor for a while, so that every kind is followed.
    if (steps() % 6 == 0) anchor = std::array{Anchor::Stripe, Anchor::Patch, Anchor::Shade, Anchor::Corner}[steps() % 4];
    look.anchor = anchor;
    look.stripe = std::array{998, 997, 996}[steps() % 3];
    look.spin = look.betOne = look.betMax = steps() % 3 != 0;
    look.play = steps() % 5 == 0;
    look.button5 = steps() % 6 == 0;
    look.alternateMarkers = steps() % 2;
    look.betLevel = 1 + int(steps() % 5);
    look.banner = steps() % 4 == 0;
    if (steps() % 3 == 0) look.winAmount = int(steps() % 5000);
    look.textTrigger = steps() % 4 == 0;
    if (look.textTrigger) look.text = std::to_string(steps() % 9000);
    // The page moves a little most of the time, now and then a lot (the game is lost).
    if (steps() % 12 == 0) {
      origin = {250 + int(steps() % 700), 120 + int(steps() % 500)};
    } else {
      origin.x = std::clamp(origin.x + int(steps() % 41) - 20, 250, 950);
      origin.y = std::clamp(origin.y + int(steps() % 27) - 13, 120, 620);
    }
    PlatformBitmap page = blank.Clone();
    test::DrawGame(page, origin, look);
    desktop.Pixels(browser) = std::move(page);
    if (steps() % 10 == 0) whole.Reading().textValue = part.Reading().textValue = 0;

    const bool wasLocated = part.IsLocated();
    const std::string a = whole.GetGameState(), b = part.GetGameState();
    ASSERT_EQ(b, a) << "step " << step;
    ASSERT_EQ((Point{part.originX, part.originY}), (Point{whole.originX, whole.originY})) << step;
    ASSERT_EQ(part.clickPoints, whole.clickPoints) << step;
    ASSERT_EQ(part.Reading().winTotal, whole.Reading().winTotal) << step;
    ASSERT_EQ(part.Reading().textValue, whole.Reading().textValue) << step;
    ASSERT_EQ(part.Reading().bannerSeen, whole.Reading().bannerSeen) << step;
    ASSERT_EQ(part.Locator().anchorInLeftThird, whole.Locator().anchorInLeftThird) << step;
    ASSERT_EQ(part.ReadBetLevel(), whole.ReadBetLevel()) << step;
    ASSERT_EQ(part.ReadWinAmount(), whole.ReadWinAmount()) << step;
    located += part.IsLocated();
    if (wasLocated && part.Locator().searchPhase == 7) {
      ++partialPasses;
      const Size snapshot = BitmapSize(part.Screen().SnapshotBitmap);
      ASSERT_LT(snapshot.width * snapshot.height, windowRect.Width() * windowRect.Height() / 2) << step;
    }
  }
  EXPECT_GT(partialPasses, 100) << "most passes were made on a part of the window";
  EXPECT_GT(located, 150);
}

// Everything a pass leaves behind that the rest of the program reads.
void ExpectSameAnswers(GameScreen& part, GameScreen& whole, const std::string& where) {
  ASSERT_EQ((Point{part.originX, part.originY}), (Point{whole.originX, whole.originY})) << where;
  ASSERT_EQ(part.IsLocated(), whole.IsLocated()) << where;
  ASSERT_EQ(part.clickPoints, whole.clickPoints) << where;
  ASSERT_EQ(part.Reading().winTotal, whole.Reading().winTotal) << where;
  ASSERT_EQ(part.Reading().textValue, whole.Reading().textValue) << where;
  ASSERT_EQ(part.Reading().bannerSeen, whole.Reading().bannerSeen) << where;
  ASSERT_EQ(part.Reading().lastState, whole.Reading().lastState) << where;
  const LocatorState &a = part.Locator(), &b = whole.Locator();
  ASSERT_EQ(a.located, b.located) << where;
  ASSERT_EQ(a.searchPhase, b.searchPhase) << where;
  ASSERT_EQ(a.lastMatch, b.lastMatch) << where;
  ASSERT_EQ(a.lastRegion, b.lastRegion) << where;
  ASSERT_EQ(a.anchorInLeftThird, b.anchorInLeftThird) << where;
  ASSERT_EQ(part.ReadBetLevel(), whole.ReadBetLevel()) << where;
  ASSERT_EQ(part.ReadWinAmount(), whole.ReadWinAmount()) << where;
}

// A few hundred scenes: windows of several sizes (one hanging off the screen), the game
// anywhere in them (across the phases' borders, cut off at the window's edges) with
// every anchor kind, anchors that fail their tests, games that vanish or jump while
// located, and pages without a game. Each scene is searched for until found or for a
// whole round of phases, then read once more where it was found.
TEST(PartialSnapshots, SearchPassesGiveTheAnswersOfWholeSnapshots) {
  test::TempFolder temp;
  const std::filesystem::path folder = temp.Path();
  SimDesktop desktop({2600, 1500});
  desktop.SetBackground(Rgb(0, 0, 80));
  const std::vector<Rect> windows = {{30, 20, 830, 620},    {30, 20, 1054, 788},  {5, 7, 1006, 710},
                                     {30, 20, 1396, 788},   {30, 20, 1950, 1100}, {2000, 900, 3000, 1600},
                                     {200, 100, 681, 531}};
  const WindowHandle browser =
      desktop.AddWindow({.className = "Chrome_WidgetWin_1", .title = "Slots", .rect = windows[0]});
  desktop.SetForeground(browser);
  Random random(1);
  DebugLog log(folder / "debug.log");
  SyntheticInput input(desktop, desktop, random);
  GameScreen whole(input, log, folder), part(input, log, folder);
  whole.SetPartialSnapshots(false);

  std::mt19937 steps(2026);
  auto pick = [&steps](int n) { return int(steps() % std::uint32_t(n)); };
  constexpr int Scenes = 300;
  int searchPasses = 0, foundBySearch = 0, located = 0, withoutGame = 0;
  std::int64_t capturedBySearch = 0, windowAreaOfSearch = 0;
  std::array<int, 5> anchorsFound{};
  Rect rect = windows[0];
  for (int scene = 0; scene < Scenes; ++scene) {
    // A new size now and then: the locator starts over.
    if (scene % 9 == 0) {
      rect = windows[std::size_t(pick(int(windows.size())))];
      desktop.SetRect(browser, rect);
    }
    const int W = rect.Width(), H = rect.Height();
    test::GameLook look;
    const int kind = pick(12);
    look.anchor = kind < 5 ? Anchor::Stripe
                  : kind < 7 ? Anchor::Patch
                  : kind < 9 ? Anchor::Shade
                  : kind < 11 ? Anchor::Corner
                              : Anchor::None;
    look.stripe = std::array{998, 997, 996}[std::size_t(pick(3))];
    look.anchorDark = pick(8) != 0;
    look.anchorOrange = pick(8) != 0;
    look.spin = look.betOne = look.betMax = pick(3) != 0;
    look.play = pick(5) == 0;
    look.button5 = pick(6) == 0;
    look.alternateMarkers = pick(2) != 0;
    look.betLevel = 1 + pick(5);
    look.banner = pick(4) == 0;
    if (pick(3) == 0) look.winAmount = pick(5000);
    look.textTrigger = pick(4) == 0;
    if (look.textTrigger) look.text = std::to_string(pick(9000));
    // Mostly well inside, often on the phases' borders, sometimes cut off by an edge.
    Point origin{150 + pick(std::max(1, W - 400)), 80 + pick(std::max(1, H - 340))};
    if (pick(4) == 0) origin = {W / 2 - 40 + pick(80), H / 2 - 40 + pick(80)};
    if (pick(10) == 0) origin = {pick(2) ? pick(60) : W - pick(60), pick(2) ? pick(40) : H - pick(40)};
    const bool noGame = pick(10) == 0;
    withoutGame += noGame;

    PlatformBitmap page = test::BrowserPage(W, H);
    if (!noGame) test::DrawGame(page, origin, look);
    desktop.Pixels(browser) = std::move(page);
    if (pick(5) == 0) whole.Reading().textValue = part.Reading().textValue = 0;

    // Up to a whole round of the search phases, and one located pass after a find.
    bool wasFound = false;
    for (int pass = 0; pass < 8; ++pass) {
      const bool searching = !part.Locator().located;
      const std::string a = whole.GetGameState(), b = part.GetGameState();
      const std::string where = "scene " + std::to_string(scene) + " pass " + std::to_string(pass);
      ASSERT_EQ(b, a) << where;
      ExpectSameAnswers(part, whole, where);
      if (searching && part.HasGameWindow()) {
        ++searchPasses;
        foundBySearch += part.Locator().located;
        if (part.Locator().located) ++anchorsFound[std::size_t(look.anchor)];
        const Size s = BitmapSize(part.Screen().SnapshotBitmap);
        if (!part.Locator().located) {
          // What the probe of why the game is not found reads: the whole window, as the
          // reference captured it.
          capturedBySearch += std::int64_t(s.width) * s.height;
          windowAreaOfSearch += std::int64_t(W + 1) * (H + 1);
          const PlatformBitmap& probed = part.WholeWindowSnapshot();
          ASSERT_EQ(BitmapSize(probed), BitmapSize(whole.Screen().SnapshotBitmap)) << where;
          ASSERT_TRUE(std::equal(probed.Pixels().begin(), probed.Pixels().end(),
                                 whole.Screen().SnapshotBitmap.Pixels().begin()))
              << where;
        }
      }
      located += part.IsLocated();
      if (wasFound) break;
      wasFound = part.Locator().located;
    }
  }
  EXPECT_GT(searchPasses, 600);
  EXPECT_GT(foundBySearch, 150);
  EXPECT_GT(located, 220);
  EXPECT_GT(withoutGame, 15);
  for (int kind = 0; kind < 4; ++kind) EXPECT_GT(anchorsFound[std::size_t(kind)], 10) << "anchor kind " << kind;
  EXPECT_LT(double(capturedBySearch), 0.5 * double(windowAreaOfSearch))
      << "failed searches capture less than half the window on average";
}

}  // namespace
}  // namespace zelbo
