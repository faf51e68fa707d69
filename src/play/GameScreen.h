#pragma once
// The game locator, the state reader and the move player: finds the game's origin in
// the game window, reads the seven-character game state at fixed offsets from it, and
// clicks move lists at the game's click points.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Platform.h"
#include "play/Engine.h"
#include "play/GameGeometry.h"
#include "play/Input.h"
#include "play/PlayState.h"
#include "play/Settings.h"
#include "screen/Capture.h"
#include "screen/TextRecog.h"

namespace zelbo {

// The state while the game is not located: 250 dots, told apart by its length.
[[nodiscard]] const std::string& NoGameState();

// What the locator remembers from one search to the next.
struct LocatorState {
  bool located = false;
  Rect previousRect{};
  WindowHandle previousWindow = NoWindow;
  bool zoomResetPending = false;
  std::uint32_t zoomStamp = 0;
  int searchPhase = 0;
  Point lastMatch{};
  bool anchorInLeftThird = false;
  // The region the last search covered, for diagnostics.
  Rect lastRegion{};
  // The confirmed game window, kept while it stays open, visible and not minimised.
  WindowHandle rememberedWindow = NoWindow;
};

// What the state reader carries from one read to the next.
struct StateReadingState {
  std::string lastState = NoGameState();
  bool bannerSeen = true;
  int winTotal = 0;
  int textValue = 0;
};

class GameScreen {
 public:
  // `log` receives what the recogniser learns; `programFolder` holds its unknown/ folder.
  GameScreen(SyntheticInput& input, DebugLog& log, const std::filesystem::path& programFolder);
  virtual ~GameScreen() = default;
  GameScreen(const GameScreen&) = delete;
  GameScreen& operator=(const GameScreen&) = delete;

  // The assistant's own main window, which is never the game window.
  void SetOwnWindow(WindowHandle window) { ownWindow_ = window; }
  [[nodiscard]] WindowHandle OwnWindow() const { return ownWindow_; }
  // Receives a line for each step of a search and why it failed where it did, for
  // users whose game is not found. Off (and free) unless set.
  void SetTrace(std::function<void(const std::string&)> trace) { trace_ = std::move(trace); }
  // Each pass captures only the part of the window it can read: while the game is
  // located, the part around the game that the search near it and the state read
  // after it look at; while it is searched for, the phase's region and what the anchor
  // tests read around it (and, once the game is found there, the part around the game
  // for the state read). On by default; the answers are the same either way.
  void SetPartialSnapshots(bool partial) { partialSnapshots_ = partial; }
  // The part of the window (both ends included) that a pass searching near `lastMatch`
  // and reading the state after it can look at.
  [[nodiscard]] static Rect LocatedPassArea(Point lastMatch);
  // The part a search of `region` can look at: the region and, around every anchor
  // stripe it may find there, what the anchor tests read.
  [[nodiscard]] static Rect SearchPassArea(const Rect& region);
  // The whole game window as the screen shows it, for the probe of why the game is not
  // found: the last snapshot where it was whole, otherwise one read now into a bitmap
  // of its own (the searches' snapshot keeps the size of the parts they read). The
  // null bitmap without a game window.
  const PlatformBitmap& WholeWindowSnapshot();
  // Gives back the storage of the whole window read for the probe (the game was found).
  void ReleaseWholeWindowSnapshot() { wholeWindow_.Reset(); }
  [[nodiscard]] std::size_t WholeWindowBytesHeld() const { return wholeWindow_.HeldBytes(); }

  bool LocateGame();
  [[nodiscard]] bool IsLocated() const { return gameWindow != NoWindow && originX != 0 && originY != 0; }
  [[nodiscard]] bool HasGameWindow() const { return gameWindow != NoWindow; }
  [[nodiscard]] bool IsGameForeground() const;
  bool BringGameToFront();
  void ComputeClickPoints();
  bool PickGameWindow();

  std::string GetGameState();
  int ReadBetLevel();
  int ReadWinAmount();
  int ReadTextValue();
  // Index of the column before the next glyph of `colour` after a gap, or -1.
  int FindGlyphStart(const PlatformBitmap& strip, const Rect& stripArea, int startColumn, Colour colour) const;
  // The digit in a 9 x 11 glyph box, or -1.
  int ReadDigit(const PlatformBitmap& box);

  // Clicks a move list, paced by the speed option; always true.
  bool PlayMoves(const MoveList& moves, const PlayState& play, const Settings& settings);

  [[nodiscard]] ScreenReader& Screen() { return screen_; }
  [[nodiscard]] const LocatorState& Locator() const { return locator_; }
  [[nodiscard]] StateReadingState& Reading() { return reading_; }

  WindowHandle gameWindow = NoWindow;
  int originX = 0;
  int originY = 0;
  std::array<Point, 7> clickPoints{};

 private:
  [[nodiscard]] Point Origin() const { return {originX, originY}; }
  bool AnchorTestsPass(Point centre);
  bool FindIn(int resource, const game::Area& area, Point& at);
  bool FindEither(int first, int second, const game::Area& area);
  // The first anchor stripe found in the rectangle; `acceptable` whether it passed the
  // anchor tests. Later stripes are not tried once one is found.
  bool FindAnchorStripe(const Rect& region, Point& at, bool& acceptable);
  int ReadDigits(const game::Area& strip);
  // Whether the screen, read now, still shows around a click point what the last state
  // read saw there; always true where the desktop tells which window is under a point.
  // Asked by ClickAt with the pointer on the point, just before the press.
  bool StillShown(Point click);
  void SendZoomReset();
  template <typename... Parts>
  void Trace(const Parts&... parts);

  Platform& platform_;
  SyntheticInput& input_;
  ScreenReader screen_;
  WindowHandle ownWindow_ = NoWindow;
  std::function<void(const std::string&)> trace_;
  bool partialSnapshots_ = true;
  PlatformBitmap wholeWindow_;
  LocatorState locator_;
  StateReadingState reading_;

 public:
  // Declared after the reader it reads through.
  TextRecog recog;
};

}  // namespace zelbo
