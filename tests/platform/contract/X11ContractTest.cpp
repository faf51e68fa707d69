// The seam's contract on an X display (the tests skip without one).

#include <chrono>
#include <thread>

#include "platform/x11/X11Desktop.h"
#include "tests/platform/contract/DesktopContract.h"
#include "tests/platform/x11/XClient.h"

namespace zelbo::contract {
namespace {

using namespace std::chrono_literals;

// Runs the contract suite against a real X server, with two connections: client_ owns the test
// windows and reports what they receive, while desktop_ is the backend under test. Since the
// server and any window manager act in their own time, Open polls through Eventually and Settle
// pauses between syncs. Available must succeed first, as it opens both connections and saves the
// button mapping that SwapButtons and the destructor start from.
template <typename Condition>
bool Eventually(Condition condition, std::chrono::milliseconds limit = 5s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
}

class X11Harness final : public Harness {
 public:
  ~X11Harness() override {
    // The mapping belongs to the server and outlives this connection, so it is put back here too.
    // Where Available failed, client_ is null or mapping_ is empty.
    if (client_ && mapping_.size() >= 3) {
      XSetPointerMapping(client_->Dpy(), mapping_.data(), int(mapping_.size()));
      client_->Sync();
    }
  }

  bool Available(std::string& why) override {
    client_ = x11test::XClient::Open();
    if (!client_) {
      why = "no X display";
      return false;
    }
    desktop_ = X11Desktop::Open();
    if (!desktop_) {
      why = "the display opens for the test but not for the backend";
      return false;
    }
    mapping_.resize(256);
    // The call returns how many buttons there are, and XSetPointerMapping accepts only a map of
    // exactly that length.
    mapping_.resize(std::size_t(XGetPointerMapping(client_->Dpy(), mapping_.data(), int(mapping_.size()))));
    return true;
  }
  Platform& Desktop() override { return *desktop_; }

  WindowHandle Open(const WindowSpec& spec) override {
    x11test::WindowSpec x;
    x.title = spec.title;
    x.rect = spec.client;
    x.colour = spec.colour;
    x.eventMask = ButtonPressMask | ButtonReleaseMask;
    const Window w = client_->Create(x);
    const bool wm = desktop_->HasWindowManager();
    EXPECT_TRUE(Eventually([&] {
      const auto list = desktop_->TopLevelWindows();
      // Under a window manager the frame must be there too, as framing can still move the client
      // area.
      return !list.empty() && list.front() == w && desktop_->IsWindowVisible(w) &&
             (!wm || client_->FrameExtents(w).has_value());
    })) << "window \"" << spec.title << "\" never shows on top";
    Settle();
    client_->DrainEvents();
    return w;
  }
  Rect ClientArea(WindowHandle window) override { return client_->ClientArea(Window(window)); }
  void Fill(WindowHandle window, const Rect& area, Colour colour) override {
    client_->Fill(Window(window), area, colour);
    Settle();
  }
  void Settle() override {
    client_->Sync();
    // A sync covers only what the server has done with this client's requests; the pause gives a
    // window manager time to react.
    std::this_thread::sleep_for(60ms);
    client_->Sync();
  }
  std::optional<WindowButtonEvent> NextButtonEvent(WindowHandle window) override {
    const auto event = client_->NextButtonEvent(Window(window), 1s);
    if (!event) return std::nullopt;
    const MouseButton button = event->button == 1   ? MouseButton::Left
                               : event->button == 3 ? MouseButton::Right
                                                    : MouseButton::Middle;
    return WindowButtonEvent{button, {event->x, event->y}, event->type == ButtonPress};
  }
  void SwapButtons(bool swapped) override {
    std::vector<unsigned char> map = mapping_;
    // Entries are indexed by physical button less one: 1, 2, 3 becomes 3, 2, 1, so the left button
    // arrives as 3.
    if (swapped) std::swap(map[0], map[2]);
    XSetPointerMapping(client_->Dpy(), map.data(), int(map.size()));
    client_->Sync();
  }

 private:
  std::unique_ptr<x11test::XClient> client_;
  std::unique_ptr<X11Desktop> desktop_;
  std::vector<unsigned char> mapping_;
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(X11, DesktopContract, X11Harness);

}  // namespace zelbo::contract
