// The seam's contract on the headless Wayland desktop (the tests skip without one).
// What Wayland does not let a program have is named in each skipped test's output.

#include "tests/platform/contract/DesktopContract.h"
#include "tests/platform/wayland/WaylandHarness.h"

namespace zelbo::contract {
namespace {

using namespace std::chrono_literals;

class WaylandHarness final : public Harness {
 public:
  // Besides answering, this creates the desktop that Desktop() dereferences, so it has to succeed
  // before anything else is called.
  bool Available(std::string& why) override {
    if (!wltest::OnWaylandDesktop(why)) return false;
    desktop_ = wltest::SharedDesktop();
    if (!desktop_) {
      why = "the screen share failed";
      return false;
    }
    return true;
  }
  Platform& Desktop() override { return *desktop_; }

  // One window there is: the test's own, filling the screen that is shared.
  WindowHandle Open(const WindowSpec& spec) override {
    // A second Open repaints the existing window in the new colour instead of adding one, which is
    // why the handles passed to the other methods are ignored.
    if (!client_) {
      client_ = wltest::WaylandClient::Open(spec.colour);
      EXPECT_TRUE(client_) << "the test's window did not open";
    } else {
      const Size size = client_->WindowSize();
      client_->Fill({0, 0, size.width, size.height}, spec.colour);
    }
    Settle();
    // Input noted while the window was opening or being repainted is dropped, so the test's first
    // event is one it caused.
    if (client_) client_->Drain();
    return SharedScreenWindow;
  }
  // Before a window is open this is an empty rectangle.
  Rect ClientArea(WindowHandle) override {
    const Size size = client_ ? client_->WindowSize() : Size{};
    return {0, 0, size.width, size.height};
  }
  void Fill(WindowHandle, const Rect& area, Colour colour) override {
    client_->Fill(area, colour);
    Settle();
  }
  void Settle() override {
    if (client_)
      wltest::Settle(*client_, *desktop_);
    else
      desktop_->WaitForNextPicture(150);
  }
  std::optional<WindowButtonEvent> NextButtonEvent(WindowHandle) override {
    const auto event = client_->NextButton(1s);
    if (!event) return std::nullopt;
    // Codes 0x110 and 0x111 are told apart; whatever else arrives is reported as the middle
    // button.
    const MouseButton button = event->button == 0x110   ? MouseButton::Left
                               : event->button == 0x111 ? MouseButton::Right
                                                        : MouseButton::Middle;
    return WindowButtonEvent{button, event->at, event->pressed};
  }
  void SwapButtons(bool) override {}
  std::optional<Point> PointerSeenBy(WindowHandle) override {
    // Pointer() only returns what was noted, so motion still on its way is taken in first.
    client_->Pump(30ms);
    return client_->Pointer();
  }

  // An empty string means the behaviour is there to be tested; a reason makes the test skip with
  // that text.
  std::string Lacks(Behaviour behaviour) const override {
    switch (behaviour) {
      case Behaviour::WindowList:
        return "Wayland shows no program the other programs' windows, their order or titles, and lets none "
               "raise one: the screen the user shared is the one window";
      case Behaviour::WindowUnderPoint:
        return "Wayland tells no program which window lies at a point: what covers the game shows only in the "
               "shared screen's pixels";
      case Behaviour::ButtonState:
        return "the portals share where the pointer is, not whether a button is held";
      case Behaviour::SwappedButtons:
        return "the desktop applies a left-handed setting itself and tells no program of it";
    }
    return {};
  }

 private:
  // Members are destroyed in reverse order, so the window closes while the desktop's share still
  // exists.
  std::unique_ptr<WaylandDesktop> desktop_;
  std::unique_ptr<wltest::WaylandClient> client_;
};

}  // namespace

// Runs the shared typed suite with this harness as its type.
INSTANTIATE_TYPED_TEST_SUITE_P(Wayland, DesktopContract, WaylandHarness);

}  // namespace zelbo::contract
