// The seam's contract on the simulated desktop.

#include <cstddef>

#include "platform/sim/SimDesktop.h"
#include "tests/platform/contract/DesktopContract.h"

namespace zelbo::contract {
namespace {

// Runs the contract suite on a desktop simulated inside the test program, 1920 by 1080, so it
// needs no display and is never skipped for want of one. Open adds a window and raises it, and
// Settle has nothing to wait for. Input sent through Desktop() is logged by the simulation, and
// NextButtonEvent reads that log forward, working out the receiving window itself.
class SimHarness final : public Harness {
 public:
  bool Available(std::string&) override { return true; }
  Platform& Desktop() override { return desktop_; }

  WindowHandle Open(const WindowSpec& spec) override {
    // The simulated desktop draws no frames: the client area is the window.
    const WindowHandle window =
        desktop_.AddWindow({.className = "ZelboContract", .title = spec.title, .rect = spec.client, .fill = spec.colour});
    desktop_.Raise(window);
    return window;
  }
  Rect ClientArea(WindowHandle window) override {
    Rect rect;
    desktop_.GetWindowRect(window, rect);
    return rect;
  }
  void Fill(WindowHandle window, const Rect& area, Colour colour) override {
    desktop_.Pixels(window).FillRect(area, colour);
  }
  void Settle() override {}

  // The window under the pointer gets each button event, the swap applied.
  std::optional<WindowButtonEvent> NextButtonEvent(WindowHandle window) override {
    const auto& events = desktop_.Events();
    for (; read_ < events.size(); ++read_) {
      const SimEvent& e = events[read_];
      if (e.kind != SimEventKind::Button) continue;
      // The stacking is looked up on reading, not on sending, and an event over another window is
      // passed for good.
      if (TopLevelAncestor(desktop_, desktop_.WindowFromPoint(e.position)) != window) continue;
      const Rect client = ClientArea(window);
      MouseButton button = e.button;
      if (swapped_ && button != MouseButton::Middle)
        button = button == MouseButton::Left ? MouseButton::Right : MouseButton::Left;
      // Returning skips the loop's own increment; without this the next call would give the press
      // again instead of the release.
      ++read_;
      return WindowButtonEvent{button, {e.position.x - client.left, e.position.y - client.top}, e.down};
    }
    return std::nullopt;
  }
  void SwapButtons(bool swapped) override {
    swapped_ = swapped;
    desktop_.SetButtonsSwapped(swapped);
  }

 private:
  SimDesktop desktop_{{1920, 1080}};
  std::size_t read_ = 0;
  bool swapped_ = false;
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Sim, DesktopContract, SimHarness);

}  // namespace zelbo::contract
