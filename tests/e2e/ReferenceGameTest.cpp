// The assistant against the reference game in a real browser on a real X server: it
// must find the game, read what the page says it shows, and play it with counters
// equal to the page's own truth. Needs a display with a window manager and the
// browsers; scripts/test provides them.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/x11/X11Desktop.h"
#include "play/PlayController.h"
#include "tests/e2e/PageTruth.h"
#include "tests/support/Browser.h"
#include "tests/support/RealTimeHost.h"

namespace zelbo {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using test::ParseTitle;
using test::Truth;
using test::GameUrl;

long long Ms(Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); }

// Where the page's top-left pixel lies in window coordinates: inside the window
// manager's frame, whose size the window manager announces.
Point PageOffset(WindowHandle window) {
  // The property lists the frame's widths in the order left, right, top, bottom, so the third
  // number is needed to get the top.
  const std::string command = "xprop -id " + std::to_string(window) + " _NET_FRAME_EXTENTS";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  char line[256] = {};
  const bool read = pipe && std::fgets(line, sizeof line, pipe);
  if (pipe) ::pclose(pipe);
  int left = 0, right = 0, top = 0;
  // For "_NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 20, 1" the scan starts after the equals sign and
  // gives left 1, right 1, top 20, so the page starts at {1, 20}. A window without the property
  // prints a line with no numbers to match, and a failed command gives no line: both leave {0, 0}.
  if (read) std::sscanf(std::strchr(line, '=') ? std::strchr(line, '=') + 1 : line, "%d, %d, %d", &left, &right, &top);
  return {left, top};
}

struct BrowserUnderTest {
  test::BrowserKind kind;
  const char* program;
};

// GoogleTest finds this by its name and parameter type, and prints the program's path instead of
// the raw bytes of the struct.
void PrintTo(const BrowserUnderTest& browser, std::ostream* out) { *out << browser.program; }

class ReferenceGameTest : public ::testing::TestWithParam<BrowserUnderTest> {
 protected:
  // A skip returns from here at once and the test body does not run, but TearDown still does, so
  // it must cope with a browser and controller that were never made.
  void SetUp() override {
    desktop = CreateX11Desktop();
    if (!desktop) GTEST_SKIP() << "no X display";
    if (!std::filesystem::exists(GetParam().program)) GTEST_SKIP() << "no " << GetParam().program;
    std::filesystem::create_directories(folder);
  }
  bool IsChromium() const { return GetParam().kind == test::BrowserKind::Chromium; }
  void TearDown() override {
    // The controller goes before the browser, so it is no longer there when the game's window
    // disappears.
    controller.reset();
    browser.reset();
    std::error_code ignored;
    // The overload with an error code does not throw, so a file that cannot be removed does not
    // fail the test.
    std::filesystem::remove_all(folder, ignored);
  }

  // Opens the game in a 1280 x 800 app window and waits until the page has painted.
  void OpenGame(const std::string& query) {
    browser = std::make_unique<test::Browser>(GetParam().kind, GetParam().program, GameUrl(query), 1280, 800);
    ASSERT_TRUE(browser->Started());
    const auto deadline = Clock::now() + 30s;
    // The window's name alone is not enough: the loop goes on until the title also carries the
    // page's counters. The test for NoWindow comes first, so no title is read before a window is
    // found.
    while (Clock::now() < deadline && (window == NoWindow || !Read())) {
      for (WindowHandle w : desktop->TopLevelWindows())
        if (desktop->WindowTitle(w).find("Reference Game") != std::string::npos) window = w;
      std::this_thread::sleep_for(50ms);
    }
    ASSERT_NE(window, NoWindow) << "no browser window showed the game";
    ASSERT_TRUE(Read()) << desktop->WindowTitle(window);
    // Taken before the controller is made, so the time to locate the game includes the
    // controller's own start. The polling above can make it about 50 ms late.
    painted = Clock::now();
    controller = std::make_unique<PlayController>(*desktop, host, host, host, settings, random, log, folder);
    host.Attach(*controller);
    controller->Start();
  }

