// zelbo_test_game.exe: a slots game in a Win32 window of its own, for the end-to-end
// test under Wine. It plays like the scripted game of the unit tests (a start screen
// with Play, bets, spins that take time with the buttons unavailable, wins shown as a
// banner and then as an amount, a text bonus now and then), drawn from the template
// bitmaps, and counts every click and what it hit. After --play-seconds from its
// first click its buttons start no more spins, so the end of a run is quiet.
//
// With --scale 150 it is drawn as a browser shows a page on a display scaled to 150 %:
// the page at its own size, each of its pixels copied to one or two of the window's
// (the nearest), and a click at a window pixel lands on the page pixel shown there.
//
// Its truth goes to the --truth file as JSON after every change:
//   {"spins":[[bet,win],...],"clicks":N,"stray":N,"state":"..."}

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "play/GameGeometry.h"
#include "tests/support/GameScene.h"
#include "tests/win32/TestWindow.h"

namespace {

using namespace zelbo;
using Clock = std::chrono::steady_clock;

bool Hit(const Rect& r, Point p, int slack = 3) {
  return p.x >= r.left - slack && p.x <= r.right + slack && p.y >= r.top - slack && p.y <= r.bottom + slack;
}

class TestGame {
 public:
  TestGame(std::string truthFile, int playSeconds, std::uint32_t seed, int percent)
      : truthFile_(std::move(truthFile)), playSeconds_(playSeconds), random_(seed), percent_(percent),
        window_("Slots - Browser", {100, 60, 1300, 910}, test::PageColour, "Chrome_WidgetWin_1"),
        // Scaled, the page is smaller than the window: the game nearer its corner.
        origin_(percent == 100 ? Point{600, 380} : Point{420, 230}) {
    page_ = test::BrowserPage(window_.Width() * 100 / percent_, window_.Height() * 100 / percent_);
    window_.onButton = [this](const win32test::ButtonMessage& m) {
      // A click is the release of the left button, as a page sees it.
      if (m.message == WM_LBUTTONUP) Click({m.at.x * 100 / percent_, m.at.y * 100 / percent_});
    };
    Redraw();
  }

  void Run(int seconds) {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
      win32test::PumpFor(std::chrono::milliseconds(5));
      window_.buttons.clear();
      const auto now = Clock::now();
      for (std::size_t i = 0; i < later_.size();) {
        if (later_[i].first <= now) {
          auto action = std::move(later_[i].second);
          later_.erase(later_.begin() + std::ptrdiff_t(i));
          action();
          i = 0;
        } else {
          ++i;
        }
      }
    }
    WriteTruth();
  }

 private:
  enum class Phase { Start, Waiting, Spinning, Banner, Amount, Closed };

  void After(int milliseconds, std::function<void()> action) {
    later_.emplace_back(Clock::now() + std::chrono::milliseconds(milliseconds), std::move(action));
  }

  void Click(Point p) {
    using namespace game;
    ++clicks_;
    if (!firstClick_) {
      firstClick_ = true;
      After(playSeconds_ * 1000, [this] {
        closing_ = true;
        if (phase_ == Phase::Waiting) Close();
      });
    }
    if (phase_ == Phase::Start) {
      if (Hit(PlayArea.At(origin_), p)) {
        phase_ = Phase::Waiting;
      } else {
        ++stray_;
      }
      Redraw();
      return;
    }
    const bool anchorButton = Hit({origin_.x - 3, origin_.y - 25, origin_.x + 150, origin_.y + 30}, p);
    if (phase_ == Phase::Closed) {
      // The buttons show but start nothing more.
      stray_ += !(anchorButton || Hit(SpinArea.At(origin_), p) || Hit(BetOneArea.At(origin_), p) ||
                  Hit(BetMaxArea.At(origin_), p));
      WriteTruth();
      return;
    }
    if (phase_ != Phase::Waiting) {
      // Only the anchor button answers while the buttons are unavailable.
      stray_ += !anchorButton;
      WriteTruth();
      return;
    }
    if (button5_ && Hit(Button5Area.At(origin_), p)) {
      button5_ = false;
    } else if (Hit(SpinArea.At(origin_), p)) {
      StartSpin();
    } else if (Hit(BetOneArea.At(origin_), p)) {
      bet_ = bet_ % 5 + 1;
    } else if (Hit(BetMaxArea.At(origin_), p)) {
      bet_ = 5;
    } else if (!anchorButton) {
      ++stray_;
    }
    Redraw();
  }

  void StartSpin() {
    phase_ = Phase::Spinning;
    const int duration = 2000 + int(random_() % 1001);
    const std::uint32_t roll = random_() % 100;
    amount_ = roll < 55 ? 0 : roll < 90 ? int(bet_ * int(1 + random_() % 4)) : int(20 + random_() % 3000);
    bonus_ = amount_ > 0 && random_() % 100 < 15 ? int(50 + random_() % 5000) : 0;
    After(duration, [this] { EndSpin(); });
  }

