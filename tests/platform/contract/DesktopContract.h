#pragma once
// What every backend of the platform seam must do alike, as one typed test suite. A
// backend's test program supplies a harness (below) that makes real windows of the
// test's own on its desktop and reports what they receive, and instantiates the suite
// with it:
//
//   INSTANTIATE_TYPED_TEST_SUITE_P(Win32, DesktopContract, Win32Harness);
//
// The harness is checked against the desktop itself (the window's own events, its own
// idea of where it is), never against the backend under test.
//
// A desktop may lack a behaviour of the seam (Wayland shows other programs' windows to
// nobody). Its harness names each one it lacks and why; the test of that behaviour then
// checks what the backend does instead (platform/SharedScreen.h) and is reported as
// skipped with the reason, so that every missing behaviour shows in the output.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "play/WindowDiscovery.h"

namespace zelbo::contract {

// A button event as the window got it: which button the window was told of (after
// any swap), where in its client area, pressed or released.
struct WindowButtonEvent {
  MouseButton button = MouseButton::Left;
  Point at;
  bool down = false;
};

// Behaviours of the seam a desktop may not have.
enum class Behaviour {
  WindowList,        // other programs' windows: their stacking, titles, classes; raising one
  WindowUnderPoint,  // which window lies at a point of the screen
  ButtonState,       // whether a mouse button is held
  SwappedButtons,    // whether the user swapped the primary and secondary buttons
};

struct WindowSpec {
  std::string title = "zelbo contract";
  // The client area asked for, on the screen.
  Rect client{100, 100, 400, 300};
  Colour colour = Rgb(40, 90, 160);
};

// Constructed once per test; skips the test (GTEST_SKIP in Available) where the
// desktop is not there.
class Harness {
 public:
  virtual ~Harness() = default;
  // False (with a reason) where the desktop cannot be reached.
  [[nodiscard]] virtual bool Available(std::string& why) = 0;
  [[nodiscard]] virtual Platform& Desktop() = 0;
  // Opens a top-level window above the others, filled with the asked colour, and
  // waits until it shows.
  virtual WindowHandle Open(const WindowSpec& spec) = 0;
  // The window's client area on the screen, as the desktop has it now.
  [[nodiscard]] virtual Rect ClientArea(WindowHandle window) = 0;
  // Paints part of the client area (client coordinates) and waits until it shows.
  virtual void Fill(WindowHandle window, const Rect& area, Colour colour) = 0;
  // Lets the desktop catch up with what was sent: events delivered, windows
  // restacked and painted.
  virtual void Settle() = 0;
  // The next button event the window received, waiting up to a second for it.
  virtual std::optional<WindowButtonEvent> NextButtonEvent(WindowHandle window) = 0;
  // Swaps the user's primary and secondary buttons, or puts them back.
  virtual void SwapButtons(bool swapped) = 0;
  // Whether the desktop applies the swap to synthetic button events as it does to the
  // user's; where it does not, says why.
  [[nodiscard]] virtual bool SwapsSyntheticButtons(std::string& /*why*/) const { return true; }
  // Why the desktop lacks a behaviour; empty where it has it.
  [[nodiscard]] virtual std::string Lacks(Behaviour) const { return {}; }
  // Where the window last saw the pointer (client coordinates), where the harness can
  // tell; it tells nothing by default.
  [[nodiscard]] virtual std::optional<Point> PointerSeenBy(WindowHandle /*window*/) { return std::nullopt; }
};

template <typename H>
class DesktopContract : public ::testing::Test {
 protected:
  void SetUp() override {
    harness = std::make_unique<H>();
    std::string why;
    if (!harness->Available(why)) GTEST_SKIP() << why;
  }
  void TearDown() override {
    if (harness && swapped) harness->SwapButtons(false);
  }

  Platform& Desktop() { return harness->Desktop(); }

  // The reason the desktop lacks a behaviour, or empty.
  std::string Lacking(Behaviour behaviour) const { return harness->Lacks(behaviour); }

