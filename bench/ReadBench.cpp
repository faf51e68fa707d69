// Reading the game: the letter recogniser on a line of digits, a full state read of a
// located game in a 1920 x 1080 window, after its capture, shown at its size and at
// 150 % (by nearest pixels and smoothed), a round of the six search phases over a page
// without the game in windows of 1920 x 1080 and 3840 x 2160, and finding a game shown
// at 150 % there: the six searches that miss it, the probe that measures its scale and
// the search at that scale.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/sim/SimDesktop.h"
#include "play/GameScreen.h"
#include "play/ReasonProbe.h"
#include "screen/TextRecog.h"
#include "tests/support/GameScene.h"

namespace zelbo {
namespace {

// The screen as it was captured once: later captures copy from it instead of composing
// windows again, so that a state read is timed apart from producing the pixels.
class FrozenScreen final : public Platform {
 public:
  explicit FrozenScreen(SimDesktop& desktop) : desktop_(desktop) {
    const Size s = desktop.ScreenSize();
    desktop.CaptureScreen(0, 0, s.width, s.height, screen_);
  }
  std::vector<WindowHandle> TopLevelWindows() const override { return desktop_.TopLevelWindows(); }
  std::vector<WindowHandle> DescendantWindows(WindowHandle w) const override { return desktop_.DescendantWindows(w); }
  bool IsWindow(WindowHandle w) const override { return desktop_.IsWindow(w); }
  bool IsWindowVisible(WindowHandle w) const override { return desktop_.IsWindowVisible(w); }
  bool IsMinimised(WindowHandle w) const override { return desktop_.IsMinimised(w); }
  std::string WindowTitle(WindowHandle w) const override { return desktop_.WindowTitle(w); }
  std::string WindowClass(WindowHandle w) const override { return desktop_.WindowClass(w); }
  bool GetWindowRect(WindowHandle w, Rect& r) const override { return desktop_.GetWindowRect(w, r); }
  WindowHandle ParentWindow(WindowHandle w) const override { return desktop_.ParentWindow(w); }
  WindowHandle DesktopWindow() const override { return desktop_.DesktopWindow(); }
  WindowHandle WindowFromPoint(Point p) const override { return desktop_.WindowFromPoint(p); }
  WindowHandle ForegroundWindow() const override { return desktop_.ForegroundWindow(); }
  bool SetForegroundWindow(WindowHandle w) override { return desktop_.SetForegroundWindow(w); }
  WindowHandle FindWindow(std::string_view c, std::string_view t) const override { return desktop_.FindWindow(c, t); }
  bool IsBrowserWindow(WindowHandle w) const override { return desktop_.IsBrowserWindow(w); }
  bool IsShellWindow(WindowHandle w) const override { return desktop_.IsShellWindow(w); }
  Point CursorPos() const override { return desktop_.CursorPos(); }
  void SetCursorPos(Point p) override { desktop_.SetCursorPos(p); }
  bool SendMouseMove(Point p) override { return desktop_.SendMouseMove(p); }
  bool SendMouseButton(MouseButton b, bool down) override { return desktop_.SendMouseButton(b, down); }
  bool SendKey(Key k, bool down) override { return desktop_.SendKey(k, down); }
  bool IsButtonDown(MouseButton b) const override { return desktop_.IsButtonDown(b); }
  bool IsKeyDown(Key k) const override { return desktop_.IsKeyDown(k); }
  bool ButtonsSwapped() const override { return desktop_.ButtonsSwapped(); }
  Size ScreenSize() const override { return desktop_.ScreenSize(); }
  bool CaptureScreen(int left, int top, int width, int height, PlatformBitmap& out) override {
    if (out.Width() != width || out.Height() != height || out.BitsPerPixel() != 24)
      out = PlatformBitmap::Create(width, height, 24);
    out.Fill(0);
    out.Draw(screen_, -left, -top);
    return true;
  }
  void DrawFrame(WindowHandle w, const Rect& r, Colour c) override { desktop_.DrawFrame(w, r, c); }
  std::uint32_t TickCount() const override { return desktop_.TickCount(); }
  void Sleep(std::uint32_t ms) override { desktop_.Sleep(ms); }
  std::chrono::system_clock::time_point LocalTime() const override { return desktop_.LocalTime(); }

