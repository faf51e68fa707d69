#include "app/ConsoleRun.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <string>

#include "app/QtPlayHost.h"
#include "platform/x11/X11Desktop.h"
#include "play/GameScreen.h"
#include "play/PlayController.h"
#include "play/SettingsStore.h"

namespace zelbo {
namespace {

std::atomic<bool> interrupted{false};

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
    if (lines_[line] == text) return;
    lines_[line] = text;
    Print("line " + std::to_string(line) + ": " + text);
  }
  void SetAutoPlayLook(bool running) override { Print(running ? "AutoPlay on" : "AutoPlay off"); }
  void SetStateCode(const std::string& state) override { lastState = state; }
  void ShowHint(const MoveList& moves) override {
    if (!hints_) return;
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

int RunConsole(int argc, char** argv) {
  bool autoplay = false, hints = false;
  int seconds = 0;
  std::filesystem::path config;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--autoplay") {
      autoplay = true;
    } else if (arg == "--hint") {
      hints = true;
    } else if (arg == "--seconds" && i + 1 < argc) {
      seconds = std::atoi(argv[++i]);
      if (seconds <= 0) return Usage();
    } else if (arg == "--config" && i + 1 < argc) {
      config = argv[++i];
    } else {
      return Usage();
    }
  }

  int qtArgc = 1;
  char name[] = "zelbo";
  char* qtArgv[] = {name, nullptr};
  QCoreApplication app(qtArgc, qtArgv);

  std::unique_ptr<Platform> desktop = CreateX11Desktop();
  if (!desktop) {
    std::fprintf(stderr, "zelbo run: cannot open the X display (is DISPLAY set?)\n");
    return 2;
  }

  const std::filesystem::path programFolder = GetProgramDirectory();
  if (config.empty()) config = SettingsFilePath(programFolder);
  Settings settings;
  LoadSettings(settings, config);

  Random random(std::uint32_t(std::chrono::system_clock::now().time_since_epoch().count()));
  DebugLog log(programFolder / DebugLogFileName);
  QtTimerHost host;
  ConsoleStatus status(hints);
  PlayController controller(*desktop, host, host, status, settings, random, log, programFolder);
  host.Attach(controller);
  controller.Start();

  QTimer watch;
  bool started = false;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (interrupted) app.quit();
    if (autoplay && !started && controller.Game().IsLocated()) {
      started = true;
      controller.ToggleAutoPlay();
    }
  });
  // Seldom: each wake-up costs the process time it is meant to spend asleep.
  watch.start(500);
  if (seconds > 0) QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
  std::signal(SIGINT, [](int) { interrupted = true; });
  std::signal(SIGTERM, [](int) { interrupted = true; });

  app.exec();
  if (controller.Running()) controller.ToggleAutoPlay();

  QJsonObject result;
  result["spins"] = controller.Spins();
  result["tokens"] = controller.Tokens();
  result["best"] = controller.Best();
  result["located"] = controller.Game().IsLocated();
  result["last_state"] = status.lastState.size() == 7 ? QJsonValue(QString::fromStdString(status.lastState))
                                                      : QJsonValue(QJsonValue::Null);
  std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
  return 0;
}

}  // namespace zelbo
