// The console commands on Windows: `run` on the Win32 backend and its message loop,
// `inspect` and `screenshot` with image files through the Imaging Component.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "app/ConsoleRun.h"
#include "app/Inspect.h"
#include "app/InspectReport.h"
#include "app/Screenshot.h"
#include "app/win32/WicImages.h"
#include "platform/win32/Win32Desktop.h"
#include "platform/win32/Win32TimerHost.h"

namespace zelbo {
namespace {

std::atomic<bool> interrupted{false};

BOOL WINAPI OnConsoleEvent(DWORD) {
  interrupted = true;
  return TRUE;
}

// Timer ids of the loop's own, clear of the controller's.
constexpr int WatchTimer = 901;
constexpr int EndTimer = 902;

class Win32ConsoleLoop final : public ConsoleLoop {
 public:
  std::unique_ptr<Platform> OpenDesktop() override {
    if (!host_.Ready()) {
      std::fprintf(stderr, "zelbo run: cannot make the message window (error %lu)\n", GetLastError());
      return nullptr;
    }
    return std::make_unique<Win32Desktop>();
  }
  TimerHost& Timers() override { return host_; }
  MessagePump& Pump() override { return host_; }
  void Attach(PlayController& controller) override { controller_ = &controller; }

  void Run(const std::function<void()>& watch, int seconds) override {
    host_.SetHandler([&](int id) {
      if (id == WatchTimer) {
        if (interrupted) host_.Quit();
        watch();
      } else if (id == EndTimer) {
        host_.Quit();
      } else if (controller_) {
        controller_->OnTimer(id);
      }
    });
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    // Seldom: each wake-up costs the process time it is meant to spend asleep.
    host_.SetTimer(WatchTimer, 500);
    if (seconds > 0) host_.SetTimer(EndTimer, std::uint32_t(seconds) * 1000);
    host_.Run();
    host_.KillTimer(WatchTimer);
    host_.KillTimer(EndTimer);
  }
  void Quit() override { host_.Quit(); }

 private:
  Win32TimerHost host_;
  PlayController* controller_ = nullptr;
};

}  // namespace

int RunConsole(int argc, char** argv) {
  Win32ConsoleLoop loop;
  return RunConsoleOn(loop, argc, argv);
}

int RunInspect(int argc, char** argv) {
  std::string file;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!arg.empty() && arg[0] != '-' && file.empty()) {
      file = arg;
    } else {
      std::fprintf(stderr, "Usage: zelbo inspect FILE\n");
      return 2;
    }
  }
  if (file.empty()) {
    std::fprintf(stderr, "Usage: zelbo inspect FILE\n");
    return 2;
  }
  std::string error;
  const PlatformBitmap picture = ReadImageFile(file, error);
  if (picture.IsNull()) {
    std::fprintf(stderr, "zelbo inspect: cannot read %s: %s\n", file.c_str(), error.c_str());
    return 2;
  }
  const InspectReport report = InspectPicture(picture);
  std::fwrite(report.json.data(), 1, report.json.size(), stdout);
  std::fputc('\n', stdout);
  return 0;
}

int RunScreenshot(int argc, char** argv) {
  if (argc != 1) {
    std::fprintf(stderr, "Usage: zelbo screenshot FILE.png\n");
    return 2;
  }
  Win32Desktop desktop;
  const Size screen = desktop.ScreenSize();
  PlatformBitmap capture;
  if (!desktop.CaptureScreen(0, 0, screen.width, screen.height, capture)) {
    std::fprintf(stderr, "zelbo screenshot: the screen could not be captured\n");
    return 1;
  }
  std::string error;
  if (!WritePngFile(capture, argv[0], error)) {
    std::fprintf(stderr, "zelbo screenshot: cannot write %s: %s\n", argv[0], error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace zelbo
