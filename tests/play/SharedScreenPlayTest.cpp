// Play on a desktop that shows only a shared picture of the screen, as Wayland's
// portals give it: the screen is the one window, nothing tells which window lies over a
// point or whether a button is held, and nothing is shown before the user allows it.
// The game and the windows over it live on a simulated desktop underneath, so every
// click can be traced to where it landed.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimSharedScreen.h"
#include "play/GameGeometry.h"
#include "play/PlayController.h"
#include "tests/support/ScriptedGame.h"
#include "tests/support/SimPlayHost.h"
#include "tests/support/TempFolder.h"

namespace zelbo {
namespace {

using test::ScriptedGame;
using test::ScriptedGameOptions;

constexpr Rect GameWindow{100, 50, 1000, 700};
constexpr Point GameOrigin{450, 300};  // in the game window

// Where a move's click lands on the screen.
constexpr Point OnScreen(int move) {
  return {GameWindow.left + GameOrigin.x + game::ClickOffsets[std::size_t(move)].x,
          GameWindow.top + GameOrigin.y + game::ClickOffsets[std::size_t(move)].y};
}

class SharedScreenPlayTest : public ::testing::Test {
 protected:
  void Open(bool startScreen = false) {
    game = std::make_unique<ScriptedGame>(
        desktop, ScriptedGameOptions{.windowRect = GameWindow, .origin = GameOrigin, .startScreen = startScreen});
    controller = std::make_unique<PlayController>(shared, desktop, host, host, settings, random, log, folder);
    host.Attach(*controller);
    controller->Start();
  }
  void Allow() { shared.SetAccess({}); }

  void RunUntilMonitoring() {
    ASSERT_TRUE(desktop.RunUntil([&] { return host.lines[StateLine] == MonitoringGameText; }, 20000))
        << host.lines[StateLine];
  }

  // Presses of any button sent inside a rectangle of the screen since `from`.
  std::size_t PressesIn(const Rect& rect, std::size_t from = 0) const {
    const auto& events = desktop.Events();
    return std::size_t(std::count_if(events.begin() + std::ptrdiff_t(from), events.end(), [&](const SimEvent& e) {
      return e.kind == SimEventKind::Button && e.down && rect.Contains(e.position);
    }));
  }
  std::size_t Presses() const { return PressesIn({0, 0, 1920, 1080}); }

  // A small window's place over the Spin button.
  static Rect OverSpin() {
    const Point spin = OnScreen(Spin);
    return {spin.x - 30, spin.y - 20, spin.x + 60, spin.y + 40};
  }
  // The first time a BetOne press (`down`) or release lands, `then` runs `after` ms later.
  void OnceBetOneLands(bool down, std::uint32_t after, std::function<void()> then) {
    auto done = std::make_shared<bool>(false);
    desktop.AddInputListener([this, down, after, then = std::move(then), done](const SimEvent& e) {
      const Point betOne = OnScreen(BetOne);
      if (*done || e.kind != SimEventKind::Button || e.down != down || std::abs(e.position.x - betOne.x) > 1 ||
          std::abs(e.position.y - betOne.y) > 1)
        return;
      *done = true;
      desktop.After(after, then);
    });
  }
  // Closes the window over the Spin button: play goes on and presses Spin, and nothing
  // off the game's buttons.
  void CloseAndPlayOn(WindowHandle window) {
    desktop.Close(window);
    const std::size_t closed = desktop.Events().size();
    const Point spin = OnScreen(Spin);
    ASSERT_TRUE(desktop.RunUntil([&] { return !game->Spins().empty(); }, 20000)) << "play did not go on";
    EXPECT_GT(PressesIn({spin.x - 1, spin.y - 1, spin.x + 2, spin.y + 2}, closed), 0u);
    EXPECT_EQ(game->StrayClicks(), 0);
  }

