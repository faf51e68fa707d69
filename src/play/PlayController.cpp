#include "play/PlayController.h"

#include <cstdio>

#include "screen/Saturating.h"

namespace zelbo {
namespace {

constexpr std::uint32_t SearchPeriod = 500;
constexpr std::uint32_t HintPause = 2000;
constexpr std::uint32_t FirstTurnDelay = 500;
constexpr std::uint32_t TurnPeriodPerSpeed = 301;
constexpr std::uint32_t ElapsedPeriod = 1000;
constexpr std::uint32_t ShowElapsedDelay = 60000;
constexpr std::uint32_t ForegroundPeriod = 500;
constexpr std::uint32_t ForegroundGrace = 3000;
constexpr std::uint32_t PlayHintDelay = 500;
constexpr std::uint32_t StillHoldMs = 3000;
constexpr float StillRadius = 15.0f;
constexpr int CursorLiftOnStart = 25;
constexpr int SearchesBeforeReason = 4;
constexpr std::uint32_t ReasonPeriod = 4000;
// How often the colour-shift check reads the window while the search keeps failing.
constexpr std::uint32_t ColourPeriod = 20000;

bool BetButtonsShown(const std::string& state) { return state.size() > 2 && state[1] == 'X' && state[2] == 'X'; }

}  // namespace

std::string MonitoringText(int percent) {
  if (percent == 100) return MonitoringGameText;
  return "Monitoring at " + std::to_string(percent) + " %";
}

std::string FormatElapsed(std::chrono::seconds elapsed) {
  const long long total = elapsed.count() < 0 ? 0 : elapsed.count();
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
  return text;
}

std::uint32_t PlayTimeLimit(int playTime) {
  switch (playTime) {
    case 0: return 3600000;
    case 1: return 7200000;
    case 2: return 14400000;
    case 3: return 28800000;
    case 4: return 57600000;
    case 5: return 86400000;
    default: return 0;
  }
}

PlayController::PlayController(Platform& platform, MessagePump& pump, TimerHost& timers, StatusSink& status,
                               Settings& settings, Random& random, DebugLog& log,
                               const std::filesystem::path& programFolder)
    : platform_(platform), timers_(timers), status_(status), settings_(settings), random_(random),
      input_(platform, pump, random, &log), gameScreen(input_, log, programFolder), reasons_(platform),
      colourShift_([&platform](int n) { return platform.LoadTemplateBitmap(n); }) {}

void PlayController::Start() {
  WriteCounters();
  timers_.SetTimer(SearchTimer, SearchPeriod);
  timers_.SetTimer(ShowElapsedTimer, ShowElapsedDelay);
}

void PlayController::WriteCounters() {
  SetLine(SpinsLine, "Spins: " + std::to_string(spins));
  SetLine(BestLine, "Best: " + std::to_string(best));
  SetLine(TokensLine, "Tokens: " + std::to_string(tokens));
}

void PlayController::ToggleAutoPlay() {
  if (!play_.running && !gameScreen.LocateGame()) return;
  play_.running = !play_.running;
  const bool starting = play_.running;

  if (starting) {
    if (!play_.singleMove) {
      const Point cursor = platform_.CursorPos();
      platform_.SetCursorPos({cursor.x, cursor.y - CursorLiftOnStart});
    }
    timers_.KillTimer(SearchTimer);
    timers_.SetTimer(TurnTimer, FirstTurnDelay);
    ArmPlayTimeLimit();
    autoPlayStart = platform_.LocalTime();
    timers_.SetTimer(ElapsedTimer, ElapsedPeriod);
  } else {
    timers_.SetTimer(SearchTimer, SearchPeriod);
    timers_.KillTimer(TurnTimer);
    timers_.KillTimer(PlayLimitTimer);
    timers_.KillTimer(ElapsedTimer);
  }
  if (settings_.playTime < 6 && !settings_.alwaysPlayAgain) settings_.alwaysPlayAgain = true;
  if (starting) {
    if (!gameScreen.IsGameForeground()) gameScreen.BringGameToFront();
    timers_.SetTimer(ForegroundTimer, ForegroundPeriod);
  } else {
    timers_.KillTimer(ForegroundTimer);
  }
  status_.SetAutoPlayLook(play_.running);
}

void PlayController::ArmPlayTimeLimit() {
  if (settings_.playTime == 6) {
    timers_.KillTimer(PlayLimitTimer);
    return;
  }
  if (const std::uint32_t limit = PlayTimeLimit(settings_.playTime)) timers_.SetTimer(PlayLimitTimer, limit);
}

void PlayController::MonitorGame() {
  if (settings_.alwaysHint) {
    if (idle) {
      idle = false;
      const std::string state = gameScreen.GetGameState();
      UpdateCounters(state);
      status_.SetStateCode(state);
      status_.ShowHint(engine.PlanMoves(state, settings_, random_));
      idle = true;
    }
  } else {
    const std::string state = gameScreen.GetGameState();
    UpdateCounters(state);
    status_.SetStateCode(state);
  }
  SetLine(StateLine, MonitoringText(gameScreen.Grid().percent));
}

void PlayController::OnShowHint() {
  if (!gameScreen.IsLocated() || play_.running || !idle || !lastPlayDone) return;
  timers_.KillTimer(SearchTimer);
  idle = false;
  const std::string state = gameScreen.GetGameState();
  status_.SetStateCode(state);
  UpdateCounters(state);
  status_.ShowHint(engine.PlanMoves(state, settings_, random_));
  idle = true;
  timers_.SetTimer(SearchTimer, HintPause);
}

void PlayController::OnPlayHint() {
  if (!gameScreen.IsLocated() || play_.running || !lastPlayDone || !idle) return;
  timers_.KillTimer(SearchTimer);
  lastPlayDone = false;
  play_.running = true;
  play_.singleMove = true;
  if (!gameScreen.IsGameForeground()) gameScreen.BringGameToFront();
  input_.WaitPumping(PlayHintDelay);
  const std::string state = gameScreen.GetGameState();
  status_.SetStateCode(state);
  UpdateCounters(state);
  const MoveList moves = engine.PlanMoves(state, settings_, random_);
  lastPlayDone = gameScreen.PlayMoves(moves, play_, settings_);
  play_.running = false;
  play_.singleMove = false;
  timers_.SetTimer(SearchTimer, SearchPeriod);
}

void PlayController::PlayOneTurn() {
  idle = false;
  std::string state = gameScreen.GetGameState();
  const int readAt = gameScreen.Grid().percent;
  const bool zoomed = gameScreen.IsLocated() && !FoundAtItsSize();
  if (zoomed) state = NoGameState();
  // Found at another scale than it was read at: read again at the game's own.
  if (!zoomed && gameScreen.Grid().percent != readAt) state = gameScreen.GetGameState();
  UpdateCounters(state);
  status_.SetStateCode(state);
  const bool ready = state.size() > 2 && state[0] == 'X' && state[1] == 'X' && state[2] == 'X';
  if (zoomed) {
    // No reason: shown at its size again after it was read at a scale; found anew.
    SetLine(StateLine, reason_.cause == NotFoundCause::None ? "Waiting..." : ReasonText(reason_));
  } else if (gameScreen.IsLocated()) {
    NoteGameFound();
    SetLine(StateLine, ready ? "Playing..." : "Waiting...");
  } else {
    // A user who zooms the page during AutoPlay reads why nothing happens, as when
    // searching; the turns go on waiting for the game.
    ShowGameLost(true);
  }
  lastPlayDone = false;
  const MoveList moves = engine.PlanMoves(state, settings_, random_);
  lastPlayDone = gameScreen.PlayMoves(moves, play_, settings_);
  idle = true;
  // Only ever a stop: a user who pressed STOP during the turn's waits stays stopped.
  if (play_.running && !settings_.alwaysPlayAgain && state.size() > 1 && state[1] == 'X') ToggleAutoPlay();
}

void PlayController::UpdateCounters(const std::string& state) {
  if (!BetButtonsShown(state)) {
    if (!spinSeen && gameScreen.IsGameForeground()) spinSeen = true;
    return;
  }
  if (!spinSeen) return;
  spinSeen = false;
  if (!skipNextCount) {
    StateReadingState& reading = gameScreen.Reading();
    const int win = SaturatingAdd(reading.textValue, reading.winTotal);
    const int bet = gameScreen.ReadBetLevel();
    reading.winTotal = 0;
    reading.textValue = 0;
    int net = SaturatingAdd(win, -bet);
    if (net < -5 || net > 100000) net = 0;  // a misread number
    if (!gameScreen.Locator().anchorInLeftThird) spins = SaturatingAdd(spins, 1);
    tokens = SaturatingAdd(tokens, net);
    if (win > 0 && win > best) best = win;
    WriteCounters();
  }
  skipNextCount = false;
}

void PlayController::GuardUserActivity() {
  const std::uint32_t now = platform_.TickCount();
  if (!stillSinceSet) {
    stillSince = now;
    stillSinceSet = true;
  }
  if (!(input_.IsPrimaryButtonDown() && play_.running)) {
    stillSince = now;
    return;
  }
  const Point cursor = platform_.CursorPos();
  if (PointDistance(savedCursor.x, savedCursor.y, cursor.x, cursor.y) > StillRadius) {
    savedCursor = cursor;
    stillSince = now;
  }
  if (now - stillSince >= StillHoldMs && !status_.IsAutoPlayButtonAt(platform_.CursorPos())) ToggleAutoPlay();
}

void PlayController::KeepGameInFront() {
  timers_.KillTimer(ForegroundTimer);
  if (gameScreen.IsGameForeground() || input_.IsPrimaryButtonDown()) {
    timers_.SetTimer(ForegroundTimer, ForegroundPeriod);
  } else if (!graceArmed) {
    graceArmed = true;
    timers_.SetTimer(ForegroundTimer, ForegroundGrace);
  } else {
    gameScreen.BringGameToFront();
    graceArmed = false;
    timers_.SetTimer(ForegroundTimer, ForegroundPeriod);
  }
}

bool PlayController::FoundAtItsSize() {
  const Point origin = gameScreen.WindowPoint({gameScreen.originX, gameScreen.originY});
  if (gameScreen.gameWindow != measuredWindow_ || origin != measuredOrigin_) {
    measuredWindow_ = gameScreen.gameWindow;
    measuredOrigin_ = origin;
    // Read at a scale, the game is measured around the anchor it was found by (the
    // small patch of the start screen may lie far from the origin).
    const Point around =
        gameScreen.Grid().Unscaled() ? origin : gameScreen.WindowPoint(gameScreen.Locator().lastMatch);
    const auto match = reasons_.MeasureAround(measuredWindow_, around);
    // Where no anchor can be measured, the scale the game was found at stands.
    measuredPercent_ = match ? match->percent : gameScreen.Grid().percent;
  }
  if (measuredPercent_ == gameScreen.Grid().percent) return true;
  if (PlayedAt(measuredPercent_) && FollowScale() && gameScreen.LocateGame()) {
    measuredWindow_ = gameScreen.gameWindow;
    measuredOrigin_ = gameScreen.WindowPoint({gameScreen.originX, gameScreen.originY});
    measuredPercent_ = gameScreen.Grid().percent;
    return true;
  }
  // Read nothing and click nothing there; the next pass finds it again and is told so.
  gameScreen.originX = gameScreen.originY = 0;
  if (measuredPercent_ == 100) {
    // Read at a scale, but shown at its size again (the user reset the zoom).
    gameScreen.ForgetScale();
    measuredWindow_ = NoWindow;
    reason_ = {};
  } else {
    reason_ = {NotFoundCause::Scaled, measuredPercent_};
  }
  return false;
}

bool PlayController::FollowScale() {
  const auto& match = reasons_.LastScaled();
  return match && PlayedAt(match->percent) &&
         gameScreen.FollowScale(gameScreen.gameWindow, match->factor, match->percent, match->centre, match->resource);
}

void PlayController::NoteGameFound() {
  lastGameWindow_ = gameScreen.gameWindow;
  {
    // What the search reads near the anchor: a window over any of it hides the game.
    const Rect read = gameScreen.WindowArea(GameScreen::LocatedPassArea(gameScreen.Locator().lastMatch));
    lastGameArea_ = {read.left, read.top, read.right + 1, read.bottom + 1};
  }
  failedSearches_ = 0;
  reasonSought_ = false;
  reason_ = {};
  coloursShifted_ = false;
  colourSought_ = false;
  gameScreen.ReleaseWholeWindowSnapshot();
}

void PlayController::ShowGameLost(bool playing) {
  if (failedSearches_ < SearchesBeforeReason) ++failedSearches_;
  const std::uint32_t now = platform_.TickCount();
  if (failedSearches_ >= SearchesBeforeReason && (!reasonSought_ || now - reasonSoughtAt_ >= ReasonPeriod)) {
    reasonSought_ = true;
    reasonSoughtAt_ = now;
    // The search captured only the part of the window it read; the probe reads the
    // whole window.
    const PlatformBitmap& snapshot = gameScreen.WholeWindowSnapshot();
    reason_ = reasons_.Probe(lastGameWindow_, gameScreen.gameWindow, snapshot, lastGameArea_);
    bool foundAgain = false;
    if (reason_.cause == NotFoundCause::Scaled && PlayedAt(reason_.percent) && FollowScale()) {
      // Shown at a scale it is played at: the next search reads it there.
      reason_ = {};
      foundAgain = true;
    } else if (reason_.cause == NotFoundCause::None) {
      // Nothing at the scale it was read at, nor at another: looked for at its size,
      // or at a scale whose grid the window shows, where no anchor could be measured.
      // An anchor at the page's own size (a page zoomed back while the search went
      // over other parts of the window) is looked for everywhere at once.
      gameScreen.ForgetScale();
      foundAgain = reasons_.SawAnchor() ? gameScreen.SearchWholeWindow() : gameScreen.SearchAtScales(PlayedScales());
    }
    if (foundAgain) {
      reasonSought_ = false;
      failedSearches_ = 0;
    }
    // A display's colour profile rarely changes: asked again only every 20 s, the whole
    // window being read for it. A game found again at another scale is not looked at
    // for it: its anchor, scaled, comes near the template's colours without being
    // them, and would be taken for shifted ones.
    if (reason_.cause != NotFoundCause::None || foundAgain) {
      coloursShifted_ = false;
    } else if (!colourSought_ || now - colourSoughtAt_ >= ColourPeriod) {
      colourSought_ = true;
      colourSoughtAt_ = now;
      coloursShifted_ = colourShift_.Shifted(snapshot);
    }
  }
  if (reason_.cause != NotFoundCause::None) {
    SetLine(StateLine, ReasonText(reason_));
  } else if (coloursShifted_) {
    SetLine(StateLine, ColourShiftText);
  } else if (playing) {
    SetLine(StateLine, "Waiting...");
  } else if (!gameScreen.HasGameWindow()) {
    SetLine(StateLine, "Game Not Found");
  } else {
    SetLine(StateLine, gameScreen.Locator().zoomResetPending ? "searching for game area" : "Searching for game area");
  }
}

void PlayController::OnTimer(int id) {
  switch (id) {
    case TrayTimer:
      timers_.KillTimer(TrayTimer);
      status_.HideToTray();
      break;
    case SearchTimer:
      timers_.KillTimer(SearchTimer);
      if (const DesktopAccess access = platform_.Access(); !access.Ready()) {
        // Nothing to look at until the user allows the screen share (Wayland), nor
        // after a refusal: the state line says what to do.
        SetLine(StateLine, access.text);
      } else if (platform_.FindWindow("libBRDlg", "Send Bug Report") == NoWindow) {
        const bool found = gameScreen.IsLocated() || gameScreen.LocateGame();
        if (found && !FoundAtItsSize()) {
          SetLine(StateLine, reason_.cause == NotFoundCause::None ? "Searching for game area" : ReasonText(reason_));
        } else if (found) {
          NoteGameFound();
          MonitorGame();
        } else {
          ShowGameLost(false);
        }
      }
      timers_.SetTimer(SearchTimer, SearchPeriod);
      break;
    case TurnTimer:
      timers_.KillTimer(TurnTimer);
      if (lastPlayDone && idle) PlayOneTurn();
      // Only ever a stop: a game window that came back must not start AutoPlay again.
      if (play_.running && !gameScreen.HasGameWindow()) ToggleAutoPlay();
      GuardUserActivity();
      if (play_.running) timers_.SetTimer(TurnTimer, std::uint32_t(settings_.playSpeed) * TurnPeriodPerSpeed);
      break;
    case PlayLimitTimer:
      timers_.KillTimer(PlayLimitTimer);
      settings_.alwaysPlayAgain = false;
      break;
    case ElapsedTimer:
      if (elapsedShown) {
        const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(platform_.LocalTime() - autoPlayStart);
        SetLine(ElapsedLine, FormatElapsed(elapsed));
      }
      break;
    case ShowElapsedTimer:
      timers_.KillTimer(ShowElapsedTimer);
      elapsedShown = true;
      break;
    case ForegroundTimer:
      KeepGameInFront();
      break;
    default:
      break;
  }
}

}  // namespace zelbo
