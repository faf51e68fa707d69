#pragma once
// Window timers and message pumping on the real clock, for tests that drive the play
// controller against a real desktop without a user-interface toolkit.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/Platform.h"
#include "play/PlayController.h"

namespace zelbo::test {

class RealTimeHost final : public TimerHost, public MessagePump, public StatusSink {
 public:
  using Clock = std::chrono::steady_clock;

  void Attach(PlayController& controller) { controller_ = &controller; }

  void SetTimer(int id, std::uint32_t milliseconds) override {
    timers_[id] = {std::chrono::milliseconds(milliseconds), Clock::now() + std::chrono::milliseconds(milliseconds)};
  }
  void KillTimer(int id) override { timers_.erase(id); }

  // Fires every due timer once, like a window's message queue.
  void PumpMessages() override {
    const auto now = Clock::now();
    std::vector<int> due;
    for (const auto& [id, timer] : timers_)
      if (timer.due <= now) due.push_back(id);
    for (int id : due) {
      auto it = timers_.find(id);
      if (it == timers_.end() || it->second.due > now) continue;  // killed or re-armed meanwhile
      it->second.due = now + it->second.period;
      controller_->OnTimer(id);
    }
  }

  // Runs the loop until `done` or the time is up; true when done.
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
      PumpMessages();
      if (done && done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  void SetStatusText(int line, const std::string& text) override { lines[line] = text; }
  void SetAutoPlayLook(bool running) override { autoPlayLook = running; }
  void SetStateCode(const std::string& state) override { lastState = state; }
  void ShowHint(const MoveList& moves) override { lastHint = moves; }
  [[nodiscard]] bool IsAutoPlayButtonAt(Point) const override { return false; }
  void HideToTray() override {}

  std::map<int, std::string> lines;
  bool autoPlayLook = false;
  std::string lastState;
  MoveList lastHint;

 private:
  struct Timer {
    Clock::duration period;
    Clock::time_point due;
  };
  PlayController* controller_ = nullptr;
  std::map<int, Timer> timers_;
};

}  // namespace zelbo::test