 private:
  SimDesktop& desktop_;
  PlatformBitmap screen_;
};

// The game in a 1920 x 1080 window, shown at `percent` (its page that much smaller).
struct Scene {
  explicit Scene(int percent = 100, bool smooth = false) {
    window = desktop.AddWindow({.className = "Chrome_WidgetWin_1", .title = "Slots", .rect = {0, 0, 1920, 1080}});
    desktop.SetForeground(window);
    PlatformBitmap page = test::BrowserPage(1920 * 100 / percent, 1080 * 100 / percent);
    test::GameLook look;
    look.winAmount = 1290;
    look.textTrigger = true;
    look.text = "1234567890";
    test::DrawGame(page, {1100 * 100 / percent, 600 * 100 / percent}, look);
    desktop.Pixels(window) = percent == 100 ? std::move(page) : test::ShownAt(page, 1920, 1080, percent, smooth);
  }
  SimDesktop desktop{{1920, 1080}};
  WindowHandle window;
  std::filesystem::path folder = std::filesystem::temp_directory_path();
};

void BM_ReadTextLine(benchmark::State& state) {
  Scene scene;
  ScreenReader reader(scene.desktop);
  reader.TakeSnapshot(scene.window);
  DebugLog log(scene.folder / "zelbo-bench.log");
  TextRecog recog(reader, log, scene.folder);
  recog.SetTarget(scene.window, 1100, 600, DefaultLetterSection);
  std::string text;
  for (auto _ : state) {
    text = recog.ReadText(1100 - 89, 600 + 102, 1100 + 13, 600 + 117, Rgb(255, 255, 255), 0, false, 25, 1, true);
    benchmark::DoNotOptimize(text);
  }
  if (text != "1234567890") state.SkipWithError(("read " + text).c_str());
}

// A search near the last match and the state read after it, as every monitoring pass
// does; the capture is a copy of a frozen screen.
void StateRead(benchmark::State& state, bool partial) {
  Scene scene;
  FrozenScreen screen(scene.desktop);
  Random random;
  DebugLog log(scene.folder / "zelbo-bench.log");
  SyntheticInput input(screen, scene.desktop, random);
  GameScreen game(input, log, scene.folder);
  game.SetPartialSnapshots(partial);
  while (!game.LocateGame()) {
  }
  std::string s;
  for (auto _ : state) {
    game.Reading().textValue = 0;  // read the text line every time, the worst case
    s = game.GetGameState();
    benchmark::DoNotOptimize(s);
  }
  if (s != "XXX5..X") state.SkipWithError(("state " + s).c_str());
}
void BM_StateRead_Partial(benchmark::State& state) { StateRead(state, true); }

// Searches as the window does until the game shown at 150 % is found: the six phases
// (which may take the enlarged stripe, then measured around it), the probe that
// measures its scale, the search near its anchor at that scale. True when found; the
// game is then read at its scale.
bool FindScaled(GameScreen& game, ReasonProbe& probe) {
  auto follow = [&game](const std::optional<ScaleMatch>& match) {
    return match && match->percent != 100 &&
           game.FollowScale(game.gameWindow, match->factor, match->percent, match->centre, match->resource) &&
           game.LocateGame();
  };
  for (int phase = 0; phase < 6; ++phase)
    if (game.LocateGame())  // the enlarged stripe taken at 100 %, then measured
      return follow(probe.MeasureAround(game.gameWindow, {game.originX, game.originY}));
  probe.Probe(NoWindow, game.gameWindow, game.WholeWindowSnapshot());
  return follow(probe.LastScaled());
}

// The state read of a game located at 150 %, as every monitoring pass at that scale
// does: the part of the window around the game read and taken back to the page's
// pixels, then read as at 100 %.
void StateReadAt150(benchmark::State& state, bool smooth) {
  Scene scene(150, smooth);
  FrozenScreen screen(scene.desktop);
  Random random;
  DebugLog log(scene.folder / "zelbo-bench.log");
  SyntheticInput input(screen, scene.desktop, random);
  GameScreen game(input, log, scene.folder);
  ReasonProbe probe(screen);
  if (!FindScaled(game, probe)) {
    state.SkipWithError("the game at 150 % was not found");
    return;
  }
  std::string s;
  for (auto _ : state) {
    game.Reading().textValue = 0;
    s = game.GetGameState();
    benchmark::DoNotOptimize(s);
  }
  if (s != "XXX5..X" || game.Reading().textValue != 1234567890) state.SkipWithError(("state " + s).c_str());
}
void BM_StateRead_At150(benchmark::State& state) { StateReadAt150(state, false); }
void BM_StateRead_At150_Smoothed(benchmark::State& state) { StateReadAt150(state, true); }

// Finding the game shown at 150 % from nothing: six searches at 100 %, the probe, the
// grid and the search at 150 %.
void BM_FindGameAt150(benchmark::State& state) {
  Scene scene(150, false);
  FrozenScreen screen(scene.desktop);
  Random random;
  DebugLog log(scene.folder / "zelbo-bench.log");
  SyntheticInput input(screen, scene.desktop, random);
  bool found = true;
  for (auto _ : state) {
    GameScreen game(input, log, scene.folder);
    ReasonProbe probe(screen);
    found = found && FindScaled(game, probe);
  }
  if (!found) state.SkipWithError("the game at 150 % was not found");
}

// A monitoring pass's search near the game at 150 % and nothing else read: what the
// search costs once the game is followed at that scale.
void BM_LocateAt150(benchmark::State& state) {
  Scene scene(150, false);
  FrozenScreen screen(scene.desktop);
  Random random;
  DebugLog log(scene.folder / "zelbo-bench.log");
  SyntheticInput input(screen, scene.desktop, random);
  GameScreen game(input, log, scene.folder);
  ReasonProbe probe(screen);
  if (!FindScaled(game, probe)) {
    state.SkipWithError("the game at 150 % was not found");
    return;
  }
  bool located = true;
  for (auto _ : state) located = located && game.LocateGame();
  if (!located) state.SkipWithError("lost the game at 150 %");
}
void BM_StateRead_WholeWindow(benchmark::State& state) { StateRead(state, false); }

// Six search passes, one of each phase, over a browser page without the game: capture
// (a copy of a frozen screen) and matching, as each search tick does.
void SearchRound(benchmark::State& state, bool partial) {
  const int width = int(state.range(0)), height = width * 9 / 16;
  SimDesktop desktop{{width, height}};
  const WindowHandle window =
      desktop.AddWindow({.className = "Chrome_WidgetWin_1", .title = "Page", .rect = {0, 0, width, height}});
  desktop.SetForeground(window);
  desktop.Pixels(window) = test::BrowserPage(width, height);
  FrozenScreen screen(desktop);
  Random random;
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  DebugLog log(folder / "zelbo-bench.log");
  SyntheticInput input(screen, desktop, random);
  GameScreen game(input, log, folder);
  game.SetPartialSnapshots(partial);
  bool found = false;
  for (auto _ : state)
    for (int phase = 0; phase < 6; ++phase) found |= game.LocateGame();
  if (found) state.SkipWithError("found a game on a page without one");
}
void BM_SearchRound_Partial(benchmark::State& state) { SearchRound(state, true); }
void BM_SearchRound_WholeWindow(benchmark::State& state) { SearchRound(state, false); }

BENCHMARK(BM_ReadTextLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchRound_Partial)->Arg(1920)->Arg(3840)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchRound_WholeWindow)->Arg(1920)->Arg(3840)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StateRead_Partial)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StateRead_WholeWindow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StateRead_At150)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StateRead_At150_Smoothed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LocateAt150)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindGameAt150)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelbo
