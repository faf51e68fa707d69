#include "play/PlayController.h"
#include "play/ColourShift.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>

#include "platform/sim/SimDesktop.h"
#include "tests/support/GameScene.h"
#include "tests/support/ScriptedGame.h"
#include "tests/support/SimPlayHost.h"
#include "tests/support/TempFolder.h"

namespace zelbo {
namespace {

using test::ScriptedGame;
using test::ScriptedGameOptions;
using test::SimPlayHost;

// The counters the controller should show for a game's spins: a net outside -5 to
// 100000 adds nothing; best is the largest win. (The controller skips the first time
// it sees the bet buttons come back; in these runs that is the game's first screen,
// before any spin.)
struct Counters {
  int spins = 0, tokens = 0, best = 0;
  friend bool operator==(const Counters&, const Counters&) = default;
};

Counters Referee(const std::vector<test::SpinRecord>& spins) {
  Counters c;
  for (std::size_t i = 0; i < spins.size(); ++i) {
    const int win = spins[i].win;
    int net = win - spins[i].bet;
    if (net < -5 || net > 100000) net = 0;
    ++c.spins;
    c.tokens += net;
    if (win > 0 && win > c.best) c.best = win;
  }
  return c;
}

std::ostream& operator<<(std::ostream& out, const Counters& c) {
  return out << "spins " << c.spins << ", tokens " << c.tokens << ", best " << c.best;
}

class PlayControllerTest : public ::testing::Test {
 protected:
  // Opens the game (or none) and the controller, as the main window does.
  void Open(std::optional<ScriptedGameOptions> options = ScriptedGameOptions{.windowRect = {100, 50, 1000, 700},
                                                                              .origin = {450, 300}}) {
    desktop.SetLocalTimeBase(std::chrono::system_clock::time_point{} + std::chrono::hours(24 * 365 * 50));
    if (options) game = std::make_unique<ScriptedGame>(desktop, *options);
    controller = std::make_unique<PlayController>(desktop, desktop, host, host, settings, random, log, folder);
    host.Attach(*controller);
    controller->Start();
  }

  // Runs until the game is located and monitored.
  void RunUntilMonitoring() {
    ASSERT_TRUE(desktop.RunUntil([&] { return host.lines[StateLine] == "Monitoring game..."; }, 20000));
  }

  std::size_t CountEvents(SimEventKind kind, bool down = true) const {
    return std::size_t(std::count_if(desktop.Events().begin(), desktop.Events().end(),
                                     [&](const SimEvent& e) { return e.kind == kind && e.down == down; }));
  }

