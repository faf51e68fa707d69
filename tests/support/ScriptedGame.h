#pragma once
// A slots game on the simulated desktop that reacts to clicks as the real one does:
// a start screen with Play, bets (BetOne wraps 5 to 1, BetMax), spins that take time
// with the bet and spin buttons unavailable, wins shown first as a banner and then as
// an amount in the win strip, a text bonus behind its marker, Button5 now and then.
// It keeps its own truth of every spin.

#include <cstdint>
#include <random>
#include <vector>

#include "platform/sim/SimDesktop.h"
#include "tests/support/GameScene.h"

namespace zelbo::test {

struct SpinRecord {
  int bet = 0;
  int win = 0;  // amount plus bonus
};

struct ScriptedGameOptions {
  Rect windowRect{100, 50, 1300, 900};
  Point origin{700, 400};        // in window coordinates (the page's, when scaled)
  // The page shown at this scale, as on a scaled display or zoomed by the browser:
  // drawn at its own size and copied to the window's pixels, each window pixel
  // showing the page pixel under its middle, or with `smooth` a blend of the four
  // nearest (the browser's bilinear smoothing). A click lands on the page pixel shown
  // under it.
  int percent = 100;
  bool smooth = false;
  std::uint32_t seed = 1;
  bool startScreen = true;       // begins on the screen with the Play button
  // A spin lasts this long: longer than the time between two AutoPlay reads, or the
  // assistant cannot see it.
  std::uint32_t spinMinMs = 2000;
  std::uint32_t spinMaxMs = 3000;
  std::uint32_t bannerMs = 2000; // how long the banner, then the amount, are shown
  std::uint32_t amountMs = 2000;
  int button5Percent = 10;       // chance that Button5 appears after a spin
  int bonusPercent = 15;         // chance that a win comes with a text bonus
};

class ScriptedGame {
 public:
  ScriptedGame(SimDesktop& desktop, ScriptedGameOptions options = {});

  [[nodiscard]] WindowHandle Window() const { return window_; }
  [[nodiscard]] const std::vector<SpinRecord>& Spins() const { return spins_; }
  [[nodiscard]] int BetLevel() const { return bet_; }
  [[nodiscard]] bool Spinning() const { return phase_ != Phase::Waiting && phase_ != Phase::Start; }
  [[nodiscard]] int Clicks() const { return clicks_; }
  // Clicks that hit nothing of the game.
  [[nodiscard]] int StrayClicks() const { return strayClicks_; }
  // The user zooms the page: from now on it is shown at `percent`, the game where it
  // was on the page.
  void Zoom(int percent);

 private:
  enum class Phase { Start, Waiting, Spinning, Banner, Amount };

  void OnInput(const SimEvent& event);
  // The page as the window shows it, at the scale.
  [[nodiscard]] PlatformBitmap Shown(const PlatformBitmap& page) const;
  void Click(Point window);
  void StartSpin();
  void EndSpin();
  void Redraw();

  SimDesktop& desktop_;
  ScriptedGameOptions options_;
  WindowHandle window_;
  PlatformBitmap page_;
  std::mt19937 random_;
  Phase phase_;
  int bet_ = 1;
  int amount_ = 0;
  int bonus_ = 0;
  bool button5_ = false;
  int clicks_ = 0;
  int strayClicks_ = 0;
  std::vector<SpinRecord> spins_;
};

}  // namespace zelbo::test
