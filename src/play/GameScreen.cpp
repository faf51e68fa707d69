#include "play/GameScreen.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <cmath>
#include <cstdlib>
#include <vector>
#include <sstream>
#include <string>

#include "play/GameGeometry.h"
#include "play/ReasonProbe.h"
#include "screen/Saturating.h"
#include "play/WindowDiscovery.h"

namespace zelbo {
namespace {

constexpr Colour White = Rgb(255, 255, 255);
constexpr Colour Black = Rgb(0, 0, 0);

// On a page the browser smoothed as it scaled it, a pixel at the edge of what is drawn
// is a blend of its colour and its neighbour's: templates are matched loosely with this
// tolerance, and white text is what lies nearer white than black (a page pixel taken
// back from a smoothed copy is more its own colour than its neighbours').
constexpr int SmoothedTolerance = 48;
constexpr int SmoothedWhiteTolerance = 127;

// How long a click on a shared screen waits, with the pointer on its point, for the
// desktop's next picture: a few frames of a busy desktop.
constexpr std::uint32_t NextPictureWaitMs = 150;

// The searches that go over the parts of the game window one after another (before
// the one near the last match).
constexpr int WindowSearchPasses = 6;
constexpr int NearLastMatchPass = WindowSearchPasses + 1;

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
      Point origin = WindowPoint({originX, originY});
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

int GameScreen::FindFirst(std::span<const int> resources, const Rect& r, Point& at, int tolerance) {
  if (grid_.smoothed)
    return screen_.FindFirstTemplateLoose(gameWindow, resources, at, r.left, r.top, r.right, r.bottom,
                                          Tolerance(tolerance, SmoothedTolerance));
  ToleranceScope scope(screen_, tolerance);
  return screen_.FindFirstTemplate(gameWindow, resources, at, r.left, r.top, r.right, r.bottom);
}

void GameScreen::Snapshot(const Rect& part) {
  if (grid_.Unscaled())
    screen_.TakeSnapshot(gameWindow, part);
  else
    screen_.TakeSnapshot(gameWindow, part, grid_);
}

bool GameScreen::FindAnchorStripe(const Rect& region, Point& at, bool& acceptable, int* whichOut) {
  const int which = FindFirst(game::AnchorStripes, region, at, game::AnchorTolerance);
  if (whichOut) *whichOut = which;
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
    ForgetScale();
    s.zoomResetPending = true;
    s.zoomStamp = platform_.TickCount();
  }
  if (s.zoomResetPending && platform_.ForegroundWindow() == gameWindow &&
      platform_.TickCount() - s.zoomStamp >= 3000) {
    s.zoomResetPending = false;
    if (platform_.IsBrowserWindow(gameWindow)) SendZoomReset();
  }
  s.previousWindow = gameWindow;

  if (++s.searchPhase > WindowSearchPasses) s.searchPhase = 1;
  if (s.located) s.searchPhase = NearLastMatchPass;

  // Regions are in the page's pixels, which are the window's unless it is scaled.
  const Size page = grid_.Unscaled() ? Size{rect.Width(), rect.Height()}
                                     : grid_.PageSize(rect.Width(), rect.Height());
  const int W = page.width, H = page.height;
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

  if (!partialSnapshots_ && grid_.Unscaled())
    screen_.TakeSnapshot(gameWindow);
  else if (!partialSnapshots_)
    Snapshot({0, 0, INT_MAX, INT_MAX});
  else if (s.searchPhase == NearLastMatchPass)
    Snapshot(LocatedPassArea(s.lastMatch));
  else
    Snapshot(SearchPassArea(region));

