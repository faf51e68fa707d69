/*
 * Checks which moves the engine plans for a given state string and bet settings. The rule table
 * compares whole plans as text, covering the bet presses, the spin and the other buttons. A second
 * test plans thousands of random bets and works out from the number of BetOne presses which level
 * each would reach.
 */
#include "play/Engine.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

namespace zelbo {
namespace {

std::string Name(const MoveList& moves) {
  std::string text;
  for (MoveCode m : moves) {
    static const std::map<MoveCode, const char*> names = {{Spin, "Spin"}, {BetOne, "BetOne"}, {BetMax, "BetMax"},
                                                          {Play, "Play"}, {Button5, "Button5"},
                                                          {AnchorButton, "Anchor"}};
    text += text.empty() ? "" : " ";
    // at() throws for a move that has no name here, so an unexpected code fails the test.
    text += names.at(m);
  }
  return text;
}

TEST(PlanMoves, RuleTable) {
  struct Case { const char* state; bool betMax; int betValue; const char* moves; };
  // BetOne steps up one level and wraps from 5 to 1. From 2 to 4 takes two presses; from 5 to 4
  // takes four, by way of 1, 2 and 3.
  const Case cases[] = {
      {"XXX3...", true, 0, "BetMax"},
      {"XXX5...", true, 0, "Spin"},
      {"XXX5..X", true, 0, "Spin Anchor"},
      {"XXX3..X", true, 0, "BetMax"},
      {"XXX2...", false, 4, "BetOne BetOne Spin"},
      {"XXX5...", false, 4, "BetOne BetOne BetOne BetOne Spin"},
      {"XXX4..X", false, 4, "Spin Anchor"},
      {"XXX0...", false, 3, "BetOne BetOne BetOne Spin"},  // an unread level takes t presses
      {"XXX9...", false, 3, "Spin"},                       // a misread level far above gives none
      {"XXX1...", false, 0, "Spin"},                       // "Current" never touches the bet
      {"XXX5X.X", true, 0, "Play"},
      {"XXX5.XX", true, 0, "Button5"},
      {"...0XX.", true, 0, "Play"},
      {"XX.0..X", true, 0, "Anchor"},
      {"XX.0...", true, 0, ""},
      {"....X.X", true, 0, "Play"},
      {".XX5..X", true, 0, "Anchor"},
  };
  Engine engine;
  Random random;
  for (const Case& c : cases) {
    Settings settings;
    settings.betMax = c.betMax;
    settings.betValue = c.betValue;
    EXPECT_EQ(Name(engine.PlanMoves(c.state, settings, random)), c.moves)
        << c.state << " betMax " << c.betMax << " betValue " << c.betValue;
  }
  EXPECT_TRUE(engine.PlanMoves(std::string(250, '.'), Settings{}, random).empty()) << "the no-game state";
}

// A random target is each of the five levels with equal chance: the bet lands on
// every level about a fifth of the time, never on a sixth.
TEST(PlanMoves, RandomBetIsUniformOverTheFiveLevels) {
  Engine engine;
  Random random(42);
  Settings settings;
  settings.betMax = false;
  // 6 lies past the five real levels and asks for a random target.
  settings.betValue = 6;
  std::array<int, 6> landed{};
  const int plans = 5000;
  for (int i = 0; i < plans; ++i) {
    const int current = 1 + i % 5;
    const MoveList moves = engine.PlanMoves("XXX" + std::to_string(current) + "...", settings, random);
    ASSERT_FALSE(moves.empty());
    ASSERT_EQ(moves.back(), Spin);
    const int presses = int(moves.size()) - 1;
    ASSERT_LT(presses, 5);
    // Follows the presses around the five levels: from level 4, three presses give (3 + 3) % 5 + 1
    // = 2, by way of 5 and 1. Slot 0 stays unused.
    ++landed[std::size_t((current - 1 + presses) % 5 + 1)];
  }
  for (int level = 1; level <= 5; ++level) {
    // 1000 landings are expected per level with a standard deviation of about 28, so a margin of
    // 150 leaves chance little room.
    EXPECT_GT(landed[std::size_t(level)], plans / 5 - 150) << level;
    EXPECT_LT(landed[std::size_t(level)], plans / 5 + 150) << level;
  }
}

}  // namespace
}  // namespace zelbo
