#pragma once
// Settings records for the tests of the options dialog and its rules.

#include <tuple>

#include "play/Settings.h"

namespace zelbo::test {

// The ten options as one comparable value.
inline auto Fields(const Settings& s) {
  return std::tuple(s.playSpeed, s.alwaysHint, s.minimizeToTray, s.alwaysOnTop, s.alwaysPlayAgain, s.playTime,
                    s.betValue, s.betMax, s.playSoundOnStart, s.soundFile);
}

// Options that differ from the defaults in every field.
inline Settings Unusual() {
  return {.playSpeed = 9,
          .alwaysHint = false,
          .minimizeToTray = true,
          .alwaysOnTop = false,
          .alwaysPlayAgain = true,
          .playTime = 2,
          .betValue = 5,
          .betMax = false,
          .playSoundOnStart = true,
          .soundFile = "/sounds/ring.wav"};
}

}  // namespace zelbo::test
