#pragma once
// The play controller's timers and message pumping on Windows: window timers on a
// message-only window of the calling thread, and PeekMessage pumping.

#include <cstdint>
#include <functional>

#include "platform/Platform.h"
#include "play/PlayController.h"

namespace zelbo {

class Win32TimerHost final : public TimerHost, public MessagePump {
 public:
  // Creates the message-only window; every call below must come from this thread.
  Win32TimerHost();
  ~Win32TimerHost() override;
  Win32TimerHost(const Win32TimerHost&) = delete;
  Win32TimerHost& operator=(const Win32TimerHost&) = delete;

  // Where the timers go; none until set.
  void SetHandler(std::function<void(int id)> handler) { handler_ = std::move(handler); }
  void Attach(PlayController& controller) {
    SetHandler([&controller](int id) { controller.OnTimer(id); });
  }

  // A window timer: periodic until killed; setting it again restarts it.
  void SetTimer(int id, std::uint32_t milliseconds) override;
  void KillTimer(int id) override;
  // Dispatches everything queued for the thread, without waiting.
  void PumpMessages() override;

  // Waits for messages and dispatches them until Quit (or WM_QUIT from elsewhere).
  void Run();
  void Quit();

  // Whether the message-only window could be made.
  [[nodiscard]] bool Ready() const { return window_ != 0; }

 private:
  static std::intptr_t __stdcall Procedure(void* window, unsigned message, std::uintptr_t wParam,
                                           std::intptr_t lParam);

  std::uintptr_t window_ = 0;
  std::function<void(int id)> handler_;
  bool quitting_ = false;
};

}  // namespace zelbo
