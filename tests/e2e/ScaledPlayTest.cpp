// AutoPlay for a minute with the reference game shown larger than its own pixels, as
// most laptops show it: Chromium on a display scaled to 150 % and 200 %
// (--force-device-scale-factor), and the page zoomed to 125 % by the user. The window
// (`zelbo --verbose`) must say it follows the game at that scale and play it with its
// counters equal to the page's own account, every click on a game button: the page
// counts its stray clicks, and the test's windows fill the rest of the screen and count
// every press they get. Runs on a private 2560 x 1600 display (the e2e.scaled-play
// entry), where a 200 % browser fits beside the window.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/x11/X11Desktop.h"
#include "tests/e2e/Faults.h"
#include "tests/e2e/GameSession.h"
#include "tests/support/TempFolder.h"

namespace zelbo::e2e {
namespace {

using namespace std::chrono_literals;

struct Scale {
  const char* name;
  double deviceScale;  // the display's scale, as Chromium is told it
  int zoomSteps;       // Ctrl+plus presses by the user: 110 %, 125 %, ...
  int percent;         // what the window says it plays at
  Size size;           // the browser window in its own pixels
};

void PrintTo(const Scale& scale, std::ostream* out) { *out << scale.name; }

class ScaledPlayTest : public ::testing::TestWithParam<Scale> {
 protected:
  void SetUp() override {
    desktop = CreateX11Desktop();
    if (!desktop) GTEST_SKIP() << "no X display";
    if (!std::filesystem::exists(ZELBO_CHROMIUM)) GTEST_SKIP() << "no " << ZELBO_CHROMIUM;
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
    const Size screen = desktop->ScreenSize();
    if (screen.width < 2400 || screen.height < 1500) GTEST_SKIP() << "run by e2e.scaled-play on a 2560 x 1600 display";
    desk = Desk::Open(screen);
    ASSERT_TRUE(desk);
    session = std::make_unique<GameSession>(*desktop, *desk, temp.Path());
  }
  void TearDown() override {
    if (HasFailure() && session) {
      session->SaveScreenshot(std::string("e2e-scaled-") + GetParam().name);
      if (session->HasWindow()) std::printf("the window's errors:\n%s\n", session->ErrorOutput().c_str());
    }
    session.reset();
    desk.reset();
  }

  test::TempFolder temp;
  std::unique_ptr<Platform> desktop;
  std::unique_ptr<Desk> desk;
  std::unique_ptr<GameSession> session;
};

TEST_P(ScaledPlayTest, AMinuteOfAutoPlayCountsWhatThePageCounts) {
  const Scale& scale = GetParam();
  GameSession& s = *session;
  ASSERT_TRUE(s.OpenGame("seed=13&x=380&y=200", {820, 120}, scale.size, scale.deviceScale))
      << "no browser window showed the game";
  ASSERT_TRUE(s.StartWindow());
  const std::string monitoring = "line 0: Monitoring at " + std::to_string(scale.percent) + " %";
  if (scale.zoomSteps > 0) {
    // Found at 100 % first; the user zooms after the window's zoom reset of a new
    // browser window (3 s after it first saw it).
    ASSERT_TRUE(s.Program().WaitForLine("line 0: Monitoring game...", 30s)) << "the window never found the game";
    std::this_thread::sleep_for(4s);
    std::string keys;
    for (int i = 0; i < scale.zoomSteps; ++i) keys += " ctrl+plus";
    ASSERT_TRUE(Xdotool("windowactivate --sync " + std::to_string(s.Game())) && Xdotool("key --clearmodifiers" + keys));
  }
  const auto shown = Clock::now();
  ASSERT_TRUE(s.Program().WaitForLine(monitoring, 30s)) << "the window never said it follows the game at its scale";
  std::printf("[ e2e      ] %s: \"%s\" %lld ms after the page was shown so\n", scale.name, monitoring.c_str() + 8,
              static_cast<long long>(std::chrono::duration_cast<milliseconds>(Clock::now() - shown).count()));
  s.SaveScreenshot(std::string("e2e-scaled-") + scale.name);
  ASSERT_TRUE(s.PressAutoPlay()) << "AutoPlay could not be pressed";

  const auto start = Clock::now();
  std::this_thread::sleep_for(60s);
  // Compared while a spin is under way, when every earlier one is counted.
  const auto moment = s.QuietMoment(2000ms, 0ms, 30s);
  ASSERT_TRUE(moment) << "no spin under way: " << desktop->WindowTitle(s.Game());
  std::printf("[ e2e      ] %s, %lld s of AutoPlay:\n", scale.name,
              static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count()));
  ExpectEqual(*moment, scale.name);
  EXPECT_GE(moment->page.spins, 10) << "AutoPlay played too little";
  ExpectNoWrongPress(*desk, scale.name);
  std::printf("[ e2e      ] %s: presses on the test's windows %zu\n", scale.name, desk->WrongPresses().size());
  EXPECT_TRUE(s.Program().Running()) << "the window's process ended";
  EXPECT_EQ(s.CloseWindow(), std::optional<int>(0)) << "the window did not end cleanly when closed";
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledPlayTest,
                         ::testing::Values(Scale{"Display150", 1.5, 0, 150, {860, 600}},
                                           Scale{"Display200", 2.0, 0, 200, {760, 520}},
                                           Scale{"Zoom125", 1.0, 2, 125, {1100, 720}}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace zelbo::e2e