  test::TempFolder temp;
  const std::filesystem::path folder = temp.Path();
  SimDesktop desktop;
  SimSharedScreen shared{desktop};
  test::SimPlayHost host{desktop};
  Settings settings;
  Random random{5};
  DebugLog log{folder / "debug.log"};
  std::unique_ptr<ScriptedGame> game;
  std::unique_ptr<PlayController> controller;
};

TEST_F(SharedScreenPlayTest, TheStateLineAsksForTheShareAndNothingIsReadOrClickedBeforeIt) {
  Open();
  desktop.RunFor(5000);
  EXPECT_EQ(host.lines[StateLine], "Allow the screen share in the dialog");
  EXPECT_TRUE(host.states.empty()) << "no game state read before the share";
  controller->ToggleAutoPlay();
  EXPECT_FALSE(controller->Running());

  Allow();
  RunUntilMonitoring();
  EXPECT_EQ(host.states.back().state, "XXX1..X");
  EXPECT_EQ(controller->Game().gameWindow, SharedScreenWindow) << "the shared screen is the game window";
}

TEST_F(SharedScreenPlayTest, ARefusedShareSaysWhatToDoAndStaysRefused) {
  Open();
  shared.SetAccess({DesktopAccess::State::Denied, "Screen share refused - start zelbo again", ""});
  desktop.RunFor(10000);
  EXPECT_EQ(host.lines[StateLine], "Screen share refused - start zelbo again");
  EXPECT_TRUE(host.states.empty());
  EXPECT_EQ(Presses(), 0u);
}

TEST_F(SharedScreenPlayTest, PlaysTheWholeScreenAsItPlaysABrowserWindow) {
  settings.betMax = false;
  settings.betValue = 6;
  Open(true);
  Allow();
  RunUntilMonitoring();
  controller->ToggleAutoPlay();
  ASSERT_TRUE(desktop.RunUntil([&] { return game->Spins().size() >= 40; }, 3600 * 1000));
  // The last spin finished and counted.
  desktop.RunUntil([&] { return !game->Spinning(); }, 20000);
  desktop.RunFor(4000);
  controller->ToggleAutoPlay();

  int tokens = 0, best = 0;
  for (const test::SpinRecord& spin : game->Spins()) {
    const int net = spin.win - spin.bet;
    tokens += net < -5 || net > 100000 ? 0 : net;
    if (spin.win > best) best = spin.win;
  }
  EXPECT_EQ(controller->Spins(), int(game->Spins().size()));
  EXPECT_EQ(controller->Tokens(), tokens);
  EXPECT_EQ(controller->Best(), best);
  EXPECT_EQ(game->StrayClicks(), 0);
  EXPECT_EQ(std::size_t(game->Clicks()), Presses()) << "every press reached the game";
}

TEST_F(SharedScreenPlayTest, AClickIsHeldBackWhereAWindowCameOverTheButtonSinceTheStateWasRead) {
  settings.betMax = false;
  settings.betValue = 3;  // from level 1: BetOne, BetOne, then Spin, with pauses between
  Open();
  Allow();
  RunUntilMonitoring();
  // As the first BetOne of a turn lands, a window opens over the Spin button, the
  // assistant's own say: the state was read without it, the Spin click comes after it.
  const Rect cover = OverSpin();
  WindowHandle window = NoWindow;
  std::size_t opened = 0;
  OnceBetOneLands(true, 20, [&] {
    window = desktop.AddWindow({.title = "Zelbo", .rect = cover});
    opened = desktop.Events().size();
  });
  controller->ToggleAutoPlay();
  ASSERT_TRUE(desktop.RunUntil([&] { return window != NoWindow; }, 20000));
  desktop.RunFor(10000);
  EXPECT_EQ(PressesIn(cover, opened), 0u) << "clicked the window over the game";
  EXPECT_TRUE(controller->Running()) << "play waits";
  EXPECT_EQ(game->Spins().size(), 0u);
  CloseAndPlayOn(window);
}

TEST_F(SharedScreenPlayTest, NoButtonIsPressedUntilThePicturesShowThePointerOnThePoint) {
  // A busy desktop takes input at once and draws a good while later: a window opened
  // over the Spin button as a BetOne lands takes clicks at once, while the shared
  // pictures still show the game there. Nothing may be pressed on the strength of
  // those pictures.
  settings.betMax = false;
  settings.betValue = 3;
  Open();
  Allow();
  RunUntilMonitoring();
  const Rect cover = OverSpin();
  WindowHandle window = NoWindow;
  std::size_t opened = 0;
  OnceBetOneLands(false, 1, [&] {
    shared.HoldPictures(true);
    window = desktop.AddWindow({.title = "Mail", .rect = cover});
    opened = desktop.Events().size();
  });
  controller->ToggleAutoPlay();
  ASSERT_TRUE(desktop.RunUntil([&] { return window != NoWindow; }, 20000));
  desktop.RunFor(6000);
  EXPECT_EQ(PressesIn(cover, opened), 0u) << "clicked the window the pictures did not show yet";
  EXPECT_TRUE(controller->Running());

  // Drawn at last: the window is seen over the button, and play waits for it.
  shared.HoldPictures(false);
  desktop.RunFor(6000);
  EXPECT_EQ(PressesIn(cover, opened), 0u) << "clicked the window over the game";
  EXPECT_EQ(game->Spins().size(), 0u);
  CloseAndPlayOn(window);
}

TEST_F(SharedScreenPlayTest, AWindowOpenedJustAsThePointerComesIsSeenInTheNextPicture) {
  // The pointer is seen on the Spin button; in the same moment a window opens over it,
  // drawn in the desktop's next picture, 60 ms later.
  Open();
  Allow();
  RunUntilMonitoring();
  const Point spin = OnScreen(Spin);
  const Rect cover = OverSpin();
  WindowHandle window = NoWindow;
  std::size_t opened = 0;
  desktop.AddInputListener([&](const SimEvent& e) {
    if (window != NoWindow || e.kind != SimEventKind::Move || e.position != spin) return;
    (void)shared.CursorPos();  // the pictures show the pointer on the point
    shared.HoldPictures(true);
    window = desktop.AddWindow({.title = "Mail", .rect = cover});
    opened = desktop.Events().size();
    desktop.After(60, [&] { shared.HoldPictures(false); });
  });
  controller->ToggleAutoPlay();
  ASSERT_TRUE(desktop.RunUntil([&] { return window != NoWindow; }, 20000));
  desktop.RunFor(5000);
  EXPECT_EQ(PressesIn(cover, opened), 0u) << "clicked the window opened as the pointer came";
  EXPECT_EQ(game->Spins().size(), 0u);
  CloseAndPlayOn(window);
}

TEST_F(SharedScreenPlayTest, AGameCoveredWholeIsNamedAndPlayGoesOnOnceUncovered) {
  Open();
  Allow();
  RunUntilMonitoring();
  controller->ToggleAutoPlay();
  desktop.RunFor(8000);
  const std::size_t spins = game->Spins().size();
  ASSERT_GE(spins, 1u);

  const Rect cover{GameWindow.left + 100, GameWindow.top + 100, GameWindow.right - 50, GameWindow.bottom - 20};
  const WindowHandle window = desktop.AddWindow({.title = "Mail", .rect = cover});
  const std::size_t opened = desktop.Events().size();
  ASSERT_TRUE(desktop.RunUntil([&] { return host.lines[StateLine] == "Game window covered by another window"; },
                               6000))
      << host.lines[StateLine];
  desktop.RunFor(5000);
  EXPECT_EQ(PressesIn(cover, opened), 0u);
  EXPECT_TRUE(controller->Running());

  desktop.Close(window);
  ASSERT_TRUE(desktop.RunUntil([&] { return game->Spins().size() > spins + 1; }, 30000)) << "play did not go on";
  EXPECT_EQ(game->StrayClicks(), 0);
}

TEST_F(SharedScreenPlayTest, PlayStepsAsideWhileTheUserMovesThePointerAndNeverStopsForIt) {
  Open();
  Allow();
  RunUntilMonitoring();
  controller->ToggleAutoPlay();
  desktop.RunFor(5000);
  ASSERT_GT(Presses(), 0u);

  // The user moves the mouse about for 20 s: no search, no click; play is not stopped.
  const std::uint64_t from = desktop.Now();
  for (int i = 0; i < 100; ++i)
    desktop.At(from + std::uint64_t(i) * 200, [this, i] { desktop.PlaceCursor({20 + 9 * i, 900 - 3 * (i % 7)}); });
  // A turn already under way when the user starts may still finish its click.
  desktop.RunFor(1200);
  const std::size_t before = Presses();
  desktop.RunFor(18800);
  EXPECT_EQ(Presses(), before) << "clicked while the user moved the pointer";
  EXPECT_TRUE(controller->Running()) << "moving the pointer only pauses play";

  ASSERT_TRUE(desktop.RunUntil([&] { return Presses() > before; }, 10000)) << "play did not go on";
  EXPECT_EQ(desktop.CursorPos(), (Point{20 + 9 * 99, 900 - 3 * (99 % 7)})) << "the pointer is put back";
}

}  // namespace
}  // namespace zelbo
