#pragma once
// The game locator, the state reader and the move player: finds the game's origin in
// the game window, reads the seven-character game state at fixed offsets from it, and
// clicks move lists at the game's click points.

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "platform/Platform.h"
#include "play/Engine.h"
#include "play/GameGeometry.h"
#include "play/Input.h"
#include "play/PlayState.h"
#include "play/Settings.h"
#include "screen/Capture.h"
#include "screen/PageGrid.h"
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
  // The template the last search found the game by.
  int lastTemplate = 0;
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

  // The page the game is shown on, as the screen shows it: unscaled unless the game was
  // found larger or smaller than its own pixels (FollowScale). While it is scaled,
  // the origin, the click points and every rectangle read are in page pixels; the
  // snapshot holds the page's pixels, so the game is read at its own size.
  [[nodiscard]] const PageGrid& Grid() const { return grid_; }
  // Back to reading the window's pixels as they are.
  void ForgetScale();
  // The game's anchor (template `resource`) shown at `factor` with its centre near
  // window pixel `centre` in `window`: finds where the page's pixels lie on the screen
  // from how the anchor's pixels fall, and reads the game at that scale from the next
  // search on, which looks near the anchor first. False when the anchor drawn at no
  // placement of the page's pixels agrees with the screen, or the page is smoothed at
  // a scale it cannot be read at (ReadSmoothedAt); the scale is then unchanged.
  bool FollowScale(WindowHandle window, double factor, int percent, Point centre, int resource);
  // Where no anchor can be measured (the game's start screen shows only small ones):
  // for each of the scales (percent) above 100 % whose grid the screen's repeated
  // lines in the game window show, a search of the whole window at that scale. True
  // when one finds the game, which is then read at that scale.
  bool SearchAtScales(std::span<const int> percents);
  // Every part of the game window searched at once, at the page's own size, as the
  // search otherwise goes over them one timer tick after another. True when the game
  // is found.
  bool SearchWholeWindow();
  // A point or rectangle (both ends included) of the game in window pixels.
  [[nodiscard]] Point WindowPoint(Point game) const { return grid_.Unscaled() ? game : grid_.ToWindow(game); }
  [[nodiscard]] Rect WindowArea(const Rect& game) const { return grid_.Unscaled() ? game : grid_.ToWindow(game); }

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
  // Whether the marker that shows the text value is there.
  bool TextShown();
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
  bool FindAnchorStripe(const Rect& region, Point& at, bool& acceptable, int* which = nullptr);
  int ReadDigits(const game::Area& strip);
  // The digit reader on `strip`, its pixels and glyph boxes cropped by `crop`;
  // `unread` is set when a glyph matched no digit.
  int ReadDigitsBy(const std::function<void(const Rect&, PlatformBitmap&)>& crop, const Rect& strip, bool& unread);
  // A tolerance for a page the browser smoothed as it scaled it.
  [[nodiscard]] int Tolerance(int exact, int smoothed) const { return grid_.smoothed ? std::max(exact, smoothed) : exact; }
  // The first of the templates found in the rectangle, as FindFirstTemplate finds it,
  // or loosely on a smoothed page.
  int FindFirst(std::span<const int> resources, const Rect& r, Point& at, int tolerance);
  void Snapshot(const Rect& part);
  // The digit of a glyph box that differs in few pixels from one digit's template, for
  // a scaled page, where a row or column of the glyph may be lost or doubled.
  int ReadDigitNearly(const PlatformBitmap& binary);
  // Whether the screen, read now, still shows around a click point (window pixels) what
  // the last state read saw there; always true where the desktop tells which window is
  // under a point. Asked by ClickAt with the pointer on the point, just before the press.
  bool StillShown(Point at);
  // Whether the game's anchor shows on the screen now what the last state read saw.
  bool PageInPlace();
  // Whether the screen shows now, in `box` (window pixels, both ends included), the
  // pixels behind the last snapshot; nothing where either cannot be read.
  std::optional<bool> ShownAsRead(const Rect& box);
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
  PageGrid grid_;
  LocatorState locator_;
  StateReadingState reading_;

 public:
  // Declared after the reader it reads through.
  TextRecog recog;
};

}  // namespace zelbo