  std::optional<Truth> Read() const { return ParseTitle(desktop->WindowTitle(window)); }

  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    return host.RunUntil(done, limit);
  }
  void RunFor(std::chrono::milliseconds time) { host.RunUntil(nullptr, time); }

  // Members are built in this order and destroyed in reverse: the log's path needs the folder, and
  // the controller is given references to the desktop, host, settings, random and log, which must
  // outlive it.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "zelbo-e2e";
  std::unique_ptr<Platform> desktop;
  test::RealTimeHost host;
  Settings settings;
  Random random{5};
  DebugLog log{folder / "debug.log"};
  std::unique_ptr<test::Browser> browser;
  std::unique_ptr<PlayController> controller;
  WindowHandle window = NoWindow;
  Clock::time_point painted;
};

TEST_P(ReferenceGameTest, FindsTheGameAndReadsWhatThePageShows) {
  OpenGame("x=520&y=240&seed=3");
  ASSERT_TRUE(RunUntil([&] { return controller->Game().IsLocated(); }, 20s));
  const long long located = Ms(Clock::now() - painted);
  std::printf("[ e2e      ] located %lld ms after the page was painted\n", located);
  EXPECT_LE(located, 4000);
  EXPECT_EQ(controller->Game().gameWindow, window);
  const Point offset = PageOffset(window);
  if (IsChromium()) {  // the page fills the window inside the frame
    // With a frame 1 wide at the left and 20 high at the top, the query's x=520 and y=240 must be
    // found at 521 and 260.
    EXPECT_EQ(controller->Game().originX, 520 + offset.x);
    EXPECT_EQ(controller->Game().originY, 240 + offset.y);
  }

  // Play a hint now and then, and at a dozen quiet moments compare what the assistant
  // reads with what the page says it shows.
  int compared = 0, agreed = 0;
  // The pauses run through 400, 550, 700, 850 and 1000 ms, so the reads do not keep step with the
  // game. Up to 40 tries are made to get 12 comparisons.
  for (int moment = 0; moment < 40 && compared < 12; ++moment) {
    RunFor(std::chrono::milliseconds(400 + 150 * (moment % 5)));
    const auto before = Read();
    // Read between two readings of the title: the comparison counts only if the page reported the
    // same state on both sides of it.
    const std::string state = controller->Game().GetGameState();
    const auto after = Read();
    if (!before || !after || before->state != after->state) continue;  // the page changed meanwhile
    ++compared;
    agreed += state == before->state;
    EXPECT_EQ(state, before->state) << "moment " << moment;
    // Reached only after a comparison, so a skipped moment plays no hint even when its number
    // divides by three.
    if (moment % 3 == 0) controller->OnPlayHint();
  }
  std::printf("[ e2e      ] state reads agreeing with the page: %d of %d\n", agreed, compared);
  EXPECT_GE(compared, 12);
}

TEST_P(ReferenceGameTest, AutoPlayCountsWhatThePageCounts) {
  OpenGame("seed=11");
  ASSERT_TRUE(RunUntil([&] { return controller->Game().IsLocated(); }, 20s));
  controller->ToggleAutoPlay();
  ASSERT_TRUE(controller->Running());
  RunFor(65s);
  controller->ToggleAutoPlay();
  // Let the last spin end and be counted by the monitoring that resumes.
  ASSERT_TRUE(RunUntil([&] { const auto t = Read(); return t && t->state[1] == 'X'; }, 15s));
  RunFor(2s);
  const auto truth = Read();
  ASSERT_TRUE(truth);
  std::printf("[ e2e      ] AutoPlay: assistant spins %d tokens %d best %d; page spins %d tokens %d best %d;"
              " %d clicks, %d off the buttons\n",
              controller->Spins(), controller->Tokens(), controller->Best(), truth->spins, truth->tokens, truth->best,
              truth->clicks, truth->stray);
  // Without a minimum, the equalities below would also hold for a game that was never played, with
  // zero on both sides.
  EXPECT_GE(truth->spins, 10);
  EXPECT_EQ(controller->Spins(), truth->spins);
  EXPECT_EQ(controller->Tokens(), truth->tokens);
  EXPECT_EQ(controller->Best(), truth->best);
  EXPECT_EQ(truth->stray, 0) << "every click the page registered landed on a game button" << desktop->WindowTitle(window);
}

