// The seam's contract on the Windows desktop (under Wine in the tests), with windows
// of the test's own process: Wine's synthetic input reaches Wine's windows only.

#include <map>
#include <memory>

#include "platform/win32/Win32Desktop.h"
#include "tests/platform/contract/DesktopContract.h"
#include "tests/win32/TestWindow.h"

namespace zelbo::contract {
namespace {

using namespace std::chrono_literals;
using win32test::PumpFor;
using win32test::PumpUntil;
using win32test::TestWindow;

// Runs the shared desktop contract against Win32Desktop, using real top-level windows that the
// test process creates. The harness owns both the desktop and the windows, keyed by handle, so a
// test deals in handles while the harness looks up the window behind each. A window is handed to a
// test only after the wait for it to be in front and visible, a settling pause and the emptying of
// its button queue. Every wait pumps messages, because the windows belong to the test's own thread
// and would not react if it merely slept.
WindowHandle ToHandle(HWND window) { return reinterpret_cast<WindowHandle>(window); }

bool RunningUnderWine() {
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

class Win32Harness final : public Harness {
 public:
  ~Win32Harness() override {
    windows_.clear();
    // The swap is a setting of the whole session, not of this process, so it would outlast a test
    // that left it on.
    SwapMouseButton(FALSE);
  }

  bool Available(std::string& why) override {
    if (GetSystemMetrics(SM_CXSCREEN) <= 0) {
      why = "no screen";
      return false;
    }
    return true;
  }
  Platform& Desktop() override { return desktop_; }

  WindowHandle Open(const WindowSpec& spec) override {
    auto window = std::make_unique<TestWindow>(spec.title, spec.client, spec.colour, "ZelboContractWindow");
    // The handle is read before the move below, which leaves the local pointer null.
    const WindowHandle handle = ToHandle(window->Handle());
    windows_[handle] = std::move(window);
    // A timeout is recorded but does not stop here: gtest's fatal assertions need a function
    // returning void, and this one returns the handle.
    EXPECT_TRUE(PumpUntil(
        [&] {
          const auto list = desktop_.TopLevelWindows();
          return !list.empty() && list.front() == handle && desktop_.IsWindowVisible(handle);
        },
        5s))
        << "window \"" << spec.title << "\" never shows on top";
    Settle();
    // Button messages that came in while the window was opening are dropped, so the first one a
    // test reads is its own.
    windows_[handle]->buttons.clear();
    return handle;
  }
  Rect ClientArea(WindowHandle window) override { return windows_.at(window)->ClientArea(); }
  void Fill(WindowHandle window, const Rect& area, Colour colour) override {
    windows_.at(window)->Fill(area, colour);
    Settle();
  }
  void Settle() override { PumpFor(80ms); }

  std::optional<WindowButtonEvent> NextButtonEvent(WindowHandle window) override {
    TestWindow& w = *windows_.at(window);
    if (!PumpUntil([&] { return !w.buttons.empty(); }, 1s)) return std::nullopt;
    // Copied rather than referenced, since pop_front destroys the element.
    const win32test::ButtonMessage got = w.buttons.front();
    w.buttons.pop_front();
    WindowButtonEvent event;
    event.at = got.at;
    event.down = got.message == WM_LBUTTONDOWN || got.message == WM_RBUTTONDOWN || got.message == WM_MBUTTONDOWN;
    // Middle is what remains after left and right; WM_RBUTTONUP, for example, gives Right with
    // down false.
    event.button = got.message == WM_LBUTTONDOWN || got.message == WM_LBUTTONUP   ? MouseButton::Left
                   : got.message == WM_RBUTTONDOWN || got.message == WM_RBUTTONUP ? MouseButton::Right
                                                                                  : MouseButton::Middle;
    return event;
  }
  void SwapButtons(bool swapped) override { SwapMouseButton(swapped ? TRUE : FALSE); }
  // Windows swaps SendInput's buttons as it swaps the mouse's. Wine (8.0) reports the
  // swap but hands synthetic button events to windows as sent.
  bool SwapsSyntheticButtons(std::string& why) const override {
    if (!RunningUnderWine()) return true;
    why = "Wine hands synthetic button events to windows unswapped";
    return false;
  }

 private:
  Win32Desktop desktop_;
  std::map<WindowHandle, std::unique_ptr<TestWindow>> windows_;
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Win32, DesktopContract, Win32Harness);

}  // namespace zelbo::contract
