// The program as a user runs it: its window at the top-left of a real X display, the
// reference game in Chromium beside it, AutoPlay and STOP pressed with the pointer on
// the pictures the window shows. The window's counters must equal the page's own
// truth, no click may miss a game button, and after STOP the game gets no more clicks.
// Needs a display with a window manager and Chromium; scripts/test provides them.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/BitmapResources.h"
#include "platform/x11/X11Desktop.h"
#include "screen/Capture.h"
#include "tests/e2e/GameSession.h"
#include "tests/e2e/PageTruth.h"
#include "tests/support/Browser.h"
#include "tests/support/TempFolder.h"


namespace zelbo {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr char WindowTitle[] = "Murkwell Zelbo 2.4 - Vantro version";

using e2e::WindowProcess;

PlatformBitmap LoadBmpFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  return DecodeBmp(bytes);
}

class WindowAutoPlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    desktop = CreateX11Desktop();
    if (!desktop) GTEST_SKIP() << "no X display";
    if (!std::filesystem::exists(ZELBO_CHROMIUM)) GTEST_SKIP() << "no " << ZELBO_CHROMIUM;
    std::filesystem::permissions(temp.Path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
  }
  void TearDown() override {
    window.reset();
    if (HasFailure()) std::printf("the window's errors:\n%s\n", test::ReadText(temp / "window.err").c_str());
    browser.reset();
  }

  // The game in a 1280 x 800 Chromium window moved right of where the assistant's
  // window opens, so that nothing covers it.
  void OpenGame(const std::string& query, Point place) {
    browser = std::make_unique<test::Browser>(test::BrowserKind::Chromium, ZELBO_CHROMIUM, test::GameUrl(query),
                                              1280, 800);
    ASSERT_TRUE(browser->Started());
    for (const auto deadline = Clock::now() + 30s; Clock::now() < deadline && (game == NoWindow || !Read());) {
      for (WindowHandle w : desktop->TopLevelWindows())
        if (desktop->WindowTitle(w).find("Reference Game") != std::string::npos) game = w;
      std::this_thread::sleep_for(50ms);
    }
    ASSERT_NE(game, NoWindow) << "no browser window showed the game";
    ASSERT_TRUE(Read()) << desktop->WindowTitle(game);
    const std::string move =
        "xdotool windowmove " + std::to_string(game) + " " + std::to_string(place.x) + " " + std::to_string(place.y);
    ASSERT_EQ(std::system((move + " >/dev/null 2>&1").c_str()), 0) << move;
    // The window manager places the frame there; the rectangle may differ by its border.
    Rect rect;
    const auto near = [&] { return std::abs(rect.left - place.x) <= 20 && std::abs(rect.top - place.y) <= 40; };
    for (const auto deadline = Clock::now() + 5s; Clock::now() < deadline && !near(); std::this_thread::sleep_for(50ms))
      desktop->GetWindowRect(game, rect);
    ASSERT_TRUE(near()) << "the browser window was not moved: it is at " << rect.left << ", " << rect.top;
  }

  // The news strip is asked of this machine, where nothing answers: the test stays off
  // the network and the window shows no strip.
  void StartWindow() {
    window = std::make_unique<WindowProcess>(
        std::vector<std::string>{ZELBO_PROGRAM, "--verbose", "--config", (temp / "zelbo.ini").string(),
                                 "--ticker-url", "http://127.0.0.1:9/ticker.txt"},
        temp.Path(), temp / "window.err");
    ASSERT_TRUE(window->Started());
  }

  [[nodiscard]] std::optional<test::Truth> Read() const { return test::ParseTitle(desktop->WindowTitle(game)); }

  // Where the picture shows, exactly, in the screen's top-left part (the window opens
  // at the top-left corner); its centre in screen pixels.
  std::optional<Point> FindOnScreen(const PlatformBitmap& picture, std::chrono::milliseconds limit) {
    const Size screen = desktop->ScreenSize();
    const int width = std::min(screen.width, 640), height = std::min(screen.height, 640);
    ScreenReader reader(*desktop);
    for (const auto deadline = Clock::now() + limit;; std::this_thread::sleep_for(100ms)) {
      PlatformBitmap shot;
      Point centre;
      if (desktop->CaptureScreen(0, 0, width, height, shot) && reader.MatchTemplate(shot, picture, centre))
        return centre;
      if (Clock::now() >= deadline) return std::nullopt;
    }
  }

  // The pointer off both windows, so that no button shows its hover picture.
  void PointerAway() {
    desktop->SendMouseMove({10, desktop->ScreenSize().height - 10});
    std::this_thread::sleep_for(300ms);
  }

  // A user's click: the pointer onto the point, a moment for the hover, press, release.
  void ClickAt(Point at) {
    desktop->SendMouseMove(at);
    std::this_thread::sleep_for(200ms);
    desktop->SendMouseButton(MouseButton::Left, true);
    std::this_thread::sleep_for(60ms);
    desktop->SendMouseButton(MouseButton::Left, false);
  }

  // Waits until the page starts a spin, then until the window has read it as spinning
  // (a turn comes every 1.2 s at the default speed; a spin lasts at least 2 s). At
  // that moment every completed spin is counted and none is under way in its turn.
  std::optional<test::Truth> WaitForQuietSpin() {
    std::optional<test::Truth> before = Read();
    for (const auto deadline = Clock::now() + 30s; Clock::now() < deadline; std::this_thread::sleep_for(20ms)) {
      const auto now = Read();
      if (before && now && before->state[1] == 'X' && now->state[1] == '.') {
        std::this_thread::sleep_for(1600ms);
        const auto later = Read();
        if (later && later->state[1] == '.' && later->spins == now->spins) return later;
      }
      before = now;
    }
    return std::nullopt;
  }

  void ExpectCountersEqual(const test::Truth& truth, const char* when) {
    std::printf("[ e2e      ] %s: window spins %d tokens %d best %d; page spins %d tokens %d best %d;"
                " %d clicks, %d off the buttons\n",
                when, window->Counter("line 2: Spins: "), window->Counter("line 4: Tokens: "),
                window->Counter("line 3: Best: "), truth.spins, truth.tokens, truth.best, truth.clicks, truth.stray);
    EXPECT_EQ(window->Counter("line 2: Spins: "), truth.spins) << when;
    EXPECT_EQ(window->Counter("line 4: Tokens: "), truth.tokens) << when;
    EXPECT_EQ(window->Counter("line 3: Best: "), truth.best) << when;
    EXPECT_EQ(truth.stray, 0) << when << ": every click the page got landed on a game button";
  }

  test::TempFolder temp;
  std::unique_ptr<Platform> desktop;
  std::unique_ptr<test::Browser> browser;
  std::unique_ptr<WindowProcess> window;
  WindowHandle game = NoWindow;
};

