// The reference game shown scaled in a real Chromium: zoomed in by the user with
// Ctrl+plus, or on a display scaled to 150 %, it is followed at its scale; zoomed out
// below the smallest scale read, the reason is given. Needs a display with a window
// manager, xdotool and Chromium; scripts/test provides them.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/x11/X11Desktop.h"
#include "play/PlayController.h"
#include "tests/e2e/PageTruth.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/Browser.h"
#include "tests/support/RealTimeHost.h"

namespace zelbo {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

long long Ms(Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); }

using test::CommandOutput;

void Xdotool(const std::string& arguments) {
  const std::string command = "xdotool " + arguments + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

class ZoomReasonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    desktop = CreateX11Desktop();
    if (!desktop) GTEST_SKIP() << "no X display";
    if (!std::filesystem::exists(ZELBO_CHROMIUM)) GTEST_SKIP() << "no " << ZELBO_CHROMIUM;
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    controller.reset();
    browser.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  // Opens the game in an app window of `program` (on a display scaled by
  // `deviceScale`) and starts the controller once the page has painted.
  void OpenGame(const std::string& program, const std::string& query, int width, int height,
                double deviceScale = 1.0) {
    browser = std::make_unique<test::Browser>(test::BrowserKind::Chromium, program, test::GameUrl(query), width,
                                              height, deviceScale);
    ASSERT_TRUE(browser->Started());
    const auto deadline = Clock::now() + 30s;
    auto painted = [&] { return window != NoWindow && test::ParseTitle(desktop->WindowTitle(window)); };
    while (Clock::now() < deadline && !painted()) {
      for (WindowHandle w : desktop->TopLevelWindows())
        if (desktop->WindowTitle(w).find("Reference Game") != std::string::npos) window = w;
      std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(painted()) << "no browser window showed the game";
    controller = std::make_unique<PlayController>(*desktop, host, host, host, settings, random, log, folder);
    host.Attach(*controller);
    controller->Start();
  }

  const std::string& Line() { return host.lines[StateLine]; }
  bool RunUntilLine(const std::string& text, std::chrono::milliseconds limit) {
    return host.RunUntil([&] { return Line() == text; }, limit);
  }

  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "zelbo-e2e-zoom";
  std::unique_ptr<Platform> desktop;
  test::RealTimeHost host;
  Settings settings;
  Random random{5};
  DebugLog log{folder / "debug.log"};
  std::unique_ptr<test::Browser> browser;
  std::unique_ptr<PlayController> controller;
  WindowHandle window = NoWindow;
};

TEST_F(ZoomReasonTest, ZoomedOutBelowTheSmallestScaleIsNamedAndCtrl0BringsTheGameBack) {
  OpenGame(ZELBO_CHROMIUM, "x=600&y=260&seed=8", 1280, 800);
  ASSERT_TRUE(host.RunUntil([&] { return controller->Game().IsLocated(); }, 20s));
  // The locator resets the zoom of a new browser window once, 3 s after it first saw
  // it; the user zooms after that.
  host.RunUntil(nullptr, 3500ms);
  desktop->SetForegroundWindow(window);
  host.RunUntil(nullptr, 500ms);
  Xdotool("key --clearmodifiers ctrl+minus");
  const auto zoomed = Clock::now();
  ASSERT_TRUE(RunUntilLine("Page zoom 90 % - press Ctrl+0 in the browser", 10s)) << Line();
  const long long named = Ms(Clock::now() - zoomed);
  std::printf("[ e2e      ] Ctrl+minus: \"%s\" %lld ms after the key\n", Line().c_str(), named);
  EXPECT_LE(named, 5000);
  EXPECT_EQ(controller->Reasons().Probes(), 1) << "asked once, not at every search";

  // A screenshot of the page at 90 % tells `zelbo inspect` the same from one picture:
  // the game not located, no state read, the zoom measured and named.
  const std::filesystem::path shot = folder / "zoomed-90.png";
  const std::string screenshot = std::string(ZELBO_PROGRAM) + " screenshot '" + shot.string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(screenshot.c_str()), 0) << screenshot;
  const std::string report = CommandOutput(std::string(ZELBO_PROGRAM) + " inspect '" + shot.string() + "'");
  std::printf("[ e2e      ] zelbo inspect at 90 %%: %s", report.substr(report.find("\"origin\"")).c_str());
  EXPECT_NE(report.find("\"located\":false"), std::string::npos) << report;
  EXPECT_NE(report.find("\"state\":null"), std::string::npos) << report;
  EXPECT_NE(report.find("\"scale\":0.9"), std::string::npos) << report;
  EXPECT_NE(report.find("Page zoom 90 % - press Ctrl+0 in the browser"), std::string::npos) << report;

  Xdotool("key --clearmodifiers ctrl+0");
  const auto reset = Clock::now();
  ASSERT_TRUE(RunUntilLine("Monitoring game...", 10s)) << Line();
  std::printf("[ e2e      ] Ctrl+0: monitoring again %lld ms after the key\n", Ms(Clock::now() - reset));
}

