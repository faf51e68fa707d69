/*
 * Plays the game from the console: it parses the options, opens the desktop of the given loop and
 * drives a PlayController whose status calls are printed as lines of text. The controller is
 * attached to the loop's timers before it is started. While the loop runs, its periodic callback
 * decides when autoplay begins and whether the run ends early. Afterwards autoplay is stopped and
 * the summary is printed as the last line.
 */
#include "app/ConsoleRun.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "app/ConsoleJson.h"
#include "play/GameScreen.h"
#include "play/SettingsStore.h"

namespace zelbo {
namespace {

const char* MoveName(MoveCode move) {
  switch (move) {
    case Spin: return "Spin";
    case BetOne: return "BetOne";
    case BetMax: return "BetMax";
    case Play: return "Play";
    case Button5: return "Button5";
    case AnchorButton: return "AnchorButton";
  }
  return "?";
}

// Prints what the main window would show.
class ConsoleStatus final : public StatusSink {
 public:
  explicit ConsoleStatus(bool hints) : hints_(hints) {}

  void SetStatusText(int line, const std::string& text) override {
    // A line not seen before gets an empty entry here, so an empty first text prints nothing.
    if (lines_[line] == text) return;
    lines_[line] = text;
    Print("line " + std::to_string(line) + ": " + text);
  }
  void SetAutoPlayLook(bool running) override { Print(running ? "AutoPlay on" : "AutoPlay off"); }
  void SetStateCode(const std::string& state) override { lastState = state; }
  void ShowHint(const MoveList& moves) override {
    if (!hints_) return;
    // Only the first move is named. It is compared with the last hint printed, so the same advice
    // from successive reads appears once.
    const std::string hint = moves.empty() ? "nothing to do" : MoveName(moves.front());
    if (hint == lastHint_) return;
    lastHint_ = hint;
    Print("hint: " + hint);
  }
  [[nodiscard]] bool IsAutoPlayButtonAt(Point) const override { return false; }
  void HideToTray() override {}

  std::string lastState;

 private:
  static void Print(const std::string& text) {
    std::printf("%s\n", text.c_str());
    // Output to a pipe or a file is buffered in blocks; the flush lets a reader see each change as
    // it happens.
    std::fflush(stdout);
  }

  bool hints_;
  std::map<int, std::string> lines_;
  std::string lastHint_;
};

int Usage() {
  std::fprintf(stderr, "Usage: zelbo run [--autoplay] [--hint] [--seconds N] [--config PATH]\n");
  return 2;
}

}  // namespace

int RunConsoleOn(ConsoleLoop& loop, int argc, char** argv) {
  bool autoplay = false, hints = false;
  int seconds = 0;
  std::filesystem::path config;
  // An option that needs a value but comes last fails its i + 1 < argc test and ends in the usage
  // message, like an unknown word.
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--autoplay") {
      autoplay = true;
    } else if (arg == "--hint") {
      hints = true;
    } else if (arg == "--seconds" && i + 1 < argc) {
      // atoi gives 0 for text that is not a number, so `--seconds abc` is refused just as 0 and
      // negative numbers are. Without the option, seconds stays 0 and the loop has no time limit.
      seconds = std::atoi(argv[++i]);
      if (seconds <= 0) return Usage();
    } else if (arg == "--config" && i + 1 < argc) {
      config = argv[++i];
    } else {
      return Usage();
    }
  }

  std::unique_ptr<Platform> desktop = loop.OpenDesktop();
  if (!desktop) return 2;

  const std::filesystem::path programFolder = GetProgramDirectory();
  if (config.empty()) config = SettingsFilePath(programFolder);
  Settings settings;
  LoadSettings(settings, config);

  Random random(std::uint32_t(std::chrono::system_clock::now().time_since_epoch().count()));
  DebugLog log(programFolder / DebugLogFileName);
  ConsoleStatus statusLines(hints);
  // What the controller is given here is declared before it, and so is destroyed after it.
  PlayController controller(*desktop, loop.Pump(), loop.Timers(), statusLines, settings, random, log, programFolder);
  loop.Attach(controller);
  controller.Start();

  bool started = false;
  int status = 0;
  loop.Run(
      [&] {
        // A share the user refused (Wayland) is not asked again: the run ends, saying so.
        if (const DesktopAccess access = desktop->Access(); access.state == DesktopAccess::State::Denied) {
          statusLines.SetStatusText(StateLine, access.text);
          status = 1;
          loop.Quit();
          return;
        }
        // Autoplay has to wait until the game is located. The started flag makes this happen once:
        // a toggle on each call would switch play on and off in turn, and play that stops by
        // itself is not started again.
        if (autoplay && !started && controller.Game().IsLocated()) {
          started = true;
          controller.ToggleAutoPlay();
        }
      },
      seconds);
  // The toggle works both ways, so without the Running test it would start play at the end of a
  // run that was idle.
  if (controller.Running()) controller.ToggleAutoPlay();

  std::printf("%s\n", RunSummaryJson({.spins = controller.Spins(),
                                      .tokens = controller.Tokens(),
                                      .best = controller.Best(),
                                      .located = controller.Game().IsLocated(),
                                      .lastState = statusLines.lastState})
                          .c_str());
  return status;
}

}  // namespace zelbo
