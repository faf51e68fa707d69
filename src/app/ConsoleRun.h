#pragma once
// `zelbo run`: the play controller against the real desktop, without the window.
// Status lines go to standard output as they change; at the end one JSON line with
// the counters.

#include <functional>
#include <memory>

#include "platform/Platform.h"
#include "play/PlayController.h"

namespace zelbo {

// Arguments after the word "run". Exit status 0; 1 when the desktop refused to be used (the
// screen share refused on Wayland); 2 for bad arguments or no display.
// Each desktop's program defines it, on the event loop it has.
int RunConsole(int argc, char** argv);

// The desktop and event loop `zelbo run` plays on.
class ConsoleLoop {
 public:
  virtual ~ConsoleLoop() = default;
  // The desktop, or null after saying on stderr why there is none.
  virtual std::unique_ptr<Platform> OpenDesktop() = 0;
  virtual TimerHost& Timers() = 0;
  virtual MessagePump& Pump() = 0;
  // Sends the timers to the controller.
  virtual void Attach(PlayController& controller) = 0;
  // Runs the loop, calling `watch` every half second, until Quit, an interrupt
  // (Ctrl+C, SIGTERM) or, when `seconds` is above 0, that many seconds.
  virtual void Run(const std::function<void()>& watch, int seconds) = 0;
  virtual void Quit() = 0;
};

// The command on a given loop.
int RunConsoleOn(ConsoleLoop& loop, int argc, char** argv);

}  // namespace zelbo
