#include "play/GameScreen.h"

#include <algorithm>
#include <climits>
#include <sstream>
#include <string>

#include "play/GameGeometry.h"
#include "screen/Saturating.h"
#include "play/WindowDiscovery.h"

namespace zelbo {
namespace {

constexpr Colour White = Rgb(255, 255, 255);
constexpr Colour Black = Rgb(0, 0, 0);

std::ostream& operator<<(std::ostream& out, Point p) { return out << '(' << p.x << ", " << p.y << ')'; }
std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << Point{r.left, r.top} << '-' << Point{r.right, r.bottom};
}

}  // namespace

template <typename... Parts>
void GameScreen::Trace(const Parts&... parts) {
  if (!trace_) return;
  std::ostringstream line;
  (line << ... << parts);
  trace_(line.str());
}

const std::string& NoGameState() {
  static const std::string state(250, '.');
  return state;
}

GameScreen::GameScreen(SyntheticInput& input, DebugLog& log, const std::filesystem::path& programFolder)
    : platform_(input.Desktop()), input_(input), screen_(input.Desktop()), recog(screen_, log, programFolder) {}

bool GameScreen::IsGameForeground() const { return IsLocated() && platform_.ForegroundWindow() == gameWindow; }

bool GameScreen::BringGameToFront() { return platform_.SetForegroundWindow(gameWindow); }

void GameScreen::ComputeClickPoints() {
  for (std::size_t code = 0; code < clickPoints.size(); ++code) {
    if (code == 3) continue;
    clickPoints[code] = {originX + game::ClickOffsets[code].x, originY + game::ClickOffsets[code].y};
  }
}

// ---- Window discovery ------------------------------------------------------------------

bool GameScreen::PickGameWindow() {
  gameWindow = NoWindow;
  const WindowHandle remembered = locator_.rememberedWindow;
  if (remembered != NoWindow && platform_.IsWindow(remembered) && platform_.IsWindowVisible(remembered) &&
      !platform_.IsMinimised(remembered) && remembered != platform_.DesktopWindow()) {
    gameWindow = remembered;
    return true;
  }

  std::vector<WindowHandle> candidates;
  EnumerateCandidateWindows(platform_, candidates);
  const bool originSet = originX != 0 || originY != 0;
  for (WindowHandle candidate : candidates) {
    if (candidate == ownWindow_ || candidate == platform_.DesktopWindow()) continue;
    gameWindow = candidate;
    if (originSet && locator_.rememberedWindow == NoWindow) {
      // Confirm the window only where nothing covers the game's origin.
      Point origin{originX, originY};
      input_.WindowToScreen(candidate, origin);
      if (TopLevelAncestor(platform_, platform_.WindowFromPoint(origin)) == candidate)
        locator_.rememberedWindow = candidate;
    }
    if (originSet && locator_.rememberedWindow != candidate) {
      locator_.rememberedWindow = NoWindow;
      gameWindow = NoWindow;
      return false;
    }
    break;
  }
  return gameWindow != NoWindow;
}

// ---- Locator ---------------------------------------------------------------------------

namespace {

void AddTo(Rect& area, const Rect& r) {
  area = {std::min(area.left, r.left), std::min(area.top, r.top), std::max(area.right, r.right),
          std::max(area.bottom, r.bottom)};
}

// Where an anchor stripe may be found, and what its tests read around it.
void AddAnchorTests(Rect& area, const Rect& centres) {
  using namespace game;
  AddTo(area, centres);
  for (const Area& a : {DarkRunArea, OrangeBelowArea, OrangeAboveArea}) {
    AddTo(area, a.At({centres.left, centres.top}));
    AddTo(area, a.At({centres.right, centres.bottom}));
  }
}

}  // namespace

