// `zelbo run` on X11 or Wayland, on Qt's event loop.

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdio>

#include "app/ConsoleRun.h"
#include "app/DesktopChoice.h"
#include "app/QtPlayHost.h"

namespace zelbo {
namespace {

// Signal handlers may not safely call into Qt, so they only set this flag, and the timer in Run
// turns it into a quit.
std::atomic<bool> interrupted{false};

class QtConsoleLoop final : public ConsoleLoop {
 public:
  std::unique_ptr<Platform> OpenDesktop() override { return OpenChosenDesktop("zelbo run"); }
  TimerHost& Timers() override { return host_; }
  MessagePump& Pump() override { return host_; }
  void Attach(PlayController& controller) override { host_.Attach(controller); }

  // Blocks until a signal, the time limit or Quit ends the event loop. The lambda may capture by
  // reference because the timer is destroyed when Run returns.
  void Run(const std::function<void()>& watch, int seconds) override {
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      // A signal is acted on at the next tick, up to about 500 ms later, and watch still runs once
      // more in that tick.
      if (interrupted) QCoreApplication::quit();
      watch();
    });
    // Seldom: each wake-up costs the process time it is meant to spend asleep.
    timer.start(500);
    // Zero or a negative number of seconds means no time limit.
    if (seconds > 0) QTimer::singleShot(seconds * 1000, QCoreApplication::instance(), &QCoreApplication::quit);
    std::signal(SIGINT, [](int) { interrupted = true; });
    std::signal(SIGTERM, [](int) { interrupted = true; });
    QCoreApplication::exec();
  }
  void Quit() override { QCoreApplication::quit(); }

 private:
  QtTimerHost host_;
};

}  // namespace

int RunConsole(int argc, char** argv) {
  // Qt gets an argument list of its own, so it never sees the command's. It keeps references to
  // both variables, so they are declared before app and outlive it.
  int qtArgc = 1;
  char name[] = "zelbo";
  char* qtArgv[] = {name, nullptr};
  QCoreApplication app(qtArgc, qtArgv);
  QtConsoleLoop loop;
  return RunConsoleOn(loop, argc, argv);
}

}  // namespace zelbo
