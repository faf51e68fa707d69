// While the game is located, a pass captures only the part of the window it reads.
// Two locators on the same screens, one capturing the whole window and one the part,
// must give the same answers at every step.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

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

}  // namespace
}  // namespace zelbo