Rect GameScreen::SearchPassArea(const Rect& region) {
  Rect area{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  AddAnchorTests(area, region);
  return area;
}

Rect GameScreen::LocatedPassArea(Point lastMatch) {
  using namespace game;
  constexpr int Near = 25;  // the search near the last match
  Rect area{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  auto add = [&area](const Rect& r) { AddTo(area, r); };
  auto addAnchorTests = [&area](const Rect& centres) { AddAnchorTests(area, centres); };
  const Rect region{lastMatch.x - Near, lastMatch.y - Near, lastMatch.x + Near, lastMatch.y + Near};
  addAnchorTests(region);

  // The origin is the match itself or the match moved by a fallback's offset.
  for (Point toOrigin : {Point{0, 0}, FallbackPatchToOrigin, FallbackShadeToOrigin, CornerMarkerToOrigin}) {
    const Point low{region.left + toOrigin.x, region.top + toOrigin.y};
    const Point high{region.right + toOrigin.x, region.bottom + toOrigin.y};
    for (const Area& a : {SpinArea, BetOneArea, BetMaxArea, PlayArea, Button5Area, BannerArea, TextTriggerArea,
                          TextArea}) {
      add(a.At(low));
      add(a.At(high));
    }
    // Digit strips read glyph boxes that reach past the strip's right and bottom.
    for (const Area& strip : {BetStrip, WinStrip}) {
      const Area boxes{strip.left, strip.top, strip.right + GlyphBoxWidth - 1, strip.top + GlyphBoxHeight - 1};
      add(boxes.At(low));
      add(boxes.At(high));
    }
    // The anchor button may sit anywhere in its area, with its tests around it.
    addAnchorTests({low.x + AnchorButtonArea.left, low.y + AnchorButtonArea.top, high.x + AnchorButtonArea.right,
                    high.y + AnchorButtonArea.bottom});
  }
  return area;
}

bool GameScreen::AnchorTestsPass(Point c) {
  using namespace game;
  auto count = [&](const Area& a, Colour colour, int tolerance) {
    const Rect r = a.At(c);
    return screen_.CountColourPixels(gameWindow, colour, r.left, r.top, r.right, r.bottom, tolerance);
  };
  const int grey = count(DarkRunArea, DarkRunColour, DarkRunTolerance);
  if (grey < DarkRunPixels) {
    const int black = count(DarkRunArea, DarkRunBlack, DarkRunTolerance);
    if (black < DarkRunPixels) {
      Trace("anchor at ", c, ": dark run ", std::max(grey, black), " of ", DarkRunPixels, " pixels in ",
            DarkRunArea.At(c));
      return false;
    }
  }
  const int below = count(OrangeBelowArea, OrangeColour, OrangeTolerance);
  if (below >= OrangePixels) return true;
  const int above = count(OrangeAboveArea, OrangeColour, OrangeTolerance);
  if (above >= OrangePixels) return true;
  Trace("anchor at ", c, ": orange ", below, " of ", OrangePixels, " pixels below and ", above, " above");
  return false;
}

bool GameScreen::FindAnchorStripe(const Rect& region, Point& at, bool& acceptable) {
  ToleranceScope tolerance(screen_, game::AnchorTolerance);
  const int which =
      screen_.FindFirstTemplate(gameWindow, game::AnchorStripes, at, region.left, region.top, region.right, region.bottom);
  if (which >= 0) {
    Trace("stripe ", game::AnchorStripes[std::size_t(which)], " found at ", at);
    acceptable = AnchorTestsPass(at);
    return true;
  }
  Trace("no anchor stripe (998, 997, 996) in ", region);
  return false;
}

void GameScreen::SendZoomReset() {
  platform_.SendKey(Key::Control, true);
  platform_.SendKey(Key::Digit0, true);
  platform_.SendKey(Key::Digit0, false);
  platform_.SendKey(Key::Control, false);
}

bool GameScreen::LocateGame() {
  LocatorState& s = locator_;
  if (input_.IsPrimaryButtonDown()) return s.located;

  if (!PickGameWindow()) {
    Trace("no game window: no visible, titled browser-sized window (more than 450 x 400)");
    s.located = false;
    originX = originY = 0;
    return false;
  }

  Rect rect;
  platform_.GetWindowRect(gameWindow, rect);
  if (rect.Width() != s.previousRect.Width() || rect.Height() != s.previousRect.Height()) s.located = false;
  s.previousRect = rect;

  if (gameWindow != s.previousWindow) {
    s.located = false;
    s.zoomResetPending = true;
    s.zoomStamp = platform_.TickCount();
  }
  if (s.zoomResetPending && platform_.ForegroundWindow() == gameWindow &&
      platform_.TickCount() - s.zoomStamp >= 3000) {
    s.zoomResetPending = false;
    if (platform_.IsBrowserWindow(gameWindow)) SendZoomReset();
  }
  s.previousWindow = gameWindow;

  if (++s.searchPhase >= 7) s.searchPhase = 1;
  if (s.located) s.searchPhase = 7;

  const int W = rect.Width(), H = rect.Height();
  Rect region;
  switch (s.searchPhase) {
    case 1: region = {0, 0, W / 2, H / 2}; break;
    case 2: region = {W / 2, 0, W, H / 2}; break;
    case 3: region = {0, H / 2, W / 2, H}; break;
    case 4: region = {W / 2, H / 2, W, H}; break;
    case 5: region = {W / 2 - 30, 0, W / 2 + 30, H}; break;
    case 6: region = {0, H / 2 - 30, W, H / 2 + 30}; break;
    default:
      region = {s.lastMatch.x - 25, s.lastMatch.y - 25, s.lastMatch.x + 25, s.lastMatch.y + 25};
  }

  if (!partialSnapshots_)
    screen_.TakeSnapshot(gameWindow);
  else if (s.searchPhase == 7)
    screen_.TakeSnapshot(gameWindow, LocatedPassArea(s.lastMatch));
  else
    screen_.TakeSnapshot(gameWindow, SearchPassArea(region));

  s.lastRegion = region;
  Trace("search phase ", s.searchPhase, " in window ", W, " x ", H, ": region ", region);
  s.anchorInLeftThird = false;
  Point at;
  bool acceptable = false;
  bool found = false;
  if (FindAnchorStripe(region, at, acceptable)) {
    s.lastMatch = at;
    if (acceptable) {
      originX = at.x;
      originY = at.y;
      s.anchorInLeftThird = at.x < W / 3;
      found = true;
    }
  }
  if (!found) {
    ToleranceScope tolerance(screen_, game::FallbackTolerance);
    constexpr std::array<int, 3> fallbacks = {game::FallbackPatch, game::FallbackShade, game::CornerMarker};
    constexpr std::array<Point, 3> toOrigin = {game::FallbackPatchToOrigin, game::FallbackShadeToOrigin,
                                               game::CornerMarkerToOrigin};
    const int which =
        screen_.FindFirstTemplate(gameWindow, fallbacks, at, region.left, region.top, region.right, region.bottom);
    if (which >= 0) {
      s.lastMatch = at;
      originX = at.x + toOrigin[std::size_t(which)].x;
      originY = at.y + toOrigin[std::size_t(which)].y;
      Trace("fallback anchor ", fallbacks[std::size_t(which)], " found at ", at);
      found = true;
    }
    if (!found) Trace("no fallback anchor (157, 193, 206) in ", region);
  }
  if (!found) {
    originX = originY = 0;
    s.located = false;
    return false;
  }
  // Found by a search: the state read after it looks around the game, which the
  // search's part of the window need not hold.
  if (partialSnapshots_ && s.searchPhase != 7) screen_.TakeSnapshot(gameWindow, LocatedPassArea(s.lastMatch));
  ComputeClickPoints();
  s.located = true;
  Trace("game origin ", Origin(), IsLocated() ? "" : ", on the window's top row or left column: not located");
  return true;
}

const PlatformBitmap& GameScreen::WholeWindowSnapshot() {
  static const PlatformBitmap none;
  if (gameWindow == NoWindow) return none;
  if (screen_.SnapshotIsWhole()) return screen_.SnapshotBitmap;
  screen_.CaptureWholeWindow(gameWindow, wholeWindow_);
  return wholeWindow_;
}

// ---- State reading -----------------------------------------------------------------

bool GameScreen::FindIn(int resource, const game::Area& area, Point& at) {
  const Rect r = area.At(Origin());
  return screen_.FindTemplate(gameWindow, resource, at, r.left, r.top, r.right, r.bottom);
}

bool GameScreen::FindEither(int first, int second, const game::Area& area) {
  Point at;
  return FindIn(first, area, at) || FindIn(second, area, at);
}

std::string GameScreen::GetGameState() {
  using namespace game;
  if (!LocateGame()) return NoGameState();
  if (input_.IsPrimaryButtonDown()) return reading_.lastState;

  std::string state(7, '.');
  Point at;
  auto mark = [&state](int position, bool present) { state[std::size_t(position)] = present ? 'X' : '.'; };
  mark(0, FindIn(SpinMarker, SpinArea, at));
  mark(1, FindEither(BetOneMarker, BetOneMarkerAlt, BetOneArea));
  mark(2, FindEither(BetMaxMarker, BetMaxMarkerAlt, BetMaxArea));
  state[3] = std::to_string(ReadBetLevel())[0];

  // A win amount counts when the banner was up at the previous read, once per read.
  const int win = ReadWinAmount();
  if (reading_.bannerSeen && win != 0) reading_.winTotal = SaturatingAdd(reading_.winTotal, win);
  {
    ToleranceScope tolerance(screen_, BannerTolerance);
    reading_.bannerSeen = FindIn(Banner, BannerArea, at);
  }
  if (reading_.textValue == 0 && FindIn(CornerMarker, TextTriggerArea, at)) reading_.textValue = ReadTextValue();

  mark(4, FindEither(PlayMarker, PlayMarkerAlt, PlayArea));
  mark(5, FindEither(Button5Marker, Button5MarkerAlt, Button5Area));

  bool acceptable = false;
  const bool anchor = FindAnchorStripe(AnchorButtonArea.At(Origin()), at, acceptable) && acceptable;
  mark(6, anchor);
  if (anchor) clickPoints[AnchorButton] = {at.x + AnchorButtonClickDx, at.y};

  reading_.lastState = state;
  return state;
}

int GameScreen::FindGlyphStart(const PlatformBitmap& strip, const Rect& stripArea, int startColumn,
                               Colour colour) const {
  const int columns = stripArea.right - stripArea.left, rows = stripArea.bottom - stripArea.top;
  bool gapSeen = false;
  for (int x = startColumn; x < columns; ++x) {
    bool inked = false;
    for (int y = 0; y < rows && !inked; ++y) inked = strip.GetPixel(x, y) == colour;
    if (!gapSeen) {
      gapSeen = !inked;
    } else if (inked) {
      return x - 1;
    }
  }
  return -1;
}

int GameScreen::ReadDigit(const PlatformBitmap& box) {
  PlatformBitmap binary;
  if (!BinariseBitmap(box, White, Black, binary, 0)) return -1;
  ToleranceScope exact(screen_, 0);
  Point at;
  for (const auto& [resource, digit] : game::DigitTemplates)
    if (screen_.FindTemplateInBitmap(binary, resource, at)) return digit;
  return -1;
}

int GameScreen::ReadDigits(const game::Area& stripArea) {
  if (!IsLocated()) return 0;
  const Rect strip = stripArea.At(Origin());
  PlatformBitmap binary;
  screen_.CaptureRegion(gameWindow, strip.left, strip.top, strip.right, strip.bottom, binary, false);
  BinariseBitmap(binary, White, Black, binary, 0);

  int value = 0;
  for (int column = 0;;) {
    const int g = FindGlyphStart(binary, strip, column, White);
    if (g == -1) break;
    PlatformBitmap box;
    screen_.CaptureRegion(gameWindow, strip.left + g, strip.top, strip.left + g + game::GlyphBoxWidth - 1,
                          strip.top + game::GlyphBoxHeight - 1, box, false);
    const int digit = ReadDigit(box);
    if (digit >= 0) value = AppendDigit(value, digit);
    column = g + 1;
  }
  return value;
}

int GameScreen::ReadBetLevel() { return ReadDigits(game::BetStrip); }

int GameScreen::ReadWinAmount() { return ReadDigits(game::WinStrip); }

int GameScreen::ReadTextValue() {
  const Rect r = game::TextArea.At(Origin());
  recog.SetTarget(gameWindow, originX, originY, game::TextSection);
  const std::string text = recog.ReadText(r.left, r.top, r.right, r.bottom, White, Black, false,
                                          game::TextTolerance, 1, true);
  return TextRecog::ParseNumber(text);
}

// ---- Move player -------------------------------------------------------------------

bool GameScreen::StillShown(Point click) {
  // ClickAt sends a click only where the window under the point is the game's. Where
  // the desktop cannot say which window that is (Wayland shares the screen as one
  // picture), the click goes only where the screen, read once the pointer is there,
  // shows what the state read saw there: the game's button. A window put over it
  // since, the assistant's own included, shows other pixels, and the button is not
  // pressed.
  if (platform_.SeesOtherWindows()) return true;
  constexpr int Reach = 3;
  const Rect box{click.x - Reach, click.y - Reach, click.x + Reach, click.y + Reach};
  const int size = 2 * Reach + 1;
  Rect window;
  PlatformBitmap then, now;
  if (!platform_.GetWindowRect(gameWindow, window) ||
      !screen_.CaptureRegion(gameWindow, box.left, box.top, box.right, box.bottom, then, false) ||
      !platform_.CaptureScreen(window.left + box.left, window.top + box.top, size, size, now))
    return false;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      if (then.GetPixel(x, y) != now.GetPixel(x, y)) {
        Trace("click at ", click, " held back: the screen no longer shows there what the state read saw");
        return false;
      }
  return true;
}

bool GameScreen::PlayMoves(const MoveList& moves, const PlayState& play, const Settings& settings) {
  if (!IsLocated() || input_.IsPrimaryButtonDown() || moves.empty()) return true;
  for (std::size_t i = 0; i < moves.size(); ++i) {
    if (!play.running) break;
    if (!play.singleMove && !IsGameForeground()) break;
    const auto code = std::size_t(moves[i]);
    if (code < clickPoints.size() && code != 3) {
      const Point click = clickPoints[code];
      input_.ClickAt(gameWindow, click.x, click.y, PrimaryButton, true, false, 0, 0, [&] { return StillShown(click); });
    }
    if (i + 1 < moves.size()) input_.WaitPumping(std::uint32_t(settings.playSpeed) * 100);
    if (play.singleMove) break;
  }
  return true;
}

}  // namespace zelbo
