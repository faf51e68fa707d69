/*
 * Drives SyntheticInput against a simulated desktop and checks what it did from the recorded
 * events. The fixture passes one SimDesktop for both of the input's desktop arguments, so clicks,
 * window positions, the cursor and the clock share one state that the tests read back. Event times
 * are simulated milliseconds, which lets delays be compared exactly. Tests pick events by index,
 * so those that click repeatedly clear the record between clicks. PointDistance is checked on its
 * own, without the fixture.
 */
#include "play/Input.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/sim/SimDesktop.h"
#include "tests/support/TempFolder.h"

namespace zelbo {
namespace {

class InputTest : public ::testing::Test {
 protected:
  InputTest() {
    game = desktop.AddWindow({.className = "Chrome_WidgetWin_1", .title = "Game", .rect = {200, 100, 1000, 700}});
    // Outside the game's rectangle, so a pointer put back after a click can be told from one left
    // in the game.
    desktop.PlaceCursor({5, 5});
  }

  // Drops the Frame events, which would otherwise shift the indices the tests use.
  std::vector<SimEvent> Inputs() const {
    std::vector<SimEvent> out;
    for (const SimEvent& e : desktop.Events())
      if (e.kind != SimEventKind::Frame) out.push_back(e);
    return out;
  }

  SimDesktop desktop;
  Random random{3};
  // Built from desktop and random, so it must stay declared after them: members are initialised in
  // declaration order.
  SyntheticInput input{desktop, desktop, random};
  WindowHandle game = NoWindow;
};

TEST_F(InputTest, WindowPointsAreRelativeToTheOuterCorner) {
  Point p{10, 20};
  ASSERT_TRUE(input.WindowToScreen(game, p));
  EXPECT_EQ(p, (Point{210, 120}));
  EXPECT_FALSE(input.WindowToScreen(0xdead, p));
}

TEST_F(InputTest, ClickMovesPressesReleasesAndPutsThePointerBack) {
  // The first flag asks for the pointer to be put back, which adds the fourth event; the second
  // asks for a double click.
  ASSERT_TRUE(input.ClickAt(game, 50, 60, PrimaryButton, true, false, 0, 0));
  const auto events = Inputs();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].kind, SimEventKind::Move);
  EXPECT_EQ(events[0].position, (Point{250, 160}));
  EXPECT_EQ(events[1].kind, SimEventKind::Button);
  EXPECT_EQ(events[1].button, MouseButton::Left);
  EXPECT_TRUE(events[1].down);
  EXPECT_EQ(events[1].position, (Point{250, 160}));
  EXPECT_FALSE(events[2].down);
  const auto held = events[2].time - events[1].time;
  EXPECT_GE(held, 8u);
  EXPECT_LE(held, 15u);
  EXPECT_EQ(events[3].position, (Point{5, 5}));
  EXPECT_EQ(desktop.CursorPos(), (Point{5, 5}));
  EXPECT_FALSE(desktop.IsButtonDown(MouseButton::Left));
}

TEST_F(InputTest, EveryHoldIsEightToFifteenMilliseconds) {
  std::set<std::uint64_t> holds;
  for (int i = 0; i < 200; ++i) {
    desktop.ClearEvents();
    input.ClickAt(game, 50, 60, PrimaryButton, false, false, 0, 0);
    const auto events = Inputs();
    ASSERT_EQ(events.size(), 3u);
    holds.insert(events[2].time - events[1].time);
  }
  // Comparing whole sets checks the bounds and also that all eight lengths turn up within the 200
  // clicks.
  EXPECT_EQ(holds, (std::set<std::uint64_t>{8, 9, 10, 11, 12, 13, 14, 15}));
}