  // What a desktop without a window list shows instead: one window, the shared screen,
  // covering the whole screen, always in front, never raised by the program, and found
  // under every point of the screen.
  void ExpectOneSharedScreen() {
    Platform& desktop = Desktop();
    const auto windows = desktop.TopLevelWindows();
    ASSERT_EQ(windows.size(), 1u);
    const WindowHandle screen = windows.front();
    const Size size = desktop.ScreenSize();
    Rect rect;
    ASSERT_TRUE(desktop.GetWindowRect(screen, rect));
    EXPECT_EQ(rect, (Rect{0, 0, size.width, size.height}));
    EXPECT_TRUE(desktop.IsWindowVisible(screen));
    EXPECT_FALSE(desktop.IsMinimised(screen));
    EXPECT_FALSE(desktop.WindowTitle(screen).empty());
    EXPECT_EQ(desktop.ForegroundWindow(), screen);
    EXPECT_FALSE(desktop.SetForegroundWindow(screen));
    EXPECT_FALSE(desktop.SeesOtherWindows());
    for (const Point p : {Point{0, 0}, Point{size.width / 2, size.height / 3}, Point{size.width - 1, size.height - 1}})
      EXPECT_EQ(desktop.WindowFromPoint(p), screen) << p.x << ", " << p.y;
    EXPECT_NE(desktop.WindowFromPoint({size.width + 5, 0}), screen);
    EXPECT_EQ(desktop.ParentWindow(screen), NoWindow);
  }

  std::size_t StackIndex(WindowHandle window) {
    const auto windows = Desktop().TopLevelWindows();
    return std::size_t(std::find(windows.begin(), windows.end(), window) - windows.begin());
  }

  // Sends a press and release of a physical button where the pointer is.
  void Click(MouseButton button) {
    ASSERT_TRUE(Desktop().SendMouseButton(button, true));
    ASSERT_TRUE(Desktop().SendMouseButton(button, false));
    harness->Settle();
  }