  test::TempFolder temp;
  const std::filesystem::path folder = temp.Path();
  SimDesktop desktop;
  SimPlayHost host{desktop};
  Settings settings;
  Random random{11};
  DebugLog log{folder / "debug.log"};
  std::unique_ptr<ScriptedGame> game;
  std::unique_ptr<PlayController> controller;
};

TEST_F(PlayControllerTest, SearchTextsUntilTheGameIsMonitoredEveryHalfSecond) {
  Open(std::nullopt);
  EXPECT_EQ(host.lines[SpinsLine], "Spins: 0");
  EXPECT_EQ(host.lines[BestLine], "Best: 0");
  EXPECT_EQ(host.lines[TokensLine], "Tokens: 0");
  desktop.RunFor(600);
  EXPECT_EQ(host.lines[StateLine], "Game Not Found");

  // A browser without the game: searching, in lower case while the zoom reset waits.
  const WindowHandle browser =
      desktop.AddWindow({.className = "MozillaWindowClass", .title = "News", .rect = {0, 0, 1200, 900}});
  desktop.SetForeground(browser);
  desktop.RunFor(1000);
  EXPECT_EQ(host.lines[StateLine], "searching for game area");
  desktop.RunFor(3000);
  EXPECT_EQ(host.lines[StateLine], "Searching for game area");

  desktop.Close(browser);
  game = std::make_unique<ScriptedGame>(desktop, ScriptedGameOptions{.windowRect = {100, 50, 1000, 700},
                                                                     .origin = {450, 300}, .startScreen = false});
  RunUntilMonitoring();
  host.states.clear();
  desktop.RunFor(5000);
  ASSERT_GE(host.states.size(), 9u);
  ASSERT_LE(host.states.size(), 11u);
  for (std::size_t i = 1; i < host.states.size(); ++i)
    EXPECT_NEAR(double(host.states[i].time - host.states[i - 1].time), 500.0, 20.0);
  EXPECT_EQ(host.states.back().state, "XXX1..X");
  EXPECT_EQ(host.hints.back(), (MoveList{BetMax})) << "always-hint plans while monitoring";
}

TEST_F(PlayControllerTest, ABugReportWindowPausesTheSearch) {
  Open();
  desktop.AddWindow({.className = "libBRDlg", .title = "Send Bug Report", .rect = {0, 0, 300, 200}});
  desktop.RunFor(3000);
  EXPECT_TRUE(host.lines[StateLine].empty());
  EXPECT_TRUE(host.armed.count(SearchTimer)) << "the search keeps re-arming itself";
}

TEST_F(PlayControllerTest, ShowHintHoldsTheHintForTwoSeconds) {
  Open();
  RunUntilMonitoring();
  host.hints.clear();
  host.states.clear();
  controller->OnShowHint();
  ASSERT_EQ(host.hints.size(), 1u);
  EXPECT_EQ(host.hints[0], (MoveList{Play}));
  desktop.RunFor(1990);
  EXPECT_EQ(host.states.size(), 1u) << "no monitoring while the hint stays";
  desktop.RunFor(100);
  EXPECT_EQ(host.states.size(), 2u);
  EXPECT_EQ(game->Clicks(), 0) << "showing a hint clicks nothing";
}

TEST_F(PlayControllerTest, PlayHintClicksOnlyTheFirstMoveAndLeavesThePointer) {
  Open(ScriptedGameOptions{.windowRect = {100, 50, 1000, 700}, .origin = {450, 300}, .startScreen = false});
  settings.betMax = false;
  settings.betValue = 3;  // from level 1: BetOne, BetOne, Spin
  RunUntilMonitoring();
  desktop.PlaceCursor({20, 1000});
  controller->OnPlayHint();
  EXPECT_EQ(game->Clicks(), 1);
  EXPECT_EQ(game->BetLevel(), 2);
  EXPECT_EQ(CountEvents(SimEventKind::CursorSet, false), 0u);
  EXPECT_EQ(desktop.CursorPos(), (Point{20, 1000}));
  EXPECT_FALSE(controller->Running());
  EXPECT_FALSE(host.autoPlayLook) << "Play Hint does not change the buttons";
}

TEST_F(PlayControllerTest, AutoPlayStartsOnlyOnALocatedGameAndLiftsThePointer) {
  Open(std::nullopt);
  controller->ToggleAutoPlay();
  EXPECT_FALSE(controller->Running());
  EXPECT_FALSE(host.autoPlayLook);

  game = std::make_unique<ScriptedGame>(desktop, ScriptedGameOptions{.windowRect = {100, 50, 1000, 700}, .origin = {450, 300}});
  RunUntilMonitoring();
  desktop.PlaceCursor({20, 1000});
  controller->ToggleAutoPlay();
  ASSERT_TRUE(controller->Running());
  EXPECT_TRUE(host.autoPlayLook);
  EXPECT_EQ(desktop.CursorPos(), (Point{20, 975}));
  EXPECT_FALSE(host.armed.count(SearchTimer));
  EXPECT_EQ(host.armed.at(TurnTimer), 500u);
  EXPECT_FALSE(host.armed.count(PlayLimitTimer)) << "\"Never Stop\" arms no limit";

  desktop.RunFor(20000);
  EXPECT_GE(game->Spins().size(), 3u);
  EXPECT_EQ(game->StrayClicks(), 0);
  controller->ToggleAutoPlay();
  EXPECT_FALSE(controller->Running());
  EXPECT_FALSE(host.autoPlayLook);
  EXPECT_EQ(host.armed.at(SearchTimer), 500u);
  for (int timer : {TurnTimer, PlayLimitTimer, ElapsedTimer, ForegroundTimer}) EXPECT_FALSE(host.armed.count(timer));
}

TEST_F(PlayControllerTest, HoldingTheButtonStillForThreeSecondsStopsAutoPlayExceptOnItsButton) {
  Open();
  RunUntilMonitoring();
  controller->ToggleAutoPlay();
  desktop.RunFor(3000);
  desktop.PlaceCursor({1750, 920});  // on the AutoPlay button
  desktop.HoldButton(MouseButton::Left, true);
  desktop.RunFor(8000);
  EXPECT_TRUE(controller->Running());

  desktop.PlaceCursor({1500, 1000});
  desktop.RunFor(2000);
  EXPECT_TRUE(controller->Running()) << "the pointer moved more than 15 pixels: the count starts again";
  desktop.PlaceCursor({1510, 1005});
  EXPECT_TRUE(desktop.RunUntil([&] { return !controller->Running(); }, 5000));
  EXPECT_GE(desktop.Now(), 3000u);
}

TEST_F(PlayControllerTest, AutoPlayStopsWhenTheGameWindowGoes) {
  Open();
  RunUntilMonitoring();
  controller->ToggleAutoPlay();
  desktop.RunFor(4000);
  desktop.SetMinimised(game->Window(), true);
  EXPECT_TRUE(desktop.RunUntil([&] { return !controller->Running(); }, 3000));
  desktop.RunFor(1000);
  EXPECT_EQ(host.lines[StateLine], "Game Not Found");
}

TEST_F(PlayControllerTest, ThePlayTimeLimitEndsPlayAfterTheNextReadyTurn) {
  settings.playTime = 0;
  settings.alwaysPlayAgain = true;
  Open();
  RunUntilMonitoring();
  settings.playSpeed = 10;
  controller->ToggleAutoPlay();
  EXPECT_EQ(host.armed.at(PlayLimitTimer), 3600000u);
  desktop.RunFor(3599000);
  EXPECT_TRUE(controller->Running());
  EXPECT_TRUE(settings.alwaysPlayAgain);
  ASSERT_TRUE(desktop.RunUntil([&] { return !controller->Running(); }, 60000));
  EXPECT_GE(desktop.Now(), 3600000u);
  EXPECT_EQ(host.states.back().state[1], 'X') << "the last turn began with the bet buttons up";
  EXPECT_TRUE(settings.alwaysPlayAgain) << "with a limit chosen, stopping (and starting) allows play again";
  EXPECT_FALSE(host.armed.count(PlayLimitTimer));
}

TEST_F(PlayControllerTest, WithoutPlayAgainAutoPlayStopsAfterTheFirstReadyTurn) {
  settings.playTime = 6;
  settings.alwaysPlayAgain = false;
  Open(ScriptedGameOptions{.windowRect = {100, 50, 1000, 700}, .origin = {450, 300}, .startScreen = false});
  RunUntilMonitoring();
  controller->ToggleAutoPlay();
  ASSERT_TRUE(desktop.RunUntil([&] { return !controller->Running(); }, 5000));
  EXPECT_EQ(game->Clicks(), 1) << "the one turn pressed BetMax";
  EXPECT_FALSE(settings.alwaysPlayAgain);
}

TEST_F(PlayControllerTest, PressingAutoPlayDuringATurnStopsItBeforeTheNextClick) {
  settings.betMax = false;
  settings.betValue = 5;  // from level 1: four BetOne, then Spin
  settings.playSpeed = 10;
  Open(ScriptedGameOptions{.windowRect = {100, 50, 1000, 700}, .origin = {450, 300}, .startScreen = false});
  RunUntilMonitoring();
  controller->ToggleAutoPlay();
  // The first turn starts after 500 ms; stop between its first and second click.
  desktop.After(500 + 500, [&] { controller->ToggleAutoPlay(); });
  desktop.RunFor(5000);
  EXPECT_FALSE(controller->Running());
  EXPECT_EQ(game->Clicks(), 1);
  EXPECT_EQ(game->BetLevel(), 2);
}

// With "Never Stop" and play-again off the turn ends AutoPlay itself; a STOP pressed in
// the turn's first pacing wait must not be turned back into a start by that rule.
TEST_F(PlayControllerTest, AStopPressedDuringATurnIsNeverUndone) {
  settings.playTime = 6;
  settings.alwaysPlayAgain = false;
  settings.betMax = false;
  settings.betValue = 5;  // from level 1: four BetOne, then Spin
  settings.playSpeed = 10;
  Open(ScriptedGameOptions{.windowRect = {100, 50, 1000, 700}, .origin = {450, 300}, .startScreen = false});
  RunUntilMonitoring();
  controller->ToggleAutoPlay();
  desktop.After(500 + 500, [&] { controller->ToggleAutoPlay(); });
  desktop.RunFor(10000);
  EXPECT_FALSE(controller->Running());
  EXPECT_FALSE(host.autoPlayLook) << "the window shows AutoPlay stopped";
  EXPECT_FALSE(host.armed.count(TurnTimer)) << "no further turn is scheduled";
  EXPECT_EQ(game->Clicks(), 1) << "only the click before the STOP";
}

TEST_F(PlayControllerTest, TheGameIsBroughtBackToTheFrontAfterAGracePeriod) {
  Open();
  RunUntilMonitoring();
  controller->ToggleAutoPlay();
  desktop.RunFor(2000);
  // Beside the game, so that the game stays in sight and located.
  const WindowHandle other = desktop.AddWindow({.title = "Mail", .rect = {1100, 0, 1900, 800}});
  desktop.SetForeground(other);
  const std::uint64_t behind = desktop.Now();
  ASSERT_TRUE(desktop.RunUntil([&] { return desktop.ForegroundWindow() == game->Window(); }, 10000));
  const std::uint64_t back = desktop.Now() - behind;
  EXPECT_GE(back, 3000u);
  EXPECT_LE(back, 3600u);

  // This time the user brings the game back within the grace period; that period
  // ends with the game in front, so the next time it is brought back at once.
  desktop.RunFor(1000);
  desktop.SetForeground(other);
  desktop.RunFor(1000);
  desktop.SetForeground(game->Window());
  desktop.RunFor(3000);
  desktop.SetForeground(other);
  const std::uint64_t again = desktop.Now();
  ASSERT_TRUE(desktop.RunUntil([&] { return desktop.ForegroundWindow() == game->Window(); }, 10000));
  EXPECT_LE(desktop.Now() - again, 500u);

  // While the user holds the button it is left behind.
  desktop.RunFor(1000);
  desktop.HoldButton(MouseButton::Left, true);
  desktop.SetForeground(other);
  desktop.RunFor(8000);
  EXPECT_EQ(desktop.ForegroundWindow(), other);
}

TEST_F(PlayControllerTest, ElapsedTimeAppearsAfterTheFirstMinute) {
  Open();
  RunUntilMonitoring();
  controller->ToggleAutoPlay();
  desktop.RunFor(30000);
  EXPECT_TRUE(host.lines[ElapsedLine].empty());
  desktop.RunFor(35000);
  EXPECT_EQ(host.lines[ElapsedLine].substr(0, 6), "00:01:");
}

// ---- Why the game is not found ---------------------------------------------------------

constexpr Rect GameWindowRect{100, 50, 1000, 700};

// The page as a browser zoomed to `percent` shows it in the window, each page pixel
// copied to the nearest screen pixels. (Zoomed in that way the stripe still holds the
// template, and the locator finds it; zoomed out it cannot.)
PlatformBitmap ZoomedPage(int percent, Size size = {GameWindowRect.Width(), GameWindowRect.Height()},
                          Point game = {300, 150}) {
  const int width = size.width, height = size.height;
  PlatformBitmap page = test::BrowserPage(width * 100 / percent, height * 100 / percent);
  test::DrawGame(page, game, {});
  PlatformBitmap shown = PlatformBitmap::Create(width, height, 24);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      shown.SetPixel(x, y, page.GetPixel(std::min(x * 100 / percent, page.Width() - 1),
                                         std::min(y * 100 / percent, page.Height() - 1)));
  return shown;
}

TEST_F(PlayControllerTest, AZoomedPageIsNamedAfterFourSearchesAndAskedAgainOnlyEveryFourSeconds) {
  Open(std::nullopt);
  const WindowHandle browser =
      desktop.AddWindow({.className = "Chrome_WidgetWin_1", .title = "Slots - Browser", .rect = GameWindowRect});
  desktop.Pixels(browser) = ZoomedPage(80);
  desktop.SetForeground(browser);

  desktop.RunFor(1900);
  EXPECT_EQ(host.lines[StateLine], "searching for game area");
  EXPECT_EQ(controller->Reasons().Probes(), 0) << "nothing is probed while the search may still succeed";
  desktop.RunFor(200);
  EXPECT_EQ(host.lines[StateLine], "Page zoom 80 % - press Ctrl+0 in the browser");
  EXPECT_EQ(controller->Reasons().Probes(), 1);
  // The probe read the whole window into a bitmap of its own; the searches' snapshot
  // keeps the size of the parts they read.
  const std::size_t wholeBytes = std::size_t(GameWindowRect.Width() + 1) * (GameWindowRect.Height() + 1) * 3;
  EXPECT_GE(controller->Game().WholeWindowBytesHeld(), wholeBytes);
  EXPECT_LT(controller->Game().Screen().SnapshotBitmap.HeldBytes(), wholeBytes / 2);
  desktop.RunFor(3800);
  EXPECT_EQ(controller->Reasons().Probes(), 1) << "the reason stands until it is asked again";
  EXPECT_EQ(host.lines[StateLine], "Page zoom 80 % - press Ctrl+0 in the browser");
  desktop.RunFor(400);
  EXPECT_EQ(controller->Reasons().Probes(), 2);
  desktop.RunFor(20000);
  EXPECT_EQ(controller->Reasons().Probes(), 7);

  // Nothing reaches the browser for the probe: the one chord is the locator's zoom
  // reset for a new window.
  EXPECT_EQ(CountEvents(SimEventKind::Key), 2u);
  EXPECT_EQ(CountEvents(SimEventKind::Button), 0u);
  EXPECT_EQ(CountEvents(SimEventKind::Move), 0u);

  // Zoomed back to 100 %: the normal texts return, and a game lost again is searched
  // for afresh, not explained by the old reason.
  PlatformBitmap page = test::BrowserPage(GameWindowRect.Width(), GameWindowRect.Height());
  test::DrawGame(page, {300, 150}, {});
  desktop.Pixels(browser) = std::move(page);
  RunUntilMonitoring();
  EXPECT_EQ(controller->Game().WholeWindowBytesHeld(), 0u) << "the probe's read is given back once found";
  desktop.Pixels(browser) = ZoomedPage(67);
  desktop.RunFor(1000);
  EXPECT_EQ(host.lines[StateLine], "Searching for game area");
  desktop.RunFor(2000);
  EXPECT_EQ(host.lines[StateLine], "Page zoom 67 % - press Ctrl+0 in the browser");
}

TEST_F(PlayControllerTest, AGameLostDuringAutoPlayIsExplainedAndClickedNoMore) {
  Open(std::nullopt);
  const WindowHandle browser =
      desktop.AddWindow({.className = "Chrome_WidgetWin_1", .title = "Slots - Browser", .rect = GameWindowRect});
  const auto gamePage = [] {
    PlatformBitmap page = test::BrowserPage(GameWindowRect.Width(), GameWindowRect.Height());
    test::DrawGame(page, {300, 150}, {});
    return page;
  };
  desktop.Pixels(browser) = gamePage();
  desktop.SetForeground(browser);
  RunUntilMonitoring();
  controller->ToggleAutoPlay();
  desktop.RunFor(3000);
  ASSERT_TRUE(host.lines[StateLine] == "Playing..." || host.lines[StateLine] == "Waiting...") << host.lines[StateLine];

  desktop.Pixels(browser) = ZoomedPage(80);
  desktop.RunFor(2000);
  EXPECT_EQ(host.lines[StateLine], "Waiting...") << "a turn or two may not find the game for other reasons";
  const std::size_t clicks = CountEvents(SimEventKind::Button);
  desktop.RunFor(4000);
  EXPECT_EQ(host.lines[StateLine], "Page zoom 80 % - press Ctrl+0 in the browser");
  EXPECT_TRUE(controller->Running()) << "the turns wait for the game";
  desktop.RunFor(10000);
  EXPECT_EQ(CountEvents(SimEventKind::Button), clicks) << "clicked a page it could not read";
  EXPECT_LE(controller->Reasons().Probes(), 4) << "asked at most every four seconds";

  desktop.Pixels(browser) = gamePage();
  desktop.RunFor(2000);
  EXPECT_TRUE(host.lines[StateLine] == "Playing..." || host.lines[StateLine] == "Waiting...") << host.lines[StateLine];
}

// Zoomed in, the game is read at its scale, and the state line says so; at 100 %
// again it is read as ever. Zoomed out below the smallest scale read, it is named.
TEST_F(PlayControllerTest, AnEnlargedPageIsMonitoredAtItsScaleAndAReducedOneNamed) {
  Open(std::nullopt);
  const WindowHandle browser =
      desktop.AddWindow({.className = "Chrome_WidgetWin_1", .title = "Slots - Browser", .rect = GameWindowRect});
  desktop.SetForeground(browser);
  for (const int percent : {125, 110, 150}) {
    SCOPED_TRACE(percent);
    desktop.Pixels(browser) = ZoomedPage(percent);
    const std::string line = "Monitoring at " + std::to_string(percent) + " %";
    ASSERT_TRUE(desktop.RunUntil([&] { return host.lines[StateLine] == line; }, 15000)) << host.lines[StateLine];
    EXPECT_EQ(controller->Game().Grid().percent, percent);
    EXPECT_EQ(controller->Game().GetGameState(), "XXX5..X") << "the game waiting for a spin, read at its scale";
  }
  desktop.Pixels(browser) = ZoomedPage(90);
  EXPECT_TRUE(desktop.RunUntil(
      [&] { return host.lines[StateLine] == "Page zoom 90 % - press Ctrl+0 in the browser"; }, 15000))
      << host.lines[StateLine];
  EXPECT_FALSE(controller->Game().IsLocated());

  PlatformBitmap page = test::BrowserPage(GameWindowRect.Width(), GameWindowRect.Height());
  test::DrawGame(page, {300, 150}, {});
  desktop.Pixels(browser) = std::move(page);
  RunUntilMonitoring();
  EXPECT_TRUE(controller->Game().Grid().Unscaled());
}

struct ShownAt {
  int percent;
  bool smooth;
};

void PrintTo(const ShownAt& s, std::ostream* out) { *out << s.percent << (s.smooth ? " % smoothed" : " %"); }

class ScaledPlayTest : public PlayControllerTest, public ::testing::WithParamInterface<ShownAt> {};

// Three minutes of AutoPlay on a game shown at a display's or a zoom's scale,
// copied by nearest pixels or smoothed: every click on a button of the game, the
// counters the game's own.
TEST_P(ScaledPlayTest, AutoPlayCountsWhatTheGameCounts) {
  const ShownAt shown = GetParam();
  // Smoothed, the start screen shows only the small patch as an anchor, whose scale is
  // not always measured; the game starts waiting for a spin there.
  Open(ScriptedGameOptions{.windowRect = {100, 50, 1500, 1020}, .origin = {330 + shown.percent % 7, 160},
                           .percent = shown.percent, .smooth = shown.smooth, .seed = std::uint32_t(shown.percent),
                           .startScreen = !shown.smooth});
  const std::string line = "Monitoring at " + std::to_string(shown.percent) + " %";
  ASSERT_TRUE(desktop.RunUntil([&] { return host.lines[StateLine] == line; }, 20000)) << host.lines[StateLine];
  controller->ToggleAutoPlay();
  desktop.RunFor(3 * 60 * 1000);
  controller->ToggleAutoPlay();
  desktop.RunFor(10000);
  EXPECT_GE(game->Spins().size(), 20u);
  EXPECT_EQ(game->StrayClicks(), 0) << "of " << game->Clicks() << " clicks";
  EXPECT_EQ((Counters{controller->Spins(), controller->Tokens(), controller->Best()}), Referee(game->Spins()));
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledPlayTest,
                         ::testing::Values(ShownAt{110, false}, ShownAt{125, false}, ShownAt{150, false},
                                           ShownAt{165, false}, ShownAt{200, false}, ShownAt{150, true},
                                           ShownAt{200, true}));

struct Zooms {
  int from;  // the page's scale when play starts, and every other zoom
  int to;    // and the other one
};

void PrintTo(const Zooms& z, std::ostream* out) { *out << z.from << " <-> " << z.to << " %"; }

class ZoomedBetweenMovesTest : public PlayControllerTest, public ::testing::WithParamInterface<Zooms> {};

// The user zooms the page in and out again and again while the game is played, and at
// last back to 100 %: moves a pace apart from one read must not land on the page at its
// new size, and play goes on at each size, the game found again at once wherever the
// search had got to. (A win shown only while the game was being found again is not
// seen, as with any fault that hides the game for a moment.)
TEST_P(ZoomedBetweenMovesTest, ClicksWaitForTheNextRead) {
  const Zooms zooms = GetParam();
  Open(ScriptedGameOptions{.windowRect = {100, 50, 1500, 1020}, .origin = {600, 160}, .percent = zooms.from, .seed = 7});
  const std::string line = zooms.from == 100 ? std::string(MonitoringGameText) : MonitoringText(zooms.from);
  ASSERT_TRUE(desktop.RunUntil([&] { return host.lines[StateLine] == line; }, 20000)) << host.lines[StateLine];
  controller->ToggleAutoPlay();
  // At times of the desktop's own, so that a zoom may come between two moves.
  std::uint32_t at = 0;
  for (int flip = 0; flip < 40; ++flip) {
    at += 3000 + std::uint32_t(flip * 7919 % 2600);
    desktop.After(at, [this, flip, zooms] { game->Zoom(flip == 39 ? 100 : flip % 2 == 0 ? zooms.to : zooms.from); });
  }
  desktop.RunFor(at + 20000);
  controller->ToggleAutoPlay();
  desktop.RunFor(10000);
  EXPECT_EQ(game->StrayClicks(), 0) << "of " << game->Clicks() << " clicks";
  EXPECT_GE(game->Spins().size(), 20u) << "play did not go on";
  EXPECT_GE(controller->Spins(), 10);
  // The game found again at its new size is no display's colour profile.
  EXPECT_EQ(std::count(host.stateLines.begin(), host.stateLines.end(), ColourShiftText), 0);
}

INSTANTIATE_TEST_SUITE_P(Pages, ZoomedBetweenMovesTest, ::testing::Values(Zooms{125, 150}, Zooms{100, 125}));

// What a colour-managed wide-gamut display shows of a page: its sRGB colours
// re-encoded for Display P3, as the browser converts them for the monitor's profile and
// a capture of the screen reads them.
PlatformBitmap AsDisplayP3(const PlatformBitmap& page) {
  auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  auto encoded = [](double v) {
    v = std::clamp(v, 0.0, 1.0);
    return std::uint8_t(std::lround(255 * (v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055)));
  };
  PlatformBitmap shown = PlatformBitmap::Create(page.Width(), page.Height(), 24);
  for (int y = 0; y < page.Height(); ++y)
    for (int x = 0; x < page.Width(); ++x) {
      const Colour c = page.GetPixel(x, y);
      const double r = linear(RedOf(c) / 255.0), g = linear(GreenOf(c) / 255.0), b = linear(BlueOf(c) / 255.0);
      shown.SetPixel(x, y, Rgb(encoded(0.8225 * r + 0.1774 * g), encoded(0.0332 * r + 0.9669 * g),
                               encoded(0.0171 * r + 0.0724 * g + 0.9108 * b)));
    }
  return shown;
}

// The browser converts the page for the monitor: the stripe's colours move past the
// search's tolerance, so the game is not found, and the user is told why.
TEST_F(PlayControllerTest, AColourManagedDisplayIsNamed) {
  Open(std::nullopt);
  const WindowHandle browser =
      desktop.AddWindow({.className = "Chrome_WidgetWin_1", .title = "Slots - Browser", .rect = GameWindowRect});
  desktop.SetForeground(browser);
  const test::GameLook looks[] = {{}, {.stripe = 996, .betOne = false, .play = true, .betLevel = 3}};
  for (const auto& look : looks) {
    PlatformBitmap page = test::BrowserPage(GameWindowRect.Width(), GameWindowRect.Height());
    test::DrawGame(page, {300, 150}, look);
    desktop.Pixels(browser) = AsDisplayP3(page);
    desktop.RunFor(2500);
    EXPECT_EQ(host.lines[StateLine], ColourShiftText);
    desktop.Pixels(browser) = std::move(page);
    RunUntilMonitoring();
  }
  // A page without the game, shown by the same display, is only searched.
  desktop.Pixels(browser) = AsDisplayP3(test::BrowserPage(GameWindowRect.Width(), GameWindowRect.Height()));
  desktop.RunFor(6000);
  EXPECT_EQ(host.lines[StateLine], "Searching for game area");
  EXPECT_EQ(CountEvents(SimEventKind::Button), 0u);
}

// The game in its own colours, whatever it shows while it is played, is no colour
// profile's: its stripes run from one colour to another down their height, and one
// seen a few rows off its place must not pass for one in shifted colours.
TEST_F(PlayControllerTest, AGameInItsOwnColoursIsNoColourProfile) {
  Open(ScriptedGameOptions{.windowRect = {100, 50, 1500, 1020}, .origin = {600, 160}, .seed = 7});
  RunUntilMonitoring();
  controller->ToggleAutoPlay();
  const ColourShiftProbe probe([this](int n) { return desktop.LoadTemplateBitmap(n); });
  int shifted = 0;
  for (int i = 0; i < 100; ++i) {
    desktop.RunFor(300);
    PlatformBitmap shown;
    ASSERT_TRUE(desktop.CaptureScreen(100, 50, 1400, 970, shown));
    shifted += probe.Shifted(shown);
  }
  EXPECT_GE(game->Spins().size(), 3u);
  EXPECT_EQ(shifted, 0) << "of 100 pictures taken for shifted colours";
}

TEST_F(PlayControllerTest, AMinimisedOrCoveredGameWindowIsNamed) {
  Open();
  RunUntilMonitoring();
  desktop.SetMinimised(game->Window(), true);
  desktop.RunFor(1500);
  EXPECT_EQ(host.lines[StateLine], "Game Not Found");
  desktop.RunFor(1500);
  EXPECT_EQ(host.lines[StateLine], "Game window minimised");
  desktop.SetMinimised(game->Window(), false);
  RunUntilMonitoring();

  // A window over most of the game's: the search keeps looking at the game window
  // and sees the other one.
  const WindowHandle cover = desktop.AddWindow({.title = "Mail", .rect = {50, 0, 900, 800}});
  desktop.RunFor(3000);
  EXPECT_EQ(host.lines[StateLine], "Game window covered by another window");
  desktop.Close(cover);
  RunUntilMonitoring();

  // Over less than half of it, but over the game's left side where the start screen's
  // anchor is: the reason all the same.
  const WindowHandle over = desktop.AddWindow({.title = "Mail", .rect = {50, 0, 500, 800}});
  desktop.RunFor(3000);
  EXPECT_EQ(host.lines[StateLine], "Game window covered by another window");
  desktop.Close(over);
  RunUntilMonitoring();

  // Beside the game: nothing is lost.
  const WindowHandle beside = desktop.AddWindow({.title = "Mail", .rect = {50, 0, 300, 800}});
  desktop.RunFor(3000);
  EXPECT_EQ(host.lines[StateLine], "Monitoring game...");
  desktop.Close(beside);
}

// Windows over the browser, some showing the game at half its size: the options
// dialog with the assistant's window and its picture of the game's controls, or
// another program's. Only the browser's own pixels tell the page's zoom, and a window
// over the game's anchor hides the game, however little of the browser it covers.
TEST_F(PlayControllerTest, AWindowOverTheGameIsNamedAsCoveringItNeverAsAZoom) {
  struct Over {
    Rect rect;
    bool showsTheGameAtHalf;
  };
  struct Case {
    const char* what;
    std::vector<Over> windows;
    bool gameStaysOnThePage;
    const char* line;
  };
  // The game's origin is at (400, 200) on the screen; its anchor's button spans
  // (318, 134) to (616, 286).
  const Case cases[] = {
      {"the options dialog over the anchor, the assistant's window over the browser",
       {{{120, 480, 360, 700}, true}, {{350, 150, 650, 350}, false}}, true, "Game window covered by another window"},
      {"another program's window over the anchor", {{{300, 100, 700, 400}, true}}, true,
       "Game window covered by another window"},
      {"the game gone from the page, the assistant's window over the browser", {{{120, 480, 360, 700}, true}}, false,
       "Searching for game area"},
  };
  Open(std::nullopt);
  const WindowHandle browser =
      desktop.AddWindow({.className = "Chrome_WidgetWin_1", .title = "Slots - Browser", .rect = GameWindowRect});
  desktop.SetForeground(browser);
  const PlatformBitmap gamePage = ZoomedPage(100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    desktop.Pixels(browser) = gamePage.Clone();
    RunUntilMonitoring();
    std::vector<WindowHandle> opened;
    for (const Over& o : c.windows) {
      const Size size{o.rect.Width(), o.rect.Height()};
      opened.push_back(desktop.AddWindow({.title = "Over", .rect = o.rect}));
      PlatformBitmap pixels = test::BrowserPage(size.width, size.height);
      if (o.showsTheGameAtHalf) pixels = ZoomedPage(50, size, {200, 150});
      desktop.Pixels(opened.back()) = std::move(pixels);
    }
    if (!c.gameStaysOnThePage) desktop.Pixels(browser) = test::BrowserPage(GameWindowRect.Width(), GameWindowRect.Height());
    std::set<std::string> shown;
    for (int i = 0; i < 60; ++i) {
      desktop.RunFor(100);
      shown.insert(host.lines[StateLine]);
    }
    for (const std::string& line : shown) EXPECT_EQ(line.find("zoom"), std::string::npos) << line;
    EXPECT_EQ(host.lines[StateLine], c.line);
    for (WindowHandle w : opened) desktop.Close(w);
  }
  desktop.Pixels(browser) = gamePage.Clone();
  RunUntilMonitoring();
}

TEST_F(PlayControllerTest, ABrowserMinimisedBeforeTheGameWasEverFoundIsNamed) {
  Open(std::nullopt);
  desktop.AddWindow({.className = "MozillaWindowClass", .title = "Slots", .rect = GameWindowRect, .minimised = true});
  desktop.RunFor(1500);
  EXPECT_EQ(host.lines[StateLine], "Game Not Found");
  desktop.RunFor(500);
  EXPECT_EQ(host.lines[StateLine], "Game window minimised");
}

TEST(FormatElapsed, KeepsCountingHoursPastADay) {
  using std::chrono::seconds;
  EXPECT_EQ(FormatElapsed(seconds(0)), "00:00:00");
  EXPECT_EQ(FormatElapsed(seconds(59 * 60 + 7)), "00:59:07");
  EXPECT_EQ(FormatElapsed(seconds(25 * 3600 + 5)), "25:00:05");
  EXPECT_EQ(FormatElapsed(seconds(100 * 3600)), "100:00:00");
}

TEST(PlayTimeLimit, ByIndex) {
  const std::uint32_t hour = 3600000;
  EXPECT_EQ(PlayTimeLimit(0), hour);
  EXPECT_EQ(PlayTimeLimit(3), 8 * hour);
  EXPECT_EQ(PlayTimeLimit(5), 24 * hour);
  EXPECT_EQ(PlayTimeLimit(6), 0u);
  EXPECT_EQ(PlayTimeLimit(-1), 0u);
}

TEST_F(PlayControllerTest, CountersFollowTheNetRulesAndTheLeftThird) {
  // Driven read by read over a fixed screen, with the amounts set directly.
  Open(ScriptedGameOptions{.windowRect = {100, 50, 1000, 700}, .origin = {450, 300}, .startScreen = false});
  StateReadingState& reading = controller->Game().Reading();
  const std::string spinning = "...1..X", ready = "XXX1..X";  // the screen shows bet level 1
  // The first spin completed after the start is not counted; its 40 is carried.
  controller->UpdateCounters(spinning);
  reading.winTotal = 40;
  controller->UpdateCounters(ready);
  EXPECT_EQ(controller->Spins(), 0);
  EXPECT_EQ(reading.winTotal, 40);
  RunUntilMonitoring();
  struct Step { int winTotal, textValue; int spins, tokens, best; };
  const Step steps[] = {
      {2, 0, 1, 41, 42},           // 40 + 2 - 1
      {0, -5, 2, 41, 42},          // net -6 adds nothing
      {100002, 0, 3, 41, 100002},  // net 100001 adds nothing, but best takes the win
      {0, 0, 4, 40, 100002},       // a lost spin costs the bet
  };
  for (const Step& s : steps) {
    controller->UpdateCounters(spinning);
    reading.winTotal += s.winTotal;
    reading.textValue += s.textValue;
    controller->UpdateCounters(ready);
    controller->UpdateCounters(ready);  // counted once
    EXPECT_EQ((Counters{controller->Spins(), controller->Tokens(), controller->Best()}),
              (Counters{s.spins, s.tokens, s.best}));
  }
  EXPECT_EQ(host.lines[TokensLine], "Tokens: 40");
}

TEST_F(PlayControllerTest, SpinsInTheLeftThirdChangeTokensButNotSpins) {
  Open(ScriptedGameOptions{.windowRect = {100, 50, 1000, 700}, .origin = {200, 300}, .startScreen = false});
  RunUntilMonitoring();
  ASSERT_TRUE(controller->Game().Locator().anchorInLeftThird);
  controller->ToggleAutoPlay();
  desktop.RunFor(60000);
  ASSERT_GE(game->Spins().size(), 4u);
  EXPECT_EQ(controller->Spins(), 0);
  EXPECT_NE(controller->Tokens(), 0);
}

// A long AutoPlay run against the scripted game: the counters equal its own truth.
TEST_F(PlayControllerTest, CountersMatchTheGameOverHundredsOfSpins) {
  settings.betMax = false;
  settings.betValue = 6;
  Open(ScriptedGameOptions{.windowRect = {100, 50, 1000, 700}, .origin = {450, 300}, .seed = 2024});
  RunUntilMonitoring();
  controller->ToggleAutoPlay();
  desktop.RunUntil([&] { return game->Spins().size() >= 300; }, 4 * 3600 * 1000);
  // Let the last spin finish and be counted.
  desktop.RunUntil([&] { return !game->Spinning(); }, 20000);
  desktop.RunFor(4000);
  controller->ToggleAutoPlay();
  const auto& spins = game->Spins();
  ASSERT_GE(spins.size(), 300u);
  const Counters expected = Referee(spins);
  const Counters shown{controller->Spins(), controller->Tokens(), controller->Best()};
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(game->StrayClicks(), 0);
  std::set<int> bets;
  for (const auto& s : spins) bets.insert(s.bet);
  EXPECT_EQ(bets.size(), 5u) << "the random bet reached every level";
  RecordProperty("spins", std::to_string(spins.size()));
  std::printf("[ run      ] %zu game spins; controller %d spins, %d tokens, best %d; truth %d, %d, %d\n",
              spins.size(), shown.spins, shown.tokens, shown.best, expected.spins, expected.tokens, expected.best);
}

}  // namespace
}  // namespace zelbo
