#pragma once
// The move planner: a fixed rule table from a game state to the buttons to press.

#include <cstdint>
#include <string>
#include <vector>

#include "play/Random.h"
#include "play/Settings.h"

namespace zelbo {

// The game's buttons. The same number is the element's position in the state string
// and its index in the click table; 3 is the bet level, not a button.
enum MoveCode : std::int32_t {
  Spin = 0,
  BetOne = 1,
  BetMax = 2,
  Play = 4,
  Button5 = 5,
  AnchorButton = 6,
};

using MoveList = std::vector<MoveCode>;

class Engine {
 public:
  virtual ~Engine() = default;
  // The presses for a state: at most eight, possibly none.
  [[nodiscard]] MoveList PlanMoves(const std::string& state, const Settings& settings, Random& random) const;
};

}  // namespace zelbo