TEST_F(InputTest, SwappedButtonsPressTheUsersPrimaryButton) {
  struct Case { bool swapped; int button; MouseButton sent; };
  for (Case c : {Case{false, 0, MouseButton::Left}, {false, 1, MouseButton::Right}, {true, 0, MouseButton::Right},
                 {true, 1, MouseButton::Left}, {true, 2, MouseButton::Middle}, {false, 2, MouseButton::Middle}}) {
    desktop.SetButtonsSwapped(c.swapped);
    desktop.ClearEvents();
    ASSERT_TRUE(input.ClickAt(game, 1, 1, c.button, false, false, 0, 0));
    // Index 1 is the press, after the move.
    EXPECT_EQ(Inputs().at(1).button, c.sent) << "swapped " << c.swapped << " button " << c.button;
  }
  desktop.SetButtonsSwapped(true);
  desktop.HoldButton(MouseButton::Left, true);
  EXPECT_FALSE(input.IsPrimaryButtonDown());
  // Left is still held here, so only the right button can make the answer change.
  desktop.HoldButton(MouseButton::Right, true);
  EXPECT_TRUE(input.IsPrimaryButtonDown());
}

TEST_F(InputTest, DoubleClickAndDelays) {
  // The delays are passed in the reverse of the order they happen: 40 before the pointer returns,
  // 25 after the move.
  ASSERT_TRUE(input.ClickAt(game, 0, 0, PrimaryButton, true, true, 40, 25));
  const auto events = Inputs();
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[1].time - events[0].time, 25u) << "delay after the move";
  EXPECT_EQ(events[3].time - events[2].time, 10u) << "pause between the two clicks";
  EXPECT_EQ(events[5].time - events[4].time, 40u) << "delay before the pointer goes back";
}

TEST_F(InputTest, NoClickIntoAWindowThatIsGoneOrCoversThePoint) {
  test::TempFolder folder;
  DebugLog log(folder / "debug.log");
  SyntheticInput logged(desktop, desktop, random, &log);

  // Covers the click's screen point: (50, 60) in the game is (250, 160), inside (240, 140) to
  // (400, 300).
  const WindowHandle cover = desktop.AddWindow({.title = "Always on top", .rect = {240, 140, 400, 300}});
  EXPECT_FALSE(logged.ClickAt(game, 50, 60, PrimaryButton, true, false, 0, 0));
  EXPECT_TRUE(Inputs().empty());
  std::ifstream in(log.Path());
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("click skipped at (250, 160)"), std::string::npos) << text.str();

  // A child window of the game (a page control) is still the game.
  desktop.Close(cover);
  desktop.AddWindow({.title = "page", .rect = {200, 150, 1000, 700}, .parent = game});
  EXPECT_TRUE(logged.ClickAt(game, 50, 60, PrimaryButton, true, false, 0, 0));

  desktop.Close(game);
  // The successful click above left events that would fail the emptiness check.
  desktop.ClearEvents();
  EXPECT_FALSE(input.ClickAt(game, 50, 60, PrimaryButton, true, false, 0, 0));
  EXPECT_TRUE(Inputs().empty());
}

TEST_F(InputTest, WaitPumpingKeepsTimersRunningAndSurvivesTheTickWrap) {
  int fired = 0;
  desktop.SetTimer(1, 100, [&] { ++fired; });
  EXPECT_EQ(input.WaitPumping(0), 0u);
  EXPECT_EQ(desktop.Now(), 0u);

  // The 32-bit tick count wraps to 0 after 151 ms, inside the wait. A deadline computed as start
  // plus 500 would wrap to 349, below the start.
  desktop.SetTickBase(0xFFFFFFFFu - 150);
  const std::uint32_t waited = input.WaitPumping(500);
  EXPECT_EQ(waited, 500u);
  EXPECT_EQ(desktop.Now(), 500u);
  EXPECT_EQ(fired, 4) << "due at 100 to 400 ms; the wait ends at 500 without pumping again";
}

TEST(PointDistance, IsEuclidean) {
  EXPECT_FLOAT_EQ(PointDistance(0, 0, 3, 4), 5.0f);
  EXPECT_FLOAT_EQ(PointDistance(10, 10, 10, 10), 0.0f);
  EXPECT_FLOAT_EQ(PointDistance(0, 0, -15, 0), 15.0f);
  // Neither axis exceeds 15, but the diagonal is about 15.56, so a per-axis comparison would fail
  // here.
  EXPECT_GT(PointDistance(0, 0, 11, 11), 15.0f);
}

}  // namespace
}  // namespace zelbo
