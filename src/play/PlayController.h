#pragma once
// The play controller: the timers and commands of the main window that watch the
// game, count spins, tokens and best win, show and play hints, and run AutoPlay with
// its play-time limit, stepping aside for the user and keeping the game in front.
// The main window owns one and forwards its timer events and button commands.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/Platform.h"
#include "play/Engine.h"
#include "play/GameScreen.h"
#include "play/Input.h"
#include "play/PlayState.h"
#include "play/Random.h"
#include "play/ColourShift.h"
#include "play/ReasonProbe.h"
#include "play/Settings.h"
#include "screen/DebugLog.h"

namespace zelbo {

// Window timers of the main window.
enum PlayTimer : int {
  TrayTimer = 103,        // hide to the tray after a minimise
  SearchTimer = 104,      // search for and monitor the game
  TurnTimer = 105,        // one AutoPlay turn and the user-activity guard
  PlayLimitTimer = 106,   // the play-time limit
  ElapsedTimer = 107,     // the elapsed AutoPlay time
  ShowElapsedTimer = 108, // the elapsed time may be shown
  ForegroundTimer = 109,  // keeps the game window in front
};

// Status lines of the main window.
enum StatusLine : int { StateLine = 0, ElapsedLine = 1, SpinsLine = 2, BestLine = 3, TokensLine = 4 };
// The state line while the located game is followed.
inline constexpr char MonitoringGameText[] = "Monitoring game...";
// The same for a game read at another scale than 100 %: "Monitoring at 150 %" (as
// short as the window's state line is wide).
[[nodiscard]] std::string MonitoringText(int percent);

// Sets and kills the main window's timers; the event loop later calls OnTimer.
class TimerHost {
 public:
  virtual ~TimerHost() = default;
  virtual void SetTimer(int id, std::uint32_t milliseconds) = 0;
  virtual void KillTimer(int id) = 0;
};

// What the controller shows: the main window's status lines and buttons, the panel.
class StatusSink {
 public:
  virtual ~StatusSink() = default;
  virtual void SetStatusText(int line, const std::string& text) = 0;
  // Running: AutoPlay shows its stop pictures and the hint buttons are disabled.
  virtual void SetAutoPlayLook(bool running) = 0;
  virtual void SetStateCode(const std::string& state) = 0;
  virtual void ShowHint(const MoveList& moves) = 0;
  // Whether the AutoPlay button is under a screen point.
  [[nodiscard]] virtual bool IsAutoPlayButtonAt(Point screen) const = 0;
  // Hides the main window and shows the tray icon.
  virtual void HideToTray() = 0;
};

// "%H:%M:%S" of a duration; the hours keep counting past 24.
[[nodiscard]] std::string FormatElapsed(std::chrono::seconds elapsed);

// The play-time limit for a `playTime` index, in milliseconds; 0 for none.
[[nodiscard]] std::uint32_t PlayTimeLimit(int playTime);

class PlayController {
 public:
  PlayController(Platform& platform, MessagePump& pump, TimerHost& timers, StatusSink& status, Settings& settings,
                 Random& random, DebugLog& log, const std::filesystem::path& programFolder);
  virtual ~PlayController() = default;
  PlayController(const PlayController&) = delete;
  PlayController& operator=(const PlayController&) = delete;

  // What the main window does when it opens: the counter lines and the first timers.
  void Start();

  void ToggleAutoPlay();
  void OnShowHint();
  void OnPlayHint();
  void OnTimer(int id);

  void PlayOneTurn();
  void MonitorGame();
  void UpdateCounters(const std::string& state);
  void ArmPlayTimeLimit();

  [[nodiscard]] const PlayState& Play() const { return play_; }
  [[nodiscard]] bool Running() const { return play_.running; }
  [[nodiscard]] int Spins() const { return spins; }
  [[nodiscard]] int Tokens() const { return tokens; }
  [[nodiscard]] int Best() const { return best; }
  [[nodiscard]] GameScreen& Game() { return gameScreen; }
  [[nodiscard]] SyntheticInput& Input() { return input_; }
  // What tells why the game is not found, asked only while the search keeps failing.
  [[nodiscard]] const ReasonProbe& Reasons() const { return reasons_; }

 private:
  void SetLine(int line, const std::string& text) { status_.SetStatusText(line, text); }
  void WriteCounters();
  void GuardUserActivity();
  void KeepGameInFront();
  // Zoomed in, a page can still show the anchor stripe and the colours the anchor
  // tests count, so the game is found where it is not shown at the size it is read at:
  // its buttons would be read and clicked at the wrong places. A game found at a new
  // place is measured once. Shown at a scale it can be played at, the game is read at
  // that scale from then on and located again; false (and the game no longer located,
  // the reason set) when it is shown at a scale it cannot be read at.
  bool FoundAtItsSize();
  // Reads the game at the scale the reason probe last found it at; true when the
  // locator took it.
  bool FollowScale();
  // The game was found: a later loss is explained afresh.
  void NoteGameFound();
  // The game was not found by a search (or a turn, `playing`): after a few, the
  // reason the probe finds replaces the usual text.
  void ShowGameLost(bool playing);

  Platform& platform_;
  TimerHost& timers_;
  StatusSink& status_;
  Settings& settings_;
  Random& random_;
  SyntheticInput input_;

  Engine engine;
  GameScreen gameScreen;

  // Flags of the main window.
  bool elapsedShown = false;
  bool lastPlayDone = true;
  bool idle = true;
  std::chrono::system_clock::time_point autoPlayStart{};

  // Play state and counters, for the whole run.
  PlayState play_;
  int spins = 0;
  int tokens = 0;
  int best = 0;
  bool spinSeen = true;
  bool skipNextCount = true;
  Point savedCursor{};
  std::uint32_t stillSince = 0;
  bool stillSinceSet = false;
  bool graceArmed = false;

  // Why the game is not found: looked for after a few failed searches, then again
  // every few seconds while they keep failing.
  ReasonProbe reasons_;
  ColourShiftProbe colourShift_;
  bool coloursShifted_ = false;
  bool colourSought_ = false;
  std::uint32_t colourSoughtAt_ = 0;
  WindowHandle lastGameWindow_ = NoWindow;
  Rect lastGameArea_{};
  int failedSearches_ = 0;
  bool reasonSought_ = false;
  std::uint32_t reasonSoughtAt_ = 0;
  NotFoundReason reason_;
  WindowHandle measuredWindow_ = NoWindow;
  Point measuredOrigin_{};
  int measuredPercent_ = 100;
};

}  // namespace zelbo
