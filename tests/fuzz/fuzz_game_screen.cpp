// The locator and the state reader on game windows built from the input (see
// SceneInput.h): every state must be well formed, and once the game is found, a locator
// capturing only the part of the window it reads must answer as one capturing all of
// it (before that the two do the same work, so the second runs only then).

#include <array>
#include <cstddef>
#include <filesystem>
#include <cstdint>
#include <string>

#include "platform/sim/SimDesktop.h"
#include "play/GameScreen.h"
#include "tests/fuzz/FuzzInput.h"
#include "tests/fuzz/SceneInput.h"

namespace zelbo::fuzz {
namespace {

constexpr int Margin = 8;  // desktop around the window, so captures reach past its edges

struct Reading {
  bool found = false;  // by the search phases before the state was read
  bool located = false;
  Point origin;
  std::string state;
  int bet = 0, win = 0, text = 0, winTotal = 0;
  std::array<Point, 7> clicks{};
  bool operator==(const Reading&) const = default;
};

void CheckState(const std::string& state) {
  if (state == NoGameState()) return;
  ZELBO_FUZZ_CHECK(state.size() == 7);
  for (std::size_t i = 0; i < state.size(); ++i) {
    if (i == 3) ZELBO_FUZZ_CHECK(state[i] >= '0' && state[i] <= '9');
    else ZELBO_FUZZ_CHECK(state[i] == '.' || state[i] == 'X');
  }
}

Reading Read(GameScreen& screen, bool locateFirst) {
  Reading r;
  if (locateFirst) {
    // The search phases in turn, as a fresh locator goes through them.
    for (int phase = 1; phase <= 6 && !r.found; ++phase) {
      r.found = screen.LocateGame();
      if (!screen.HasGameWindow()) break;
    }
  }
  r.state = screen.GetGameState();
  CheckState(r.state);
  r.located = screen.IsLocated();
  r.origin = {screen.originX, screen.originY};
  r.bet = screen.ReadBetLevel();
  r.win = screen.ReadWinAmount();
  ZELBO_FUZZ_CHECK(r.bet >= 0 && r.win >= 0);
  r.text = screen.Reading().textValue;
  r.winTotal = screen.Reading().winTotal;
  r.clicks = screen.clickPoints;
  return r;
}

}  // namespace
}  // namespace zelbo::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zelbo;
  using namespace zelbo::fuzz;
  InputReader in({data, size});
  // How far the page moves between the first and the second read.
  const int dx = in.U8() % 41 - 20, dy = in.U8() % 41 - 20;
  const SceneSpec scene = SceneSpec::Read(in);

  SimDesktop desktop({scene.width + 2 * Margin, scene.height + 2 * Margin});
  const WindowHandle browser = desktop.AddWindow(
      {.className = "Chrome_WidgetWin_1",
       .title = "Slots - Browser",
       .rect = {Margin, Margin, Margin + scene.width, Margin + scene.height}});
  desktop.SetForeground(browser);
  desktop.Pixels(browser) = scene.Render(desktop);

  const std::filesystem::path& folder = ScratchFolder("game-screen");
  Random random(1);
  DebugLog log(folder / "debug.log");
  SyntheticInput input(desktop, desktop, random);
  GameScreen whole(input, log, folder), part(input, log, folder);
  whole.SetPartialSnapshots(false);
  std::size_t traced = 0;
  part.SetTrace([&traced](const std::string& line) { traced += line.size(); });

  const Reading first = Read(part, true);
  // Not found by the search: no pass looked at a part of the window.
  if (!first.found) return 0;
  ZELBO_FUZZ_CHECK(Read(whole, true) == first);

  // The page moves under the game: the search near the last match follows it.
  PlatformBitmap moved = PlatformBitmap::Create(scene.width, scene.height, 24);
  moved.Fill(test::PageColour);
  moved.Draw(desktop.Pixels(browser), dx, dy);
  desktop.Pixels(browser) = std::move(moved);
  const Reading second = Read(part, false);
  ZELBO_FUZZ_CHECK(Read(whole, false) == second);
  return 0;
}
