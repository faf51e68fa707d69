// Measures how many synthetic clicks a browser page registers when the pointer is
// moved away right after the release, for a given settle time of the X11 backend.
// The clicks go through the core's own path (SyntheticInput::ClickAt with restore,
// as play clicks) onto bench/x11/click-counter.html, which counts mousedown, mouseup
// and click events in its title.
//
//   scripts/lib/with-display sh -c 'chromium --no-sandbox --no-first-run
//       --user-data-dir="$(mktemp -d)" --window-position=100,100 --window-size=900,700
//       --app=file://$PWD/bench/x11/click-counter.html &
//     build/bin/zelbo_click_settle 0 10 20 30 40'
//
// (the chromium command on one line), or the same with firefox-esr --new-instance
// --profile "$(mktemp -d)" and the page's address. An idle page registers every
// click; the loss shows with a busy page (click-counter.html?busy=40) on a loaded
// machine, which is how the backend's 30 ms was chosen.
//
// Arguments: settle times in milliseconds, then optionally "-n COUNT" clicks each.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/x11/X11Desktop.h"
#include "play/Input.h"

namespace {

using namespace std::chrono_literals;
using zelbo::WindowHandle;

struct Counts {
  int downs = -1, ups = -1, clicks = -1;
};

Counts Read(const zelbo::Platform& desktop, WindowHandle window) {
  // "clicks downs D ups U clicks C", perhaps with the browser's name after it.
  std::istringstream title(desktop.WindowTitle(window));
  std::string word;
  Counts counts;
  title >> word >> word >> counts.downs >> word >> counts.ups >> word >> counts.clicks;
  return counts;
}

WindowHandle FindPage(const zelbo::X11Desktop& desktop) {
  for (int attempt = 0; attempt < 600; ++attempt) {
    for (WindowHandle w : desktop.TopLevelWindows())
      if (desktop.WindowTitle(w).rfind("clicks downs", 0) == 0 && desktop.IsWindowVisible(w)) return w;
    std::this_thread::sleep_for(50ms);
  }
  return zelbo::NoWindow;
}

struct NoPump final : zelbo::MessagePump {
  void PumpMessages() override {}
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> settles;
  int count = 200;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "-n" && i + 1 < argc)
      count = std::atoi(argv[++i]);
    else
      settles.push_back(std::atoi(argv[i]));
  }
  if (settles.empty()) settles = {0, 10, 20, 30, 40};

  // One backend per settle time, taking turns click by click, so that whatever
  // drifts while the browser runs (warming up, other load) touches them alike.
  struct Trial {
    int settle = 0;
    std::unique_ptr<zelbo::X11Desktop> desktop;
    int registered = 0, noClick = 0, noUp = 0, lost = 0;
  };
  std::vector<Trial> trials;
  for (const int settle : settles) {
    zelbo::X11Options options;
    options.clickSettle = std::chrono::milliseconds(settle);
    auto desktop = zelbo::X11Desktop::Open(options);
    if (!desktop) {
      std::fprintf(stderr, "no display\n");
      return 2;
    }
    trials.push_back({settle, std::move(desktop)});
  }
  zelbo::X11Desktop& first = *trials.front().desktop;
  const WindowHandle page = FindPage(first);
  if (page == zelbo::NoWindow) {
    std::fprintf(stderr, "no window shows click-counter.html\n");
    return 2;
  }
  first.SetForegroundWindow(page);
  zelbo::Rect rect;
  first.GetWindowRect(page, rect);
  NoPump pump;
  zelbo::Random random(1);

  const int warmUp = 20;
  for (int n = 0; n < warmUp + count * int(trials.size()); ++n) {
    Trial& trial = trials[std::size_t(n) % trials.size()];
    zelbo::Platform& desktop = *trial.desktop;
    zelbo::SyntheticInput input(desktop, pump, random);
    // Back to a point off the page before each click, as play restores the pointer.
    desktop.SetCursorPos({rect.right + 40, rect.top + 40 + n % 200});
    const Counts before = Read(desktop, page);
    const int x = 100 + int(random.Next() % std::uint32_t(rect.Width() - 200));
    const int y = 100 + int(random.Next() % std::uint32_t(rect.Height() - 200));
    if (!input.ClickAt(page, x, y, zelbo::PrimaryButton, true, false, 0, 0)) {
      std::fprintf(stderr, "the page is covered at (%d, %d)\n", x, y);
      return 2;
    }
    // The page answers within a few frames; a click that comes has come by the
    // time the title shows it.
    Counts after = before;
    const auto deadline = std::chrono::steady_clock::now() + 1s;
    while (std::chrono::steady_clock::now() < deadline) {
      after = Read(desktop, page);
      if (after.downs > before.downs && after.ups > before.ups && after.clicks > before.clicks) break;
      std::this_thread::sleep_for(2ms);
    }
    if (n < warmUp) continue;
    if (after.clicks > before.clicks)
      ++trial.registered;
    else if (after.ups > before.ups)
      ++trial.noClick;
    else if (after.downs > before.downs)
      ++trial.noUp;
    else
      ++trial.lost;
  }
  for (const Trial& t : trials) {
    std::printf("settle %3d ms: %d of %d clicks registered; missed: %d down+up without click, %d down only, "
                "%d nothing\n",
                t.settle, t.registered, count, t.noClick, t.noUp, t.lost);
  }
  return 0;
}