  s.lastRegion = region;
  Trace("search phase ", s.searchPhase, " in window ", W, " x ", H, ": region ", region);
  s.anchorInLeftThird = false;
  Point at;
  bool acceptable = false;
  bool found = false;
  int stripe = -1;
  if (FindAnchorStripe(region, at, acceptable, &stripe)) {
    s.lastMatch = at;
    s.lastTemplate = game::AnchorStripes[std::size_t(stripe)];
    if (acceptable) {
      originX = at.x;
      originY = at.y;
      s.anchorInLeftThird = at.x < W / 3;
      found = true;
    }
  }
  if (!found) {
    constexpr std::array<int, 3> fallbacks = {game::FallbackPatch, game::FallbackShade, game::CornerMarker};
    constexpr std::array<Point, 3> toOrigin = {game::FallbackPatchToOrigin, game::FallbackShadeToOrigin,
                                               game::CornerMarkerToOrigin};
    const int which = FindFirst(fallbacks, region, at, game::FallbackTolerance);
    if (which >= 0) {
      s.lastMatch = at;
      s.lastTemplate = fallbacks[std::size_t(which)];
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
  if (partialSnapshots_ && s.searchPhase != NearLastMatchPass) Snapshot(LocatedPassArea(s.lastMatch));
  ComputeClickPoints();
  s.located = true;
  Trace("game origin ", Origin(), IsLocated() ? "" : ", on the window's top row or left column: not located");
  return true;
}

void GameScreen::ForgetScale() {
  if (grid_.Unscaled()) return;
  grid_ = {};
  locator_.located = false;
}

namespace {

// How far a template drawn over page pixels is from them: the mean difference per
// channel at the placement, among those within `slack` page pixels of `centre`, where
// it is least.
struct Fit {
  double error = 1e9;
  Point centre{};
};

Fit BestFit(const PlatformBitmap& page, const Rect& pageArea, const PlatformBitmap& templ) {
  Fit fit;
  const PixelView pixels = PixelView::Of(page), t = PixelView::Of(templ);
  if (!pixels.IsValid() || !t.IsValid()) return fit;
  for (int oy = 0; oy + t.height <= pixels.height; ++oy)
    for (int ox = 0; ox + t.width <= pixels.width; ++ox) {
      long sum = 0;
      for (int y = 0; y < t.height; ++y) {
        const std::uint8_t* p = pixels.At(ox, oy + y);
        const std::uint8_t* q = t.Row(y);
        for (int i = 0; i < t.width * 3; ++i) sum += std::abs(int(p[i]) - int(q[i]));
      }
      const double error = double(sum) / (t.width * t.height * 3);
      if (error < fit.error) fit = {error, {pageArea.left + ox + t.width / 2, pageArea.top + oy + t.height / 2}};
    }
  return fit;
}

// The mean position of phases on a circle of circumference `period`: those that fit
// equally well form an arc, possibly across 0, whose middle is the safest.
double MiddlePhase(const std::vector<double>& phases, double period) {
  constexpr double Turn = 6.283185307179586;
  double c = 0, s = 0;
  for (double p : phases) {
    c += std::cos(Turn * p / period);
    s += std::sin(Turn * p / period);
  }
  double middle = std::atan2(s, c) / Turn * period;
  if (middle < 0) middle += period;
  return middle;
}

// For a page copied by nearest pixels, larger than its own: where its pixels' edges
// lie along one axis, from the screen's columns (`columns`) or rows that repeat the one
// before them. A line inside a page pixel repeats its neighbour exactly; whether one at
// a page pixel's edge does depends on the page. Every phase whose inner lines all
// repeat gives the same lines to each page pixel, so the middle of them samples each
// page pixel inside its own lines. None where no phase fits (the page was smoothed) or
// where every one does (nothing on the screen tells).
struct Repeats {
  double phase = 0;
  // The share of the lines inside page pixels that do not repeat the one before
  // them: 0 for a copy by nearest pixels that follows one grid throughout.
  double contradicted = 0;
};

std::optional<Repeats> PhaseFromRepeats(const PlatformBitmap& picture, Point pictureAt, double factor, bool columns,
                                        double mostContradicted) {
  constexpr int Steps = 32;  // phases tried per screen pixel
  const PixelView view = PixelView::Of(picture);
  if (!view.IsValid() || factor <= 1.0) return std::nullopt;
  const int lines = columns ? view.width : view.height, across = columns ? view.height : view.width;
  std::vector<char> repeats(std::size_t(lines), 1);
  for (int d = 1; d < lines; ++d)
    for (int i = 0; i < across && repeats[std::size_t(d)]; ++i) {
      const std::uint8_t* a = columns ? view.At(d, i) : view.At(i, d);
      const std::uint8_t* b = columns ? view.At(d - 1, i) : view.At(i, d - 1);
      repeats[std::size_t(d)] = a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
    }
  const int at = columns ? pictureAt.x : pictureAt.y;
  // The browser draws a scaled page in tiles, and a tile's pixels may fall a little
  // differently from the rest: the phases that fewest lines contradict are taken.
  std::vector<double> fitting;
  int fewest = INT_MAX, inners = 0;
  const int tried = int(std::ceil(factor * Steps));
  for (int k = 0; k < tried; ++k) {
    const double phase = double(k) / Steps;
    int contradicted = 0, inner = 0;
    for (int d = 1; d < lines; ++d) {
      const double middle = at + d + 0.5 - phase;
      if (std::floor(middle / factor) != std::floor((middle - 1) / factor)) continue;
      ++inner;
      contradicted += !repeats[std::size_t(d)];
    }
    if (contradicted < fewest) {
      fewest = contradicted;
      inners = inner;
      fitting.clear();
    }
    if (contradicted == fewest) fitting.push_back(phase);
  }
  if (fitting.empty() || int(fitting.size()) == tried || inners == 0 || fewest > mostContradicted * inners)
    return std::nullopt;
  return Repeats{MiddlePhase(fitting, factor), double(fewest) / inners};
}

// Where a scaled page's pixels lie along one axis (`columns` or rows), from how sharp
// the page comes back: taken at the middle of each page pixel, whether copied by
// nearest pixels or smoothed, neighbouring page pixels differ most (by the sum of
// squares, which a blend between two colours lowers), while taken off their middles
// they are blends (smoothed) or some are taken twice and others lost (nearest pixels).
// The phases whose page pixels differ most are taken, the middle of them. None
// without anything to tell phases apart.
std::optional<double> PhaseOfSharpest(const PlatformBitmap& picture, Point pictureAt, double factor, bool columns) {
  constexpr int Steps = 16;          // phases tried per screen pixel
  // Phases that take the same lines tie exactly; any other difference tells.
  constexpr double NearlyMost = 1.0 - 1e-9;
  const PixelView view = PixelView::Of(picture);
  if (!view.IsValid()) return std::nullopt;
  const int lines = columns ? view.width : view.height, across = columns ? view.height : view.width;
  const int at = columns ? pictureAt.x : pictureAt.y;
  const int tried = int(std::ceil(factor * Steps));
  std::vector<double> sharpness(std::size_t(tried), 0);
  std::vector<int> taken;
  for (int k = 0; k < tried; ++k) {
    const double phase = double(k) / Steps;
    // The picture's lines at the middles of the page's pixels.
    taken.clear();
    for (int v = int(std::ceil((at - phase) / factor)) - 1;; ++v) {
      const int d = int(std::floor(factor * (v + 0.5) + phase)) - at;
      if (d >= lines) break;
      if (d >= 0) taken.push_back(d);
    }
    double sum = 0;
    for (std::size_t i = 1; i < taken.size(); ++i)
      for (int j = 0; j < across; ++j) {
        const std::uint8_t* a = columns ? view.At(taken[i], j) : view.At(j, taken[i]);
        const std::uint8_t* b = columns ? view.At(taken[i - 1], j) : view.At(j, taken[i - 1]);
        const int d0 = a[0] - b[0], d1 = a[1] - b[1], d2 = a[2] - b[2];
        sum += d0 * d0 + d1 * d1 + d2 * d2;
      }
    sharpness[std::size_t(k)] = sum;
  }
  const double most = *std::max_element(sharpness.begin(), sharpness.end());
  std::vector<double> sharpest;
  for (int k = 0; k < tried; ++k)
    if (sharpness[std::size_t(k)] >= most * NearlyMost) sharpest.push_back(double(k) / Steps);
  if (most <= 0 || int(sharpest.size()) == tried) return std::nullopt;
  return MiddlePhase(sharpest, factor);
}

}  // namespace

bool GameScreen::FollowScale(WindowHandle window, double factor, int percent, Point centre, int resource) {
  // Phases tried on the anchor alone, an eighth of a screen pixel apart.
  constexpr int Steps = 8;
  // Mean difference per channel: below this the page came back exactly; above the
  // other the anchor is not there at this scale.
  constexpr double ExactFit = 1.0;
  constexpr double WorstFit = 24.0;
  constexpr int Slack = 3;  // page pixels around where the anchor is expected
  if (factor <= 0 || percent == 100) return false;
  const PlatformBitmap& templ = screen_.Template(resource);
  Rect rect;
  if (templ.IsNull() || !platform_.GetWindowRect(window, rect)) return false;
  const int halfWidth = templ.Width() / 2 + Slack, halfHeight = templ.Height() / 2 + Slack;
  const int reach = int(std::ceil((std::max(halfWidth, halfHeight) + 2) * factor)) + 2;
  PlatformBitmap around;
  const Point aroundAt{centre.x - reach, centre.y - reach};
  if (!platform_.CaptureScreen(rect.left + aroundAt.x, rect.top + aroundAt.y, 2 * reach + 1, 2 * reach + 1, around))
    return false;

  auto fitOf = [&](const PageGrid& grid) {
    const Point expected = grid.ToPage(centre);
    const Rect area{expected.x - halfWidth, expected.y - halfHeight, expected.x + halfWidth,
                    expected.y + halfHeight};
    PlatformBitmap page;
    TakePagePixels(around, aroundAt, grid, area, page);
    return BestFit(page, area, templ);
  };

  // The game's part of the page, as far as the window shows it, says where the page's
  // pixels lie: on a copy by nearest pixels, the lines that repeat; on any, where it
  // comes back sharpest. The phases under which the anchor fits best are taken.
  std::vector<double> xs, ys;
  // Only a copy by nearest pixels repeats the screen's lines as a page pixel's edges
  // fall; an anchor that fits a smoothed copy closely does not make it one.
  bool repeated = false;
  // Some lines of a copy by nearest pixels fall on another grid (the browser drew
  // that tile apart).
  bool apart = false;
  {
    const Rect game{int(centre.x - 240 * factor), int(centre.y - 120 * factor), int(centre.x + 330 * factor),
                    int(centre.y + 280 * factor)};
    const Rect part{std::max(game.left, 0), std::max(game.top, 0), std::min(game.right, rect.Width() - 1),
                    std::min(game.bottom, rect.Height() - 1)};
    PlatformBitmap wide;
    if (part.right > part.left && part.bottom > part.top &&
        platform_.CaptureScreen(rect.left + part.left, rect.top + part.top, part.right - part.left + 1,
                                part.bottom - part.top + 1, wide)) {
      // A copy by nearest pixels, its tiles drawn a little apart as they may be, or
      // a smoothed one, in which hardly any line repeats.
      constexpr double NearestCopy = 0.35;
      const auto repeatX = PhaseFromRepeats(wide, {part.left, part.top}, factor, true, NearestCopy);
      const auto repeatY = PhaseFromRepeats(wide, {part.left, part.top}, factor, false, NearestCopy);
      repeated = repeatX && repeatY;
      apart = repeated && (repeatX->contradicted > 0 || repeatY->contradicted > 0);
      // Where the lines say where the page's pixels lie and the anchor comes back
      // exactly from it, that is the grid; otherwise where the page is sharpest (in
      // a smoothed copy plain areas repeat too, and say nothing).
      if (repeated && fitOf({factor, percent, repeatX->phase, repeatY->phase, false}).error <= ExactFit) {
        xs.push_back(repeatX->phase);
        ys.push_back(repeatY->phase);
      } else {
        for (bool columns : {true, false})
          if (const auto phase = PhaseOfSharpest(wide, {part.left, part.top}, factor, columns))
            (columns ? xs : ys).push_back(*phase);
        if (repeated && (xs.empty() || ys.empty())) {
          xs.assign(1, repeatX->phase);
          ys.assign(1, repeatY->phase);
        }
      }
    }
  }
  PageGrid grid{factor, percent, 0, 0, false};
  Fit fit;
  for (double x : xs)
    for (double y : ys) {
      const PageGrid candidate{factor, percent, x, y, false};
      const Fit f = fitOf(candidate);
      if (f.error < fit.error) {
        fit = f;
        grid = candidate;
      }
    }

  if (fit.error > ExactFit) {
    // Not exact: every phase is tried on the anchor alone, and the middle of those
    // that fit it best taken where the anchor fits it far better. (A small anchor can
    // fit a phase that blends every other page pixel: where the page is sharpest is
    // worth more than a small difference on it.)
    struct Tried { double x, y, error; };
    std::vector<Tried> tried;
    double least = 1e9;
    const int steps = int(std::ceil(factor * Steps));
    for (int i = 0; i < steps; ++i)
      for (int j = 0; j < steps; ++j) {
        const PageGrid candidate{factor, percent, double(i) / Steps, double(j) / Steps, false};
        const Fit f = fitOf(candidate);
        tried.push_back({candidate.phaseX, candidate.phaseY, f.error});
        least = std::min(least, f.error);
      }
    std::vector<double> fittingX, fittingY;
    for (const Tried& t : tried)
      if (t.error <= least + std::max(0.5, least * 0.1)) {
        fittingX.push_back(t.x);
        fittingY.push_back(t.y);
      }
    const PageGrid candidate{factor, percent, MiddlePhase(fittingX, factor), MiddlePhase(fittingY, factor), false};
    const Fit f = fitOf(candidate);
    if (f.error < fit.error / 2) {
      fit = f;
      grid = candidate;
    }
  }
  if (fit.error > WorstFit) {
    Trace("anchor ", resource, " at ", percent, " %: no placement of the page fits (", fit.error, ")");
    return false;
  }
  const bool blurred = !repeated || fit.error > ExactFit;
  if (blurred && !ReadSmoothedAt(percent)) {
    Trace("page at ", percent, " % smoothed by the browser: too blurred to be read");
    return false;
  }
  // Where tiles of the page fall on grids of their own, a few page pixels are read
  // from their neighbours' screen pixels: compared loosely, as on a smoothed page.
  grid.smoothed = blurred || apart;
  grid.tiled = apart && !blurred;
  Trace("page at ", percent, " %, phase ", grid.phaseX, ", ", grid.phaseY, grid.smoothed ? ", smoothed" : ", exact",
        ": anchor ", resource, " at ", fit.centre, " differs by ", fit.error);

  grid_ = grid;
  gameWindow = window;
  LocatorState& s = locator_;
  s.previousWindow = window;
  s.previousRect = rect;
  s.lastMatch = fit.centre;
  s.located = true;  // the next search looks near the anchor
  originX = originY = 0;
  return true;
}

bool GameScreen::SearchAtScales(std::span<const int> percents) {
  if (gameWindow == NoWindow || !grid_.Unscaled()) return false;
  PlatformBitmap window;
  if (!screen_.CaptureWholeWindow(gameWindow, window)) return false;
  const LocatorState saved = locator_;
  for (int percent : percents) {
    const double factor = percent / 100.0;
    // Lines that repeat as this scale's do, but for a tile or two drawn apart.
    constexpr double ThisScale = 0.2;
    const auto x = PhaseFromRepeats(window, {0, 0}, factor, true, ThisScale);
    const auto y = x ? PhaseFromRepeats(window, {0, 0}, factor, false, ThisScale) : std::nullopt;
    if (!x || !y) continue;
    Trace("the window's lines repeat as a page at ", percent, " % does: searched at that scale");
    // Where the page's pixels lie exactly, as for a game found by its anchor.
    const auto sharpX = PhaseOfSharpest(window, {0, 0}, factor, true);
    const auto sharpY = PhaseOfSharpest(window, {0, 0}, factor, false);
    grid_ = {factor, percent, sharpX ? *sharpX : x->phase, sharpY ? *sharpY : y->phase, false};
    locator_.located = false;
    locator_.searchPhase = 0;
    for (int pass = 0; pass < WindowSearchPasses; ++pass) {
      if (!LocateGame() || !IsLocated()) continue;
      // The whole window, its frame included, told the grid roughly; the game's own
      // part of the page tells it exactly.
      if (FollowScale(gameWindow, factor, percent, WindowPoint(locator_.lastMatch), locator_.lastTemplate))
        LocateGame();
      if (IsLocated()) return true;
    }
    grid_ = {};
    locator_ = saved;
  }
  originX = originY = 0;
  return false;
}

bool GameScreen::SearchWholeWindow() {
  if (gameWindow == NoWindow || !grid_.Unscaled()) return false;
  locator_.located = false;
  locator_.searchPhase = 0;
  for (int pass = 0; pass < WindowSearchPasses; ++pass)
    if (LocateGame() && IsLocated()) return true;
  return false;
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
  if (grid_.smoothed) {
    const std::array<int, 1> one{resource};
    return FindFirst(one, r, at, screen_.ColourTolerance) == 0;
  }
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
  if (!BinariseBitmap(box, White, Black, binary, Tolerance(0, SmoothedWhiteTolerance))) return -1;
  ToleranceScope exact(screen_, 0);
  Point at;
  for (const auto& [resource, digit] : game::DigitTemplates)
    if (screen_.FindTemplateInBitmap(binary, resource, at)) return digit;
  return grid_.Unscaled() ? -1 : ReadDigitNearly(binary);
}

int GameScreen::ReadDigitNearly(const PlatformBitmap& binary) {
  // At most one pixel in twelve may differ, and the best digit must be clearly best.
  constexpr int PixelsPerMiss = 12;
  int bestDigit = -1, bestMisses = INT_MAX, secondMisses = INT_MAX, bestAllowed = 0;
  for (const auto& [resource, digit] : game::DigitTemplates) {
    const PlatformBitmap& templ = screen_.Template(resource);
    if (templ.IsNull() || templ.Width() > binary.Width() || templ.Height() > binary.Height()) continue;
    int misses = INT_MAX;
    for (int oy = 0; oy + templ.Height() <= binary.Height(); ++oy)
      for (int ox = 0; ox + templ.Width() <= binary.Width(); ++ox) {
        int m = 0;
        for (int y = 0; y < templ.Height(); ++y)
          for (int x = 0; x < templ.Width(); ++x) m += binary.GetPixel(ox + x, oy + y) != templ.GetPixel(x, y);
        misses = std::min(misses, m);
      }
    if (misses < bestMisses) {
      secondMisses = bestMisses;
      bestMisses = misses;
      bestDigit = digit;
      bestAllowed = templ.Width() * templ.Height() / PixelsPerMiss;
    } else {
      secondMisses = std::min(secondMisses, misses);
    }
  }
  if (bestDigit < 0 || bestMisses > bestAllowed || secondMisses - bestMisses < 2) return -1;
  return bestDigit;
}

int GameScreen::ReadDigits(const game::Area& stripArea) {
  if (!IsLocated()) return 0;
  const Rect strip = stripArea.At(Origin());
  bool unread = false;
  const int value = ReadDigitsBy(
      [this](const Rect& r, PlatformBitmap& out) {
        screen_.CaptureRegion(gameWindow, r.left, r.top, r.right, r.bottom, out, false);
      },
      strip, unread);
  if (!unread || !grid_.tiled) return value;
  // A tile of the page drawn apart: its pixels taken again by grids a little off, the
  // first under which every glyph reads.
  const Rect area{strip.left, strip.top, strip.right + game::GlyphBoxWidth, strip.top + game::GlyphBoxHeight};
  for (double dy : {0.0, -0.25, 0.25, -0.5, 0.5})
    for (double dx : {-0.25, 0.25, -0.5, 0.5, 0.0}) {
      PageGrid shifted = grid_;
      shifted.phaseX += dx;
      shifted.phaseY += dy;
      PlatformBitmap pixels;
      if (!screen_.RetakePagePixels(area, shifted, pixels)) return value;
      unread = false;
      const int again = ReadDigitsBy(
          [&](const Rect& r, PlatformBitmap& out) {
            CropBitmap(pixels, r.left - area.left, r.top - area.top, r.right - area.left, r.bottom - area.top, out);
          },
          strip, unread);
      if (!unread) return again;
    }
  return value;
}

int GameScreen::ReadDigitsBy(const std::function<void(const Rect&, PlatformBitmap&)>& crop, const Rect& strip,
                             bool& unread) {
  PlatformBitmap binary;
  crop(strip, binary);
  // White where no glyph starts after a gap: its first glyph touches the strip's edge.
  unread = BinariseBitmap(binary, White, Black, binary, Tolerance(0, SmoothedWhiteTolerance));

  int value = 0;
  for (int column = 0;;) {
    const int g = FindGlyphStart(binary, strip, column, White);
    if (g == -1) break;
    if (column == 0) unread = false;
    PlatformBitmap box;
    crop({strip.left + g, strip.top, strip.left + g + game::GlyphBoxWidth - 1, strip.top + game::GlyphBoxHeight - 1},
         box);
    const int digit = ReadDigit(box);
    if (digit >= 0) value = AppendDigit(value, digit);
    unread = unread || digit < 0;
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
                                          Tolerance(game::TextTolerance, SmoothedWhiteTolerance), 1, true);
  return TextRecog::ParseNumber(text);
}

bool GameScreen::TextShown() {
  Point at;
  return IsLocated() && FindIn(game::CornerMarker, game::TextTriggerArea, at);
}

// ---- Move player -------------------------------------------------------------------

std::optional<bool> GameScreen::ShownAsRead(const Rect& box) {
  Rect window;
  PlatformBitmap then, now;
  if (!screen_.SnapshotWindowPixels(box, then) || !platform_.GetWindowRect(gameWindow, window) ||
      !platform_.CaptureScreen(window.left + box.left, window.top + box.top, box.Width() + 1, box.Height() + 1, now))
    return std::nullopt;
  for (int y = 0; y <= box.Height(); ++y)
    for (int x = 0; x <= box.Width(); ++x)
      if (then.GetPixel(x, y) != now.GetPixel(x, y)) return false;
  return true;
}

bool GameScreen::StillShown(Point at) {
  // ClickAt sends a click only where the window under the point is the game's. Where
  // the desktop cannot say which window that is (Wayland shares the screen as one
  // picture), the click goes only where the screen, read once the pointer is there,
  // shows what the state read saw there: the game's button. A window put over it
  // since, the assistant's own included, shows other pixels, and the button is not
  // pressed. Both are window pixels, also for a page shown at another size.
  if (platform_.SeesOtherWindows()) return true;
  // The desktop takes input in a window the moment it opens and draws it a frame or
  // more later: a window opened over the point just after the pointer was seen there
  // shows only in the next picture. The point is read from that one, or, where nothing
  // on the screen changes, after a short wait for one.
  platform_.WaitForNextPicture(NextPictureWaitMs);
  constexpr int Reach = 3;
  if (ShownAsRead({at.x - Reach, at.y - Reach, at.x + Reach, at.y + Reach}).value_or(false)) return true;
  Trace("click at ", at, " held back: the screen no longer shows there what the state read saw");
  return false;
}

bool GameScreen::PageInPlace() {
  // Moves are clicked a pace apart from one state read. A page zoomed since (the user
  // pressing Ctrl+0 while the game is played at 125 %, or Ctrl+plus at 100 %) shows the
  // game at another size, and a point worked out for the old size lands off its
  // button. The anchor the game was found by is read again before each click: it must
  // show the pixels it showed then, or the moves wait for the next read. Where either
  // cannot be read, the moves go on as before.
  const PlatformBitmap& anchor = screen_.Template(locator_.lastTemplate);
  if (anchor.IsNull()) return true;
  const Point corner{locator_.lastMatch.x - anchor.Width() / 2, locator_.lastMatch.y - anchor.Height() / 2};
  const Rect page{corner.x, corner.y, corner.x + anchor.Width() - 1, corner.y + anchor.Height() - 1};
  if (ShownAsRead(grid_.ToWindow(page)).value_or(true)) return true;
  Trace("moves held back: the page no longer shows the game where the state read saw it at ", grid_.percent, " %");
  return false;
}

bool GameScreen::PlayMoves(const MoveList& moves, const PlayState& play, const Settings& settings) {
  if (!IsLocated() || moves.empty()) return true;
  for (std::size_t i = 0; i < moves.size(); ++i) {
    if (!play.running) break;
    if (!play.singleMove && !IsGameForeground()) break;
    // The user holding the mouse button (pressing STOP during a pace, say) has the
    // pointer: a click of ours now would take it from under the press.
    if (input_.IsPrimaryButtonDown()) break;
    if (!PageInPlace()) break;
    const auto code = std::size_t(moves[i]);
    if (code < clickPoints.size() && code != 3) {
      const Point at = WindowPoint(clickPoints[code]);
      input_.ClickAt(gameWindow, at.x, at.y, PrimaryButton, true, false, 0, 0,
                     [&] { return !input_.IsPrimaryButtonDown() && StillShown(at); });
    }
    if (i + 1 < moves.size()) input_.WaitPumping(std::uint32_t(settings.playSpeed) * 100);
    if (play.singleMove) break;
  }
  return true;
}

}  // namespace zelbo
