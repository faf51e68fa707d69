#pragma once
// The platform seam on the Windows desktop: EnumWindows and friends for windows,
// SendInput for synthetic input, BitBlt into a DIB section for screen capture. The
// Windows headers stay inside the .cpp files.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Platform.h"

namespace zelbo {

class Win32Desktop final : public Platform {
 public:
  Win32Desktop();
  ~Win32Desktop() override;
  Win32Desktop(const Win32Desktop&) = delete;
  Win32Desktop& operator=(const Win32Desktop&) = delete;

  [[nodiscard]] std::vector<WindowHandle> TopLevelWindows() const override;
  [[nodiscard]] std::vector<WindowHandle> DescendantWindows(WindowHandle parent) const override;
  [[nodiscard]] bool IsWindow(WindowHandle window) const override;
  [[nodiscard]] bool IsWindowVisible(WindowHandle window) const override;
  [[nodiscard]] bool IsMinimised(WindowHandle window) const override;
  [[nodiscard]] std::string WindowTitle(WindowHandle window) const override;
  [[nodiscard]] std::string WindowClass(WindowHandle window) const override;
  bool GetWindowRect(WindowHandle window, Rect& rect) const override;
  [[nodiscard]] WindowHandle ParentWindow(WindowHandle window) const override;
  [[nodiscard]] WindowHandle DesktopWindow() const override;
  [[nodiscard]] WindowHandle WindowFromPoint(Point screen) const override;
  [[nodiscard]] WindowHandle ForegroundWindow() const override;
  bool SetForegroundWindow(WindowHandle window) override;
  [[nodiscard]] WindowHandle FindWindow(std::string_view className, std::string_view title) const override;
  [[nodiscard]] bool IsBrowserWindow(WindowHandle window) const override;
  // The desktop window and the shell's own (the one behind the desktop icons). The
  // taskbar and the other shell windows are left out by their class names.
  [[nodiscard]] bool IsShellWindow(WindowHandle window) const override;

  [[nodiscard]] Point CursorPos() const override;
  void SetCursorPos(Point screen) override;
  // Absolute moves, normalised to 0..65535 over the virtual screen (every monitor).
  bool SendMouseMove(Point screen) override;
  bool SendMouseButton(MouseButton button, bool down) override;
  bool SendKey(Key key, bool down) override;
  [[nodiscard]] bool IsButtonDown(MouseButton button) const override;
  [[nodiscard]] bool IsKeyDown(Key key) const override;
  [[nodiscard]] bool ButtonsSwapped() const override;
  // The primary monitor's size.
  [[nodiscard]] Size ScreenSize() const override;

  // BitBlt from the screen into a DIB section kept from one capture to the next.
  bool CaptureScreen(int left, int top, int width, int height, PlatformBitmap& out) override;
  void DrawFrame(WindowHandle window, const Rect& inclusive, Colour pen) override;

  [[nodiscard]] std::uint32_t TickCount() const override;
  void Sleep(std::uint32_t milliseconds) override;
  [[nodiscard]] std::chrono::system_clock::time_point LocalTime() const override;

 private:
  struct Capture;
  std::unique_ptr<Capture> capture_;
};

// The value a move of SendInput carries for screen coordinate `pixel` on an axis of
// the virtual screen starting at `origin` and `extent` pixels long: a quarter of the
// way into the pixel, so that both truncating and rounding land on it.
[[nodiscard]] constexpr long NormalisedCoordinate(int pixel, int origin, int extent) {
  if (extent <= 0) return 0;
  const long long offset = (long long)pixel - origin;
  const long long value = (offset * 4 + 1) * 65536 / (4LL * extent);
  return long(value < 0 ? 0 : value > 65535 ? 65535 : value);
}

}  // namespace zelbo
