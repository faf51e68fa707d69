#pragma once
// The main window's side of the play controller on the simulated desktop: timers on
// the desktop's virtual clock and a status sink that remembers what it was shown.

#include <map>
#include <string>
#include <vector>

#include "platform/sim/SimDesktop.h"
#include "play/PlayController.h"

namespace zelbo::test {

class SimPlayHost final : public TimerHost, public StatusSink {
 public:
  explicit SimPlayHost(SimDesktop& desktop) : desktop_(desktop) {}
  void Attach(PlayController& controller) { controller_ = &controller; }

  void SetTimer(int id, std::uint32_t milliseconds) override {
    desktop_.SetTimer(id, milliseconds, [this, id] { controller_->OnTimer(id); });
    armed[id] = milliseconds;
  }
  void KillTimer(int id) override {
    desktop_.KillTimer(id);
    armed.erase(id);
  }

  void SetStatusText(int line, const std::string& text) override {
    if (line == StateLine && lines[line] != text) stateLines.push_back(text);
    lines[line] = text;
  }
  void SetAutoPlayLook(bool running) override { autoPlayLook = running; }
  void SetStateCode(const std::string& state) override { states.push_back({desktop_.Now(), state}); }
  void ShowHint(const MoveList& moves) override { hints.push_back(moves); }
  [[nodiscard]] bool IsAutoPlayButtonAt(Point screen) const override { return autoPlayButton.Contains(screen); }
  void HideToTray() override { ++hiddenToTray; }

  struct StateSeen {
    std::uint64_t time;
    std::string state;
  };

  std::map<int, std::uint32_t> armed;  // timers set and not killed, with their periods
  std::map<int, std::string> lines;
  std::vector<std::string> stateLines;  // each text the state line changed to
  bool autoPlayLook = false;
  std::vector<StateSeen> states;
  std::vector<MoveList> hints;
  Rect autoPlayButton{1700, 900, 1800, 940};
  int hiddenToTray = 0;

 private:
  SimDesktop& desktop_;
  PlayController* controller_ = nullptr;
};

}  // namespace zelbo::test