TEST_F(WindowAutoPlayTest, AutoPlayPressedInTheWindowPlaysTheGameAndStopEndsIt) {
  const PlatformBitmap autoPlayPicture = LoadBmpFile(std::filesystem::path(ZELBO_BITMAPS) / "150.bmp");
  const PlatformBitmap stopPicture = LoadBmpFile(std::filesystem::path(ZELBO_BITMAPS) / "153.bmp");
  ASSERT_TRUE(autoPlayPicture && stopPicture);

  OpenGame("seed=11", {600, 120});
  StartWindow();
  ASSERT_TRUE(window->WaitForLine("window painted", 20s));
  ASSERT_TRUE(window->WaitForLine("line 0: Monitoring game...", 20s)) << "the window never found the game";
  EXPECT_EQ(window->Last("line 2: "), "Spins: 0");
  EXPECT_EQ(window->Last("line 4: "), "Tokens: 0");

  // The set-up itself: the window must not cover the game, or clicks would be refused.
  WindowHandle own = NoWindow;
  for (WindowHandle w : desktop->TopLevelWindows())
    if (desktop->WindowTitle(w) == WindowTitle) own = w;
  Rect ownRect, gameRect;
  ASSERT_TRUE(own != NoWindow && desktop->GetWindowRect(own, ownRect) && desktop->GetWindowRect(game, gameRect));
  ASSERT_LT(ownRect.right, gameRect.left) << "the window overlaps the browser";

  PointerAway();
  const auto autoPlay = FindOnScreen(autoPlayPicture, 5s);
  ASSERT_TRUE(autoPlay) << "the AutoPlay button's picture is nowhere on the screen";
  ASSERT_LT(autoPlay->x, ownRect.right) << "found outside the window";
  std::size_t from = window->LineCount();
  ClickAt(*autoPlay);
  ASSERT_TRUE(window->WaitForLine("AutoPlay on", 5s, from));
  const auto started = Clock::now();

  std::this_thread::sleep_for(30s);
  const auto screenshot = std::filesystem::path(ZELBO_SCREENSHOT_DIR) / "e2e-window-autoplay.png";
  std::filesystem::create_directories(screenshot.parent_path());
  const std::string save = std::string(ZELBO_PROGRAM) + " screenshot '" + screenshot.string() + "' >/dev/null";
  EXPECT_EQ(std::system(save.c_str()), 0) << save;
  std::this_thread::sleep_until(started + 60s);

  PointerAway();
  const auto stop = FindOnScreen(stopPicture, 5s);
  ASSERT_TRUE(stop) << "while AutoPlay runs the button shows STOP";
  EXPECT_EQ(*stop, *autoPlay) << "the same button";

  const auto playing = WaitForQuietSpin();
  ASSERT_TRUE(playing) << "no spin began: " << desktop->WindowTitle(game);
  EXPECT_GE(playing->spins, 10);
  ExpectCountersEqual(*playing, "after 60 s of AutoPlay");
  EXPECT_EQ(window->Last("line 0: "), "Waiting...") << "the spin under way";

  from = window->LineCount();
  ClickAt(*stop);
  ASSERT_TRUE(window->WaitForLine("AutoPlay off", 5s, from));
  PointerAway();
  EXPECT_TRUE(FindOnScreen(autoPlayPicture, 3s)) << "the button shows AutoPlay again";

  // The spin under way ends and is counted by the monitoring that resumes.
  for (const auto deadline = Clock::now() + 15s; Clock::now() < deadline; std::this_thread::sleep_for(50ms))
    if (const auto t = Read(); t && t->state[1] == 'X') break;
  std::this_thread::sleep_for(2s);
  const auto stopped = Read();
  ASSERT_TRUE(stopped);
  EXPECT_EQ(stopped->spins, playing->spins + 1) << "the spin under way at STOP ended";
  ExpectCountersEqual(*stopped, "after STOP");
  EXPECT_EQ(window->Last("line 0: "), "Monitoring game...");

  std::this_thread::sleep_for(3s);
  const auto later = Read();
  ASSERT_TRUE(later);
  EXPECT_EQ(later->clicks, stopped->clicks) << "no clicks after STOP";
}

}  // namespace
}  // namespace zelbo
