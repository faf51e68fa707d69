#pragma once
// Why the game is not found, for a user who would otherwise read "Searching for game
// area" for as long as it lasts: the game window minimised, covered by other windows,
// or the page zoomed (or the display scaled) so that the templates, matched pixel for
// pixel, no longer fit. Only asked after the search has failed for a while.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/PlatformBitmap.h"
#include "platform/Types.h"

namespace zelbo {

// A factor the game may be shown at: a browser's zoom level, a display's scale, or both.
struct ScaleLevel {
  int percent;
  double factor;
  bool pageZoom;
  bool displayScale;
  bool scaledTwice = false;  // only a scaled display with the page zoomed gives it
};

// Browsers' zoom steps (33 and 67 % are a third and two thirds), common display
// scales, and a laptop's 150 % display with the page zoomed one step.
inline constexpr std::array<ScaleLevel, 14> ScaleLevels = {{
    {33, 1.0 / 3.0, true, false},
    {50, 0.5, true, false},
    {67, 2.0 / 3.0, true, false},
    {75, 0.75, true, false},
    {80, 0.8, true, false},
    {90, 0.9, true, false},
    {110, 1.1, true, false},
    {125, 1.25, true, true},
    {150, 1.5, true, true},
    {165, 1.65, true, true, true},
    {175, 1.75, true, true},
    {200, 2.0, true, true},
    {250, 2.5, true, false},
    {300, 3.0, true, false},
}};

// The game is read and played at these scales; below the smallest, a page's pixels
// are lost on the screen, and the reason is shown instead.
inline constexpr int SmallestPlayedPercent = 110;
[[nodiscard]] constexpr bool PlayedAt(int percent) { return percent != 100 && percent >= SmallestPlayedPercent; }
// A page the browser smoothed as it scaled it is read from this scale up, and only
// where one scaling made it (a display's scale or a zoom level alone): below, or
// scaled twice over, the smallest digits come back too blurred to be told apart.
inline constexpr int SmallestSmoothedPercent = 150;
[[nodiscard]] bool ReadSmoothedAt(int percent);

// The levels above 100 % the game is played at, in percent.
[[nodiscard]] std::span<const int> PlayedScales();

// An anchor found at some scale.
struct ScaleMatch {
  double factor = 1.0;    // 1.0: the anchor is shown unscaled
  int percent = 100;
  int resource = 0;       // which anchor template
  Point centre{};         // the template's centre in the picture
  double error = 0;       // mean difference per channel from the scaled template
};

// Looks for the anchors (the stripes and the patch) scaled by each level, and unscaled
// to tell an unscaled game from a zoomed one, in a picture of the game window. An
// anchor's body (the part coloured like its centre) is measured to a fraction of a
// pixel from how its ends blend into what surrounds it, which leaves one level, or two
// for a copy by nearest pixels; the template drawn at those scales (averaged,
// interpolated or nearest-pixel) must then agree with the picture, and decides.
class ScaleProbe {
 public:
  // `load` gives a template bitmap by resource number.
  explicit ScaleProbe(const std::function<PlatformBitmap(int)>& load);
  ~ScaleProbe();
  ScaleProbe(ScaleProbe&&) noexcept;
  ScaleProbe& operator=(ScaleProbe&&) noexcept;

  // The best anchor in the picture, unscaled ones included; none when no anchor is
  // there at any of the scales. Anchors drawn into a `hidden` rectangle (in the
  // picture's pixels) are passed over: other windows cover the picture there, and what
  // they show is not the game's page.
  [[nodiscard]] std::optional<ScaleMatch> Find(const PlatformBitmap& picture,
                                               const std::vector<Rect>& hidden = {}) const;

  struct Anchor;  // a template prepared for measuring

 private:
  std::vector<Anchor> anchors_;
  std::vector<std::uint8_t> seedCells_;
};

enum class NotFoundCause { None, Minimised, Covered, Scaled };

struct NotFoundReason {
  NotFoundCause cause = NotFoundCause::None;
  int percent = 100;  // for Scaled
  friend bool operator==(const NotFoundReason&, const NotFoundReason&) = default;
};

// What the state line says for a reason; empty for none.
[[nodiscard]] std::string ReasonText(const NotFoundReason& reason);

// The rectangles of the visible top-level windows above `window` in the stacking order.
[[nodiscard]] std::vector<Rect> WindowsAbove(const Platform& platform, WindowHandle window);

// The share (0 to 1) of `area` (the window's rectangle if not given) under visible
// top-level windows above the window in the stacking order.
[[nodiscard]] double CoveredShare(const Platform& platform, WindowHandle window);
[[nodiscard]] double CoveredShare(const Platform& platform, WindowHandle window, const Rect& area);

// Finds the reason on the desktop. Cheap enough for every few seconds, but meant only
// for a search that keeps failing. It only looks: nothing is sent to any window.
class ReasonProbe {
 public:
  explicit ReasonProbe(Platform& platform);

  // `known` is the window the game was last found in (NoWindow if never) and
  // `knownArea` the part of it the game covered then (right and bottom one past),
  // `searched` the window the last search looked at and `snapshot` what it saw of that
  // window (the null bitmap if nothing). In turn: the game's window minimised or mostly
  // under other windows (a browser's, if the game was never found), the snapshot's
  // anchor at a level other than 100 %, or a window over the game's area. What other
  // windows show over the snapshot, the assistant's own included, is never taken for
  // the game's page.
  NotFoundReason Probe(WindowHandle known, WindowHandle searched, const PlatformBitmap& snapshot,
                       const Rect& knownArea = {});

  // The percentage a game just found at `origin` in `window` is shown at, measured
  // around its anchor on the screen: 100 when at its size or when no anchor can be
  // measured there. Zoomed in, a page can still show the anchor stripe and the colours
  // the anchor tests count, so the locator can take a game that cannot be read at its
  // offsets; asked once for each place the game is found at.
  [[nodiscard]] int MeasureFoundGame(WindowHandle window, Point origin);
  // The same, with the anchor measured (its centre in window pixels); none where no
  // anchor can be measured.
  [[nodiscard]] std::optional<ScaleMatch> MeasureAround(WindowHandle window, Point origin);

  // The anchor last found at a level other than 100 % by Probe or MeasureFoundGame,
  // its centre in window pixels: where FollowScale of the game locator starts.
  [[nodiscard]] const std::optional<ScaleMatch>& LastScaled() const { return lastScaled_; }
  // Whether the last Probe saw an anchor in the snapshot, at any level (100 % too).
  [[nodiscard]] bool SawAnchor() const { return sawAnchor_; }

  // How many times it was asked.
  [[nodiscard]] int Probes() const { return probes_; }

 private:
  // What windows above `window` cover, in the pixels of a picture of the screen whose
  // top-left corner is at `pictureAt`.
  [[nodiscard]] std::vector<Rect> HiddenParts(WindowHandle window, Point pictureAt) const;

  Platform& platform_;
  ScaleProbe scales_;
  int probes_ = 0;
  std::optional<ScaleMatch> lastScaled_;
  bool sawAnchor_ = false;
};

}  // namespace zelbo