TEST_F(ZoomReasonTest, CtrlPlusIsFollowedAtItsScaleAndCtrl0AtItsSize) {
  OpenGame(ZELBO_CHROMIUM, "x=600&y=260&seed=8", 1280, 800);
  ASSERT_TRUE(host.RunUntil([&] { return controller->Game().IsLocated(); }, 20s));
  host.RunUntil(nullptr, 3500ms);
  desktop->SetForegroundWindow(window);
  host.RunUntil(nullptr, 500ms);
  Xdotool("key --clearmodifiers ctrl+plus");
  const auto zoomed = Clock::now();
  ASSERT_TRUE(RunUntilLine("Monitoring at 110 %", 10s)) << Line();
  std::printf("[ e2e      ] Ctrl+plus: \"%s\" %lld ms after the key\n", Line().c_str(), Ms(Clock::now() - zoomed));
  // Read at 110 % as the page says it shows.
  const auto truth = test::ParseTitle(desktop->WindowTitle(window));
  ASSERT_TRUE(truth);
  EXPECT_EQ(controller->Game().GetGameState(), truth->state);

  // `zelbo inspect` reads a screenshot of it the same way and names the scale.
  const std::filesystem::path shot = folder / "zoomed-110.png";
  const std::string screenshot = std::string(ZELBO_PROGRAM) + " screenshot '" + shot.string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(screenshot.c_str()), 0) << screenshot;
  const std::string report = CommandOutput(std::string(ZELBO_PROGRAM) + " inspect '" + shot.string() + "'");
  EXPECT_NE(report.find("\"located\":true"), std::string::npos) << report;
  EXPECT_NE(report.find("\"state\":\"" + truth->state + "\""), std::string::npos) << report;
  EXPECT_NE(report.find("\"scale\":1.1"), std::string::npos) << report;

  Xdotool("key --clearmodifiers ctrl+0");
  const auto reset = Clock::now();
  ASSERT_TRUE(RunUntilLine("Monitoring game...", 10s)) << Line();
  std::printf("[ e2e      ] Ctrl+0: monitoring at 100 %% %lld ms after the key\n", Ms(Clock::now() - reset));
  EXPECT_TRUE(controller->Game().Grid().Unscaled());
}

TEST_F(ZoomReasonTest, ADisplayScaledTo150PercentIsMonitoredAtItsScale) {
  // 860 x 540 scaled: about 1290 x 810 on the screen, with the game inside.
  OpenGame(ZELBO_CHROMIUM, "x=400&y=200&seed=8", 860, 540, 1.5);
  const auto opened = Clock::now();
  ASSERT_TRUE(RunUntilLine("Monitoring at 150 %", 20s)) << Line();
  std::printf("[ e2e      ] display at 150 %%: \"%s\" %lld ms after the page was painted\n", Line().c_str(),
              Ms(Clock::now() - opened));
  // The locator's zoom reset for the new window changes nothing here.
  host.RunUntil(nullptr, 5s);
  EXPECT_EQ(Line(), "Monitoring at 150 %");
  EXPECT_TRUE(controller->Game().IsLocated());
  const auto truth = test::ParseTitle(desktop->WindowTitle(window));
  ASSERT_TRUE(truth);
  EXPECT_EQ(controller->Game().GetGameState(), truth->state);
}

}  // namespace
}  // namespace zelbo
