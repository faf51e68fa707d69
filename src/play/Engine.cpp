/*
 * Turns a state string into button presses by the first rule that fits: Play, then Button5, then
 * AnchorButton or nothing unless positions 0 to 2 all hold 'X', and last the bet and spin.
 */
#include "play/Engine.h"

namespace zelbo {
namespace {

bool Is(const std::string& state, std::size_t position) {
  // Positions past the end count as unset, so an empty state yields no moves.
  return position < state.size() && state[position] == 'X';
}

}  // namespace

MoveList Engine::PlanMoves(const std::string& state, const Settings& settings, Random& random) const {
  if (Is(state, 4)) return {Play};
  if (Is(state, 5)) return {Button5};
  if (!(Is(state, 0) && Is(state, 1) && Is(state, 2))) {
    if (Is(state, 6)) return {AnchorButton};
    return {};
  }

  MoveList moves;
  const char level = state.size() > 3 ? state[3] : '0';
  if (settings.betMax) {
    if (level != '5') return {BetMax};  // the spin follows once the screen shows level 5
  } else if (settings.betValue != 0) {
    // "Random" draws each of the five levels with equal chance.
    const int target = settings.betValue == 6 ? int(random.Next() % 5) + 1 : settings.betValue;
    const int current = level - '0';
    if (target != current) {
      // BetOne only steps upward, wrapping from 5 to 1: level 4 to target 2 takes 2 - 4 + 5 = 3
      // presses.
      const int presses = target > current ? target - current : target - current + 5;
      for (int i = 0; i < presses; ++i) moves.push_back(BetOne);
    }
  }
  moves.push_back(Spin);
  if (Is(state, 6)) moves.push_back(AnchorButton);
  return moves;
}

}  // namespace zelbo
