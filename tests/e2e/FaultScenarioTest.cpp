// What a user's desktop does to the game while the window plays it: the browser
// moved, resized, minimised, covered, closed and opened again; the page zoomed and
// reloaded; the user typing in another window or holding the mouse button. Through
// each the window (`zelbo --verbose`) must keep running, play must go on with its
// counters equal to the page's own account, and no click may land anywhere but on a
// game button: the page counts its stray clicks, and windows of the test fill the rest
// of the screen and count every press they get.
// Needs a display with a window manager, Chromium and xdotool; scripts/test provides
// them. The screen-size case runs under ZELBO_SCREEN on a display of that size.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/x11/X11Desktop.h"
#include "tests/e2e/Faults.h"
#include "tests/e2e/GameSession.h"
#include "tests/support/TempFolder.h"

namespace zelbo::e2e {
namespace {

using namespace std::chrono_literals;

struct Group {
  const char* name;
  const char* query;
  milliseconds spin;  // the page's shortest spin, from `spinms`
  std::vector<std::string> faults;
};

void PrintTo(const Group& group, std::ostream* out) { *out << group.name; }

std::string Title(GameSession& s) { return s.Desktop().WindowTitle(s.Game()); }

// ---- The runs ----------------------------------------------------------------------------

// The window and the game in a private folder, the test's windows on the screen.
class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    desktop = CreateX11Desktop();
    if (!desktop) GTEST_SKIP() << "no X display";
    if (!std::filesystem::exists(ZELBO_CHROMIUM)) GTEST_SKIP() << "no " << ZELBO_CHROMIUM;
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
    desk = Desk::Open(desktop->ScreenSize());
    ASSERT_TRUE(desk);
    session = std::make_unique<GameSession>(*desktop, *desk, temp.Path());
  }
  void TearDown() override {
    if (HasFailure() && session) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      std::string name = std::string("e2e-fault-") + info->name();
      for (char& c : name)
        if (c == '/') c = '-';
      session->SaveScreenshot(name);
      if (session->HasWindow()) std::printf("the window's errors:\n%s\n", session->ErrorOutput().c_str());
    }
    session.reset();
    desk.reset();
  }

  // The game at `place`, the window beside it and AutoPlay pressed in it.
  void StartPlaying(const std::string& query, Point place, Size size = {1280, 800}) {
    ASSERT_TRUE(session->OpenGame(query, place, size)) << "no browser window showed the game";
    ASSERT_TRUE(session->StartWindow());
    ASSERT_TRUE(session->Program().WaitForLine("line 0: Monitoring game...", 30s)) << "the window never found the game";
    ASSERT_TRUE(session->PressAutoPlay()) << "AutoPlay could not be pressed";
  }

  // The window ends cleanly when its close button is used.
  void ExpectCleanClose() {
    EXPECT_TRUE(session->Program().Running()) << "the window's process ended";
    EXPECT_EQ(session->CloseWindow(), std::optional<int>(0)) << "the window did not end cleanly when closed";
    const std::string errors = session->ErrorOutput();
    for (const char* report : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
      EXPECT_EQ(errors.find(report), std::string::npos) << errors;
  }

  test::TempFolder temp;
  std::unique_ptr<Platform> desktop;
  std::unique_ptr<Desk> desk;
  std::unique_ptr<GameSession> session;
};

class FaultScenarioTest : public SessionTest, public ::testing::WithParamInterface<Group> {};

TEST_P(FaultScenarioTest, PlayGoesOnWithExactCountsAndNoClickOffTheButtons) {
  const Group& group = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartPlaying(group.query, {600, 120}));
  GameSession& s = *session;

  auto last = s.QuietMoment(group.spin, 0ms, 60s);
  ASSERT_TRUE(last) << "no spin began: " << Title(s);
  ExpectEqual(*last, "before the faults");
  bool equal = true;
  Tally tally;
  for (const std::string& name : group.faults) {
    SCOPED_TRACE(name);
    const auto& all = AllFaults();
    const auto fault = std::find_if(all.begin(), all.end(), [&](const Fault& f) { return f.name == name; });
    ASSERT_NE(fault, all.end());
    PlayThrough(s, *fault, group.spin, *last, equal, tally);
    if (HasFatalFailure()) return;
  }
  ExpectCleanClose();
}

// Grouped to share a browser and a window. Spins last long where the faults must be
// over before the spin under way ends; those that keep the counters equal come first.
INSTANTIATE_TEST_SUITE_P(
    Faults, FaultScenarioTest,
    ::testing::Values(Group{"WindowManager", "seed=11&spinms=3000-3000", 3000ms,
                            {"Moved", "Resized", "MinimisedAndRestored", "CoveredByAnotherProgram",
                             "CoveredKeepingTheFocus"}},
                      Group{"User", "seed=5&spinms=9000-9000", 9000ms,
                            {"TypingElsewhere", "HeldOnAutoPlay", "HeldOffTheGame"}},
                      Group{"Page", "seed=7&spinms=3000-3000", 3000ms,
                            {"ZoomedAndReset", "ReloadedMidSpin", "ClosedAndReopened"}}),
    [](const auto& param) { return std::string(param.param.name); });

// On a screen of another size (ZELBO_SCREEN=WIDTHxHEIGHTxDEPTH, given by the
// screen-size test entries): the game is found and played with exact counts.
class ScreenSizeTest : public SessionTest {};

TEST_F(ScreenSizeTest, TheGameIsFoundAndPlayedWithExactCounts) {
  const char* asked = std::getenv("ZELBO_SCREEN");
  if (!asked) GTEST_SKIP() << "run by the screen-size entries, with ZELBO_SCREEN";
  Size expected;
  ASSERT_EQ(std::sscanf(asked, "%dx%d", &expected.width, &expected.height), 2) << asked;
  const Size screen = desktop->ScreenSize();
  ASSERT_EQ(screen.width, expected.width);
  ASSERT_EQ(screen.height, expected.height);

  // The whole browser on the screen, right of the program's window: on a small
  // screen a smaller browser with the game nearer its corner (out of its left third),
  // on a large one far from the origin.
  const bool small = screen.width < 1600;
  const Size size = small ? Size{700, 600} : Size{1280, 800};
  const Point place = small ? Point{300, 100} : Point{screen.width - 1280 - 240, screen.height - 800 - 200};
  ASSERT_NO_FATAL_FAILURE(StartPlaying(small ? "seed=9&x=300&y=150" : "seed=9", place, size));

  GameSession& s = *session;
  const auto first = s.QuietMoment(2000ms, 0ms, 60s);
  ASSERT_TRUE(first) << "no spin began: " << Title(s);
  ExpectEqual(*first, "first spin");
  std::optional<Moment> later;
  while ((later = s.QuietMoment(2000ms, 0ms, 60s)) && later->page.spins < first->page.spins + 4) {
  }
  ASSERT_TRUE(later) << "play did not go on: " << Title(s);
  ExpectEqual(*later, "later");
  ExpectNoWrongPress(*desk, "after play");
  ExpectCleanClose();
}

}  // namespace
}  // namespace zelbo::e2e
