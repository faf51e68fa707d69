#pragma once
// The play controller's state that the move player reads between two clicks.

namespace zelbo {

struct PlayState {
  bool running = false;     // AutoPlay is on, or a Play Hint is being executed
  bool singleMove = false;  // the running play is a Play Hint: only its first move
};

}  // namespace zelbo
