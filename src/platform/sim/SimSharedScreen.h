#pragma once
// The simulated desktop as Wayland's portals would share it: the windows a test builds
// on a SimDesktop are composed into one picture, which is all this desktop shows, and
// the pointer is seen but not its buttons. Input, capture and time go to the SimDesktop
// underneath, whose control side a test keeps using. Until the test says the user
// allowed the share, the desktop is waiting for it. A test may hold the pictures back,
// as a busy desktop does that takes input at once and draws a good while later.

#include <string>

#include "platform/SharedScreen.h"
#include "platform/sim/SimDesktop.h"

namespace zelbo {

class SimSharedScreen final : public SharedScreenDesktopBase {
 public:
  explicit SimSharedScreen(SimDesktop& desktop) : desktop_(desktop) {}

  // What the share's dialog answered, or is still asking.
  void SetAccess(DesktopAccess access) { access_ = std::move(access); }
  [[nodiscard]] DesktopAccess Access() const override { return access_; }

  // While held, the share shows the screen as it was when the hold began, and the
  // pointer where it was then; input still reaches the desktop underneath.
  void HoldPictures(bool hold);

  [[nodiscard]] Point CursorPos() const override;
  bool SendMouseButton(MouseButton button, bool down) override;
  bool SendKey(Key key, bool down) override;
  [[nodiscard]] Size ScreenSize() const override { return desktop_.ScreenSize(); }

  // The screen as the SimDesktop composes it, once shared; before, nothing.
  bool CaptureScreen(int left, int top, int width, int height, PlatformBitmap& out) override;
  // At once while pictures come; while they are held back, until they come again.
  bool WaitForNextPicture(std::uint32_t milliseconds) override;

  [[nodiscard]] std::uint32_t TickCount() const override { return desktop_.TickCount(); }
  void Sleep(std::uint32_t milliseconds) override { desktop_.Sleep(milliseconds); }
  [[nodiscard]] std::chrono::system_clock::time_point LocalTime() const override { return desktop_.LocalTime(); }

 protected:
  bool MovePointer(Point screen) override { return desktop_.SendMouseMove(screen); }
  // Where the pointer is now, as the frames' metadata would show it.
  void LookAtPointer() const override;

 private:
  SimDesktop& desktop_;
  DesktopAccess access_{DesktopAccess::State::Waiting, "Allow the screen share in the dialog", {}};
  // The screen when the pictures were held back; null while they come.
  PlatformBitmap held_;
  std::uint64_t holds_ = 0;
};

}  // namespace zelbo
