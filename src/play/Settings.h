#pragma once
// The user's ten options, as the rest of the program reads them. The program owns one;
// play/SettingsStore.h fills it from the settings file.

#include <string>

namespace zelbo {

struct Settings {
  int playSpeed = 4;           // 1 (fast) to 10 (slow); play delays are multiplied by it
  bool alwaysHint = true;      // monitoring also plans and shows the hint
  bool minimizeToTray = false;
  bool alwaysOnTop = true;
  bool alwaysPlayAgain = true; // AutoPlay goes on after each game
  int playTime = 6;            // play-time limit: 0..5 for 1, 2, 4, 8, 16, 24 hours; 6 never stops
  int betValue = 0;            // 0 keeps the game's bet, 1..5 that level, 6 a random level
  bool betMax = true;          // bet the maximum instead of betValue
  bool playSoundOnStart = false;
  std::string soundFile = "Tarnwick.wav";
};

}  // namespace zelbo
