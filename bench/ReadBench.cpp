// Reading the game: the letter recogniser on a line of digits, a full state read of a
// located game in a 1920 x 1080 window, after its capture, and a round of the six
// search phases over a page without the game in windows of 1920 x 1080 and 3840 x 2160.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/sim/SimDesktop.h"
#include "play/GameScreen.h"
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

struct Scene {
  Scene() {
    window = desktop.AddWindow({.className = "Chrome_WidgetWin_1", .title = "Slots", .rect = {0, 0, 1920, 1080}});
    desktop.SetForeground(window);
    PlatformBitmap page = test::BrowserPage(1920, 1080);
    test::GameLook look;
    look.winAmount = 1290;
    look.textTrigger = true;
    look.text = "1234567890";
    test::DrawGame(page, {1100, 600}, look);
    desktop.Pixels(window) = std::move(page);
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

}  // namespace
}  // namespace zelbo
