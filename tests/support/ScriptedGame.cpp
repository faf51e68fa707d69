/*
 * Plays the game as a set of phases: Start leads to Waiting, a spin goes through Spinning, and a
 * win adds Banner and Amount before Waiting returns. Clicks arrive as desktop input events, are
 * turned into page coordinates and tested against the button areas, while callbacks delayed on the
 * desktop move a spin along. Each visible change ends in a redraw that paints the whole page anew
 * from the current state. One seeded generator makes the draws, so the same seed and the same
 * clicks give the same spins.
 */
#include "tests/support/ScriptedGame.h"

#include <cmath>

#include "play/GameGeometry.h"
#include "play/WindowDiscovery.h"

namespace zelbo::test {
namespace {

// The slack widens the area on each side and the bounds count as inside: left 10 and right 20
// accept x from 7 to 23.
bool Hit(const Rect& r, Point p, int slack = 3) {
  return p.x >= r.left - slack && p.x <= r.right + slack && p.y >= r.top - slack && p.y <= r.bottom + slack;
}

}  // namespace

ScriptedGame::ScriptedGame(SimDesktop& desktop, ScriptedGameOptions options)
    : desktop_(desktop), options_(options), random_(options.seed),
      phase_(options.startScreen ? Phase::Start : Phase::Waiting) {
  window_ = desktop_.AddWindow(
      {.className = "Chrome_WidgetWin_1", .title = "Slots - Browser", .rect = options_.windowRect});
  // The page is sized so that it fills the window once scaled: a window 1200 wide at 125 percent
  // needs a page 960 wide.
  page_ = BrowserPage(options_.windowRect.Width() * 100 / options_.percent,
                      options_.windowRect.Height() * 100 / options_.percent);
  // The listener keeps this pointer, as do the spin callbacks, so the game must stay alive and in
  // place while the desktop runs.
  desktop_.AddInputListener([this](const SimEvent& e) { OnInput(e); });
  desktop_.SetForeground(window_);
  Redraw();
}

void ScriptedGame::OnInput(const SimEvent& event) {
  // A click is the release of the left button over the game's window.
  if (event.kind != SimEventKind::Button || event.button != MouseButton::Left || event.down) return;
  if (TopLevelAncestor(desktop_, desktop_.WindowFromPoint(event.position)) != window_) return;
  Rect rect;
  desktop_.GetWindowRect(window_, rect);
  // The half takes the middle of the window pixel, to match how the page is shown: offset 10 at
  // 125 percent is 10.5 / 1.25 = 8.4, page pixel 8.
  const double factor = options_.percent / 100.0;
  Click({int(std::floor((event.position.x - rect.left + 0.5) / factor)),
         int(std::floor((event.position.y - rect.top + 0.5) / factor))});
}

void ScriptedGame::Zoom(int percent) {
  options_.percent = percent;
  page_ = BrowserPage(options_.windowRect.Width() * 100 / percent, options_.windowRect.Height() * 100 / percent);
  Redraw();
}

PlatformBitmap ScriptedGame::Shown(const PlatformBitmap& page) const {
  if (options_.percent == 100) return page.Clone();
  return ShownAt(page, options_.windowRect.Width(), options_.windowRect.Height(), options_.percent, options_.smooth);
}

void ScriptedGame::Click(Point p) {
  using namespace game;
  ++clicks_;
  const Point o = options_.origin;
  if (phase_ == Phase::Start) {
    if (Hit(PlayArea.At(o), p)) {
      phase_ = Phase::Waiting;
      Redraw();
    } else {
      ++strayClicks_;
    }
    return;
  }
  const bool anchorButton = Hit({o.x - 3, o.y - 25, o.x + 150, o.y + 30}, p);
  if (phase_ != Phase::Waiting) {
    // Only the anchor button answers during a spin, and it changes nothing.
    strayClicks_ += !anchorButton;
    return;
  }
  // Tested before the spin button, so it wins a click that both areas accept, and it does not
  // start a spin.
  if (button5_ && Hit(Button5Area.At(o), p)) {
    button5_ = false;
  } else if (Hit(SpinArea.At(o), p)) {
    StartSpin();
  } else if (Hit(BetOneArea.At(o), p)) {
    bet_ = bet_ % 5 + 1;
  } else if (Hit(BetMaxArea.At(o), p)) {
    bet_ = 5;
  } else if (!anchorButton) {
    ++strayClicks_;
  }
  Redraw();
}

void ScriptedGame::StartSpin() {
  phase_ = Phase::Spinning;
  // Adding one to the span includes both ends, 2000 to 3000 by default. The maximum must not be
  // below the minimum, as the unsigned difference would wrap.
  const std::uint32_t duration = options_.spinMinMs + random_() % (options_.spinMaxMs - options_.spinMinMs + 1);
  // Mostly nothing, often a little, now and then a lot.
  const std::uint32_t roll = random_() % 100;
  // Rolls 0 to 54 pay nothing, 55 to 89 pay one to four times the bet, and 90 to 99 pay 20 to
  // 3019.
  amount_ = roll < 55 ? 0 : roll < 90 ? int(bet_ * (1 + random_() % 4)) : int(20 + random_() % 3000);
  bonus_ = amount_ > 0 && int(random_() % 100) < options_.bonusPercent ? int(50 + random_() % 5000) : 0;
  desktop_.After(duration, [this] { EndSpin(); });
  Redraw();
}

void ScriptedGame::EndSpin() {
  // Recorded before the win is shown, so Spins() runs ahead of the screen by the banner's time.
  spins_.push_back({bet_, amount_ + bonus_});
  auto finish = [this] {
    phase_ = Phase::Waiting;
    button5_ = int(random_() % 100) < options_.button5Percent;
    Redraw();
  };
  if (amount_ == 0) {
    finish();
    return;
  }
  phase_ = Phase::Banner;
  Redraw();
  // The callback holds its own copy of finish, since the local one is gone by the time it runs.
  desktop_.After(options_.bannerMs, [this, finish] {
    phase_ = Phase::Amount;
    Redraw();
    desktop_.After(options_.amountMs, finish);
  });
}

void ScriptedGame::Redraw() {
  GameLook look;
  const bool waiting = phase_ == Phase::Waiting;
  look.anchor = phase_ == Phase::Start ? Anchor::None : Anchor::Stripe;
  look.spin = look.betOne = look.betMax = waiting;
  look.play = phase_ == Phase::Start;
  look.button5 = waiting && button5_;
  if (phase_ != Phase::Start) look.betLevel = bet_;
  else look.betLevel.reset();
  look.banner = phase_ == Phase::Banner;
  if (phase_ == Phase::Amount) look.winAmount = amount_;
  look.textTrigger = phase_ == Phase::Amount && bonus_ > 0;
  if (look.textTrigger) look.text = std::to_string(bonus_);

  // Drawn on a copy, so that page_ stays a bare background for the next redraw.
  PlatformBitmap page = page_.Clone();
  // A decoration of the game that doubles as an anchor when the stripe is not shown.
  DrawTemplateCentred(page, game::FallbackPatch,
                      {options_.origin.x - game::FallbackPatchToOrigin.x, options_.origin.y - game::FallbackPatchToOrigin.y});
  DrawGame(page, options_.origin, look);
  desktop_.Pixels(window_) = Shown(page);
}

}  // namespace zelbo::test