  std::unique_ptr<H> harness;
  bool swapped = false;
};

TYPED_TEST_SUITE_P(DesktopContract);

TYPED_TEST_P(DesktopContract, ListsTopLevelWindowsTopFirstAndRaisesTheForeground) {
  if (const std::string why = this->Lacking(Behaviour::WindowList); !why.empty()) {
    this->harness->Open({});
    this->ExpectOneSharedScreen();
    GTEST_SKIP() << why;
  }
  const WindowHandle lower = this->harness->Open({.title = "zelbo lower", .client = {120, 120, 520, 420}});
  const WindowHandle upper = this->harness->Open({.title = "zelbo upper", .client = {300, 200, 700, 500}});
  ASSERT_LT(this->StackIndex(upper), this->StackIndex(lower));
  ASSERT_LT(this->StackIndex(lower), this->Desktop().TopLevelWindows().size());

  ASSERT_TRUE(this->Desktop().SetForegroundWindow(lower));
  this->harness->Settle();
  EXPECT_EQ(this->Desktop().ForegroundWindow(), lower);
  EXPECT_LT(this->StackIndex(lower), this->StackIndex(upper));
  EXPECT_EQ(this->Desktop().FindWindow(this->Desktop().WindowClass(lower), "zelbo lower"), lower);
  EXPECT_EQ(this->Desktop().FindWindow(this->Desktop().WindowClass(lower), "ZELBO LOWER"), NoWindow);
}

TYPED_TEST_P(DesktopContract, WindowUnderAPointIsTheOneOnTop) {
  if (const std::string why = this->Lacking(Behaviour::WindowUnderPoint); !why.empty()) {
    this->harness->Open({});
    this->ExpectOneSharedScreen();
    GTEST_SKIP() << why;
  }
  const WindowHandle lower = this->harness->Open({.title = "zelbo lower", .client = {120, 120, 520, 420}});
  const WindowHandle upper = this->harness->Open({.title = "zelbo upper", .client = {300, 200, 700, 500}});
  const Rect a = this->harness->ClientArea(lower), b = this->harness->ClientArea(upper);
  Platform& desktop = this->Desktop();
  // In the overlap, and where only the lower window is.
  EXPECT_EQ(TopLevelAncestor(desktop, desktop.WindowFromPoint({b.left + 10, b.top + 10})), upper);
  EXPECT_EQ(TopLevelAncestor(desktop, desktop.WindowFromPoint({a.left + 10, a.top + 10})), lower);
  EXPECT_EQ(desktop.ParentWindow(upper), NoWindow);
  Rect outer;
  ASSERT_TRUE(desktop.GetWindowRect(upper, outer));
  EXPECT_TRUE(outer.Contains({b.left, b.top}) && outer.Contains({b.right - 1, b.bottom - 1}));
}

TYPED_TEST_P(DesktopContract, TitlesAreReadWhole) {
  if (const std::string why = this->Lacking(Behaviour::WindowList); !why.empty()) {
    this->harness->Open({});
    this->ExpectOneSharedScreen();
    GTEST_SKIP() << why;
  }
  std::string title(600, 'x');
  for (std::size_t i = 0; i < title.size(); i += 7) title[i] = char('a' + i % 26);
  const WindowHandle window = this->harness->Open({.title = title});
  EXPECT_EQ(this->Desktop().WindowTitle(window), title);
  EXPECT_TRUE(this->Desktop().IsWindowVisible(window));
  EXPECT_FALSE(this->Desktop().IsMinimised(window));
}

TYPED_TEST_P(DesktopContract, CaptureIsExactToThePixel) {
  const WindowHandle window = this->harness->Open({.client = {200, 150, 500, 350}, .colour = Rgb(40, 90, 160)});
  this->harness->Fill(window, {10, 20, 13, 22}, Rgb(250, 3, 129));
  this->harness->Fill(window, {0, 0, 1, 1}, Rgb(1, 2, 3));
  const Rect client = this->harness->ClientArea(window);
  PlatformBitmap shot;
  ASSERT_TRUE(this->Desktop().CaptureScreen(client.left, client.top, 40, 30, shot));
  ASSERT_EQ(shot.Width(), 40);
  ASSERT_EQ(shot.Height(), 30);
  ASSERT_EQ(shot.BitsPerPixel(), 24);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      Colour expected = Rgb(40, 90, 160);
      if (x >= 10 && x < 13 && y >= 20 && y < 22) expected = Rgb(250, 3, 129);
      if (x == 0 && y == 0) expected = Rgb(1, 2, 3);
      ASSERT_EQ(shot.GetPixel(x, y), expected) << "at " << x << ", " << y;
    }

  // Off the screen's top-left corner the picture is black; the storage is reused.
  const std::uint8_t* storage = shot.Pixels().data();
  ASSERT_TRUE(this->Desktop().CaptureScreen(-10, -10, 40, 30, shot));
  EXPECT_EQ(shot.Pixels().data(), storage);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(shot.GetPixel(x, y), Rgb(0, 0, 0)) << "at " << x << ", " << y;
}

TYPED_TEST_P(DesktopContract, MovesArriveWhereSent) {
  const Size screen = this->Desktop().ScreenSize();
  ASSERT_GT(screen.width, 0);
  ASSERT_GT(screen.height, 0);
  for (const Point p : {Point{0, 0}, Point{1, 1}, Point{screen.width / 2 + 1, screen.height / 3},
                        Point{screen.width - 1, screen.height - 1}, Point{637, 411}}) {
    ASSERT_TRUE(this->Desktop().SendMouseMove(p));
    this->harness->Settle();
    EXPECT_EQ(this->Desktop().CursorPos(), p) << p.x << ", " << p.y;
  }
  // Where the harness sees the pointer arrive in a window, it must arrive where sent.
  const WindowHandle window = this->harness->Open({});
  const Rect client = this->harness->ClientArea(window);
  const Point inside{client.left + 23, client.top + 17};
  ASSERT_TRUE(this->Desktop().SendMouseMove(inside));
  this->harness->Settle();
  if (const auto seen = this->harness->PointerSeenBy(window)) {
    EXPECT_EQ(*seen, (Point{23, 17}));
  }
  this->Desktop().SetCursorPos({300, 200});
  this->harness->Settle();
  EXPECT_EQ(this->Desktop().CursorPos(), (Point{300, 200}));
}