void Xdotool(const std::string& arguments) {
  const std::string command = "xdotool " + arguments + " >/dev/null 2>&1";
  // A fatal assertion needs a function that returns void, and it ends only this helper: the
  // calling test goes on.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

TEST_P(ReferenceGameTest, FollowsTheWindowMovedResizedAndCovered) {
  if (!IsChromium()) GTEST_SKIP() << "the kiosk window fills the screen: it is not moved or resized";
  OpenGame("x=600&y=260&seed=5");
  ASSERT_TRUE(RunUntil([&] { return controller->Game().IsLocated(); }, 20s));
  RunFor(1500ms);  // confirmed: the origin's point shows the browser
  ASSERT_EQ(controller->Game().Locator().rememberedWindow, window);

  const int originX = controller->Game().originX;
  Xdotool("windowmove " + std::to_string(window) + " 200 120");
  RunFor(1500ms);
  EXPECT_TRUE(controller->Game().IsLocated()) << "followed after a move";
  // The window moves but its content does not move inside it, so an origin measured from the
  // window's corner must stay the same.
  EXPECT_EQ(controller->Game().originX, originX) << "the origin is relative to the window";

  Xdotool("windowsize " + std::to_string(window) + " 1200 760");
  const auto resized = Clock::now();
  // The game still counts as located just after the resize. This pause lets the change be noticed
  // first, so the wait below does not pass on the old position; the printed time therefore
  // includes these 600 ms.
  RunFor(600ms);
  ASSERT_TRUE(RunUntil([&] { return controller->Game().IsLocated(); }, 10s)) << "found again after a resize";
  std::printf("[ e2e      ] found again %lld ms after a resize\n", Ms(Clock::now() - resized));

  // Larger than the resized game window, 1400 x 900 against 1200 x 760. The %23 is an escaped #,
  // which would otherwise start the address's fragment.
  test::Browser cover(test::BrowserKind::Chromium, ZELBO_CHROMIUM, "data:text/html,<title>Cover</title><body style='background:%23468'>", 1400,
                      900);
  RunFor(4000ms);
  EXPECT_EQ(controller->Game().gameWindow, window) << "a window on top does not change the game window";
}

TEST_P(ReferenceGameTest, ZoomChangedByTheUser) {
  OpenGame("x=600&y=260&seed=8");
  ASSERT_TRUE(RunUntil([&] { return controller->Game().IsLocated(); }, 20s));
  RunFor(3500ms);  // past the new-window zoom reset
  // The key command names no window, so the keys go to whichever has the focus: the game must be
  // in front first.
  desktop->SetForegroundWindow(window);
  RunFor(500ms);
  Xdotool("key --clearmodifiers ctrl+plus");
  // Kept in a variable rather than asserted, so the status line is printed even when the zoom was
  // not followed.
  const bool followed = RunUntil([&] { return host.lines[StateLine] == "Monitoring at 110 %"; }, 10s);
  const std::string line = host.lines[StateLine];
  std::printf("[ e2e      ] zoomed in by the user: located %s, status \"%s\"\n",
              controller->Game().IsLocated() ? "yes" : "no", line.c_str());
  EXPECT_TRUE(followed) << "the game is read at the page's zoom: " << line;
  if (const auto truth = Read()) {
    EXPECT_EQ(controller->Game().GetGameState(), truth->state);
  }
  Xdotool("key --clearmodifiers ctrl+0");
  EXPECT_TRUE(RunUntil([&] { return host.lines[StateLine] == "Monitoring game..."; }, 10s)) << "found again at 100 %";
}

// Each test above runs once per browser. The function at the end supplies the name's suffix, which
// may hold only letters, digits and underscores, so the program's path would not do.
INSTANTIATE_TEST_SUITE_P(Browsers, ReferenceGameTest,
                         ::testing::Values(BrowserUnderTest{test::BrowserKind::Chromium, ZELBO_CHROMIUM},
                                           BrowserUnderTest{test::BrowserKind::Firefox, ZELBO_FIREFOX}),
                         [](const auto& param) {
                           return param.param.kind == test::BrowserKind::Chromium ? "Chromium" : "Firefox";
                         });

}  // namespace
}  // namespace zelbo
