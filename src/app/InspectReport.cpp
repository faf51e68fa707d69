/*
 * Puts the picture on a simulated desktop as a window, runs the locator and state reader on it,
 * and gathers the findings both as JSON and as fields for drawing. The plain search comes first; a
 * game shown at another scale is then followed to that scale and located again, and a failed
 * search is probed for its reason. Notes pile up along the way as a trace. The grid, last match
 * and origin are copied only once the search has settled, since a retry can change them.
 */
#include "app/InspectReport.h"

#include <cmath>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "app/ConsoleJson.h"
#include "platform/sim/SimDesktop.h"
#include "play/GameGeometry.h"
#include "play/GameScreen.h"
#include "play/ReasonProbe.h"

namespace zelbo {
namespace {

using Json = nlohmann::json;

constexpr int SearchPhases = 6;

Json PointJson(Point p) { return Json::array({p.x, p.y}); }

// A whole number is written as an integer, as every JSON writer on the other
// platforms does; "1.0" and "1" must not differ between them.
Json NumberJson(double value) {
  // Below 2 to the 53rd a double holds whole numbers exactly and the cast cannot overflow; the
  // isfinite test keeps NaN and infinities away from it. So 2.0 is written as 2, while 1.25 stays
  // as it is.
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9007199254740992.0)
    return Json(static_cast<long long>(value));
  return Json(value);
}

}  // namespace