  void EndSpin() {
    spins_.push_back({bet_, amount_ + bonus_});
    auto finish = [this] {
      phase_ = Phase::Waiting;
      button5_ = random_() % 100 < 10;
      if (closing_) Close();
      Redraw();
    };
    if (amount_ == 0) {
      finish();
      return;
    }
    phase_ = Phase::Banner;
    Redraw();
    After(2000, [this, finish] {
      phase_ = Phase::Amount;
      Redraw();
      After(2000, finish);
    });
  }

  // From now on the buttons show, so the last spin is seen to end, but start nothing.
  void Close() {
    phase_ = Phase::Closed;
    button5_ = false;
    Redraw();
  }

  void Redraw() {
    test::GameLook look;
    const bool waiting = phase_ == Phase::Waiting || phase_ == Phase::Closed;
    look.anchor = phase_ == Phase::Start ? test::Anchor::None : test::Anchor::Stripe;
    look.spin = look.betOne = look.betMax = waiting;
    look.play = phase_ == Phase::Start;
    look.button5 = waiting && button5_;
    if (phase_ != Phase::Start) look.betLevel = bet_;
    else look.betLevel.reset();
    look.banner = phase_ == Phase::Banner;
    if (phase_ == Phase::Amount) look.winAmount = amount_;
    look.textTrigger = phase_ == Phase::Amount && bonus_ > 0;
    if (look.textTrigger) look.text = std::to_string(bonus_);

    PlatformBitmap page = page_.Clone();
    test::DrawTemplateCentred(page, game::FallbackPatch,
                              {origin_.x - game::FallbackPatchToOrigin.x, origin_.y - game::FallbackPatchToOrigin.y});
    test::DrawGame(page, origin_, look);
    std::uint32_t* bits = window_.Bits();
    // Each window pixel shows the page pixel under its middle.
    auto pagePixel = [this](int at, int size) { return std::min((2 * at + 1) * 100 / (2 * percent_), size - 1); };
    for (int y = 0; y < window_.Height(); ++y)
      for (int x = 0; x < window_.Width(); ++x) {
        const Colour c = page.GetPixel(pagePixel(x, page.Width()), pagePixel(y, page.Height()));
        bits[std::size_t(y) * std::size_t(window_.Width()) + std::size_t(x)] =
            std::uint32_t(BlueOf(c)) | std::uint32_t(GreenOf(c)) << 8 | std::uint32_t(RedOf(c)) << 16;
      }
    window_.Repaint();
    WriteTruth();
  }

  void WriteTruth() const {
    if (truthFile_.empty()) return;
    std::string json = "{\"spins\":[";
    for (std::size_t i = 0; i < spins_.size(); ++i)
      json += (i ? ",[" : "[") + std::to_string(spins_[i].first) + "," + std::to_string(spins_[i].second) + "]";
    json += "],\"clicks\":" + std::to_string(clicks_) + ",\"stray\":" + std::to_string(stray_) +
            ",\"closed\":" + (phase_ == Phase::Closed ? "true" : "false") + "}\n";
    const std::string temporary = truthFile_ + ".new";
    std::ofstream(temporary, std::ios::binary) << json;
    MoveFileExA(temporary.c_str(), truthFile_.c_str(), MOVEFILE_REPLACE_EXISTING);
  }

  std::string truthFile_;
  int playSeconds_;
  std::mt19937 random_;
  int percent_;
  win32test::TestWindow window_;
  PlatformBitmap page_;
  const Point origin_;
  std::vector<std::pair<Clock::time_point, std::function<void()>>> later_;
  Phase phase_ = Phase::Start;
  int bet_ = 1;
  int amount_ = 0;
  int bonus_ = 0;
  bool button5_ = false;
  bool firstClick_ = false;
  bool closing_ = false;
  int clicks_ = 0;
  int stray_ = 0;
  std::vector<std::pair<int, int>> spins_;
};

}  // namespace

int main(int argc, char** argv) {
  std::string truth;
  int seconds = 90, playSeconds = 45;
  std::uint32_t seed = 1;
  int percent = 100;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--truth") truth = argv[i + 1];
    else if (arg == "--seconds") seconds = std::atoi(argv[i + 1]);
    else if (arg == "--play-seconds") playSeconds = std::atoi(argv[i + 1]);
    else if (arg == "--seed") seed = std::uint32_t(std::atoi(argv[i + 1]));
    else if (arg == "--scale") percent = std::max(100, std::atoi(argv[i + 1]));
  }
  TestGame game(truth, playSeconds, seed, percent);
  game.Run(seconds);
  return 0;
}