TYPED_TEST_P(DesktopContract, ClicksArriveWhereSentAndButtonsAreHeld) {
  const WindowHandle window = this->harness->Open({});
  const Rect client = this->harness->ClientArea(window);
  ASSERT_TRUE(this->Desktop().SendMouseMove({client.left + 37, client.top + 21}));
  this->harness->Settle();

  // Where buttons cannot be seen, none is ever held, and the desktop says so.
  const std::string noButtons = this->Lacking(Behaviour::ButtonState);
  EXPECT_EQ(this->Desktop().SeesButtons(), noButtons.empty());
  ASSERT_TRUE(this->Desktop().SendMouseButton(MouseButton::Left, true));
  this->harness->Settle();
  EXPECT_EQ(this->Desktop().IsButtonDown(MouseButton::Left), noButtons.empty());
  EXPECT_FALSE(this->Desktop().IsButtonDown(MouseButton::Right));
  ASSERT_TRUE(this->Desktop().SendMouseButton(MouseButton::Left, false));
  this->harness->Settle();
  EXPECT_FALSE(this->Desktop().IsButtonDown(MouseButton::Left));

  const auto press = this->harness->NextButtonEvent(window);
  ASSERT_TRUE(press);
  EXPECT_EQ(press->button, MouseButton::Left);
  EXPECT_TRUE(press->down);
  EXPECT_EQ(press->at, (Point{37, 21}));
  const auto release = this->harness->NextButtonEvent(window);
  ASSERT_TRUE(release);
  EXPECT_FALSE(release->down);
  EXPECT_EQ(release->at, (Point{37, 21}));
  if (!noButtons.empty()) GTEST_SKIP() << "the clicks arrived; whether a button is held is unknown: " << noButtons;
}

TYPED_TEST_P(DesktopContract, SwappedButtonsAreReportedAndApplied) {
  if (const std::string why = this->Lacking(Behaviour::SwappedButtons); !why.empty()) {
    EXPECT_FALSE(this->Desktop().ButtonsSwapped());
    GTEST_SKIP() << why;
  }
  const WindowHandle window = this->harness->Open({});
  const Rect client = this->harness->ClientArea(window);
  EXPECT_FALSE(this->Desktop().ButtonsSwapped());
  this->harness->SwapButtons(true);
  this->swapped = true;
  this->harness->Settle();
  EXPECT_TRUE(this->Desktop().ButtonsSwapped());

  // The physical left button is now the window's right one, and is held as itself.
  ASSERT_TRUE(this->Desktop().SendMouseMove({client.left + 50, client.top + 60}));
  this->harness->Settle();
  ASSERT_TRUE(this->Desktop().SendMouseButton(MouseButton::Left, true));
  this->harness->Settle();
  EXPECT_TRUE(this->Desktop().IsButtonDown(MouseButton::Left));
  ASSERT_TRUE(this->Desktop().SendMouseButton(MouseButton::Left, false));
  this->harness->Settle();
  const auto press = this->harness->NextButtonEvent(window);
  ASSERT_TRUE(press);
  EXPECT_EQ(press->at, (Point{50, 60}));
  std::string why;
  if (this->harness->SwapsSyntheticButtons(why))
    EXPECT_EQ(press->button, MouseButton::Right);
  else
    EXPECT_EQ(press->button, MouseButton::Left) << "the desktop now swaps synthetic buttons: " << why;
}

REGISTER_TYPED_TEST_SUITE_P(DesktopContract, ListsTopLevelWindowsTopFirstAndRaisesTheForeground,
                            WindowUnderAPointIsTheOneOnTop, TitlesAreReadWhole, CaptureIsExactToThePixel,
                            MovesArriveWhereSent, ClicksArriveWhereSentAndButtonsAreHeld,
                            SwappedButtonsAreReportedAndApplied);

}  // namespace zelbo::contract