InspectReport InspectPicture(const PlatformBitmap& picture) {
  InspectReport report;
  const int width = picture.Width(), height = picture.Height();

  // The desktop has the size of the picture and the window fills it from (0, 0), so screen, window
  // and picture coordinates agree.
  SimDesktop desktop({width, height});
  const WindowHandle window =
      desktop.AddWindow({.className = "Chrome_WidgetWin_1", .title = "inspect", .rect = {0, 0, width, height}});
  // The window gets its own copy, so the caller's picture is left as it was.
  desktop.Pixels(window) = picture.Clone();
  desktop.SetForeground(window);

  Random random;
  const std::filesystem::path scratch = std::filesystem::temp_directory_path();
  DebugLog log(scratch / "zelbo-inspect.log");
  SyntheticInput input(desktop, desktop, random);
  GameScreen screen(input, log, scratch);

  Json notes = Json::array();
  notes.push_back("image " + std::to_string(width) + " x " + std::to_string(height));
  // The callback holds a reference to notes. Each line is repaired first because one invalid byte
  // would make the final dump() throw.
  screen.SetTrace([&notes](const std::string& line) { notes.push_back(ValidUtf8(line)); });

  bool found = false;
  // A search can take several calls, so it is repeated up to six times and stops at the first
  // success. Each region is recorded for the annotated copy; with no game window, further calls
  // have nothing to search.
  for (int phase = 1; phase <= SearchPhases && !found; ++phase) {
    found = screen.LocateGame();
    if (screen.HasGameWindow()) report.regions.push_back(screen.Locator().lastRegion);
    if (!screen.HasGameWindow()) break;
  }
  // A game found is measured around its anchor, as the window does: zoomed in, the
  // anchor tests can pass where nothing else is at its offset.
  ReasonProbe reasons(desktop);
  NotFoundReason reason;
  // Shown at a scale it is played at, it is read there as the window reads it.
  bool probed = false;
  // Gives false and leaves found alone when the scale is not one played at or the screen will not
  // follow it. Otherwise found takes the result of a fresh search, so a failed retry also takes
  // back an earlier success.
  auto followScale = [&](const ScaleMatch& match) {
    if (!PlayedAt(match.percent) ||
        !screen.FollowScale(window, match.factor, match.percent, match.centre, match.resource))
      return false;
    found = screen.LocateGame();
    return found && screen.IsLocated();
  };
  if (found && screen.IsLocated()) {
    const auto match = reasons.MeasureAround(window, {screen.originX, screen.originY});
    if (match && match->percent != 100) {
      // Kept for the note below, because the new search may change the origin before it fails.
      const Point at{screen.originX, screen.originY};
      if (!followScale(*match)) {
        reason = {NotFoundCause::Scaled, match->percent};
        notes.push_back("game found at " + std::to_string(at.x) + ", " + std::to_string(at.y) + " but shown at " +
                        std::to_string(match->percent) + " %: not read");
        // Clears the origin of a game that will not be read; found can still be true here, when
        // followScale gave up before searching again.
        screen.originX = screen.originY = 0;
      }
    }
  } else if (screen.HasGameWindow()) {
    // Remembered so that the probe is not run a second time below when it finds no cause.
    probed = true;
    // A game seen at a playable scale is followed, and success clears the reason. If the probe
    // names no cause and saw no anchor, the played scales are searched in turn. Otherwise the
    // reason stands and is reported.
    reason = reasons.Probe(NoWindow, window, desktop.Pixels(window));
    if (reason.cause == NotFoundCause::Scaled && reasons.LastScaled() && followScale(*reasons.LastScaled()))
      reason = {};
    else if (reason.cause == NotFoundCause::None && !reasons.SawAnchor())
      found = screen.SearchAtScales(PlayedScales());
  }
  const bool located = found && screen.IsLocated();
  report.grid = screen.Grid();
  if (located && !screen.Grid().Unscaled())
    notes.push_back("read at " + std::to_string(screen.Grid().percent) + " %" +
                    (screen.Grid().smoothed ? ", smoothed by the browser" : ""));
  report.located = located;
  report.lastMatch = screen.Locator().lastMatch;

  Json result;
  result["located"] = located;
  // The JSON gives the origin in picture pixels, while report.origin below stays in page pixels,
  // which the drawing converts itself.
  result["origin"] = PointJson(located ? screen.WindowPoint({screen.originX, screen.originY}) : Point{0, 0});
  Json clicks = Json::array();
  if (located) {
    report.origin = {screen.originX, screen.originY};
    // The trace is switched off so that reading the state and amounts adds no lines to the notes.
    screen.SetTrace({});
    const std::string state = screen.GetGameState();
    result["state"] = ValidUtf8(state);
    result["bet"] = screen.ReadBetLevel();
    result["win"] = screen.ReadWinAmount();
    result["text"] = screen.TextShown() ? Json(screen.ReadTextValue()) : Json(nullptr);
    // Both lists get an entry for each code, so they can be indexed by move code; only the JSON
    // shows null where there is no click point.
    for (std::size_t code = 0; code < screen.clickPoints.size(); ++code) {
      const Point p = screen.WindowPoint(screen.clickPoints[code]);
      report.clickPoints.push_back(p);
      clicks.push_back(code == NoClickPointCode ? Json(nullptr) : PointJson(p));
    }
    notes.push_back("state " + ValidUtf8(state));
  } else {
    result["state"] = nullptr;
    result["bet"] = 0;
    result["win"] = 0;
    result["text"] = nullptr;
    // One null for each entry of the screen's list, so click_points stays as long as it is for a
    // located game.
    for (std::size_t code = 0; code < screen.clickPoints.size(); ++code) clicks.push_back(nullptr);
    if (!screen.HasGameWindow() && (width <= 450 || height <= 400))
      notes.push_back("a window must be larger than 450 x 400 to be taken as the game window");
  }
  // Why it is not found, as the window's state line would say it.
  result["scale"] = nullptr;
  // The scale is a factor, not a percentage: 125 % is written as 1.25 and 200 % as the integer 2.
  if (located && !screen.Grid().Unscaled()) result["scale"] = NumberJson(screen.Grid().percent / 100.0);
  if (!located) {
    const WindowHandle searched = screen.HasGameWindow() ? window : NoWindow;
    // Reached without a reason or a probe when, for example, no game window was found; NoWindow is
    // then passed as the searched window.
    if (reason.cause == NotFoundCause::None && !probed)
      reason = reasons.Probe(NoWindow, searched, desktop.Pixels(window));
    if (reason.cause != NotFoundCause::None) notes.push_back(ValidUtf8(ReasonText(reason)));
    if (reason.cause == NotFoundCause::Scaled) result["scale"] = NumberJson(reason.percent / 100.0);
  }
  result["click_points"] = clicks;
  result["notes"] = notes;
  report.json = result.dump();
  return report;
}

}  // namespace zelbo
