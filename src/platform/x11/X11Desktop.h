#pragma once
// The platform seam on an X11 desktop: Xlib for windows, XTest for synthetic input,
// MIT-SHM (when the server is local) for screen capture. Xlib stays inside the .cpp
// files; nothing here pulls in its headers.
//
// Windows are named by their client windows (the ones with WM_STATE), never by the
// window manager's frames. WindowClass gives the class part of WM_CLASS (for example
// "Chromium" or "firefox-esr"); WindowInstance gives the instance part.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Platform.h"

namespace zelbo {

struct X11Options {
  // The display to open; empty means $DISPLAY.
  std::string displayName;
  // False forces plain GetImage capture, as does ZELBO_NO_SHM=1 in the environment.
  bool allowShm = true;
  // After a button release the next pointer move waits until this much time has
  // passed, so that a browser page sees the click before the pointer leaves. Moved
  // away at once, a busy page sometimes gets the mousedown and never the mouseup.
  // Measured with bench/x11/ClickSettle.cpp (Chromium, a page busy 40 ms a frame,
  // both cores loaded): 0 ms lost 11 of 600 clicks, 30 ms none of 600.
  std::chrono::milliseconds clickSettle{30};
};

class X11Desktop final : public Platform {
 public:
  // Null when the display cannot be opened or lacks the XTest extension.
  static std::unique_ptr<X11Desktop> Open(const X11Options& options = {});
  ~X11Desktop() override;
  X11Desktop(const X11Desktop&) = delete;
  X11Desktop& operator=(const X11Desktop&) = delete;

  // ---- Platform --------------------------------------------------------------------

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
  // Sets the class part of WM_CLASS, keeping the instance part.
  void SetWindowClass(WindowHandle window, std::string_view className) override;
  [[nodiscard]] bool IsBrowserWindow(WindowHandle window) const override;
  [[nodiscard]] bool IsShellWindow(WindowHandle window) const override;
  // A dialog by its type (_NET_WM_WINDOW_TYPE_DIALOG) or by WM_TRANSIENT_FOR.
  [[nodiscard]] bool IsDialogWindow(WindowHandle window) const override;

  [[nodiscard]] Point CursorPos() const override;
  void SetCursorPos(Point screen) override;
  bool SendMouseMove(Point screen) override;
  bool SendMouseButton(MouseButton button, bool down) override;
  bool SendKey(Key key, bool down) override;
  [[nodiscard]] bool IsButtonDown(MouseButton button) const override;
  [[nodiscard]] bool IsKeyDown(Key key) const override;
  [[nodiscard]] bool ButtonsSwapped() const override;
  [[nodiscard]] Size ScreenSize() const override;

  bool CaptureScreen(int left, int top, int width, int height, PlatformBitmap& out) override;
  // Outlines the rectangle straight onto the screen (the root window, drawing over
  // the windows on it); the next repaint of what is under it wipes it out.
  void DrawFrame(WindowHandle window, const Rect& inclusive, Colour pen) override;

  [[nodiscard]] std::uint32_t TickCount() const override;
  void Sleep(std::uint32_t milliseconds) override;
  [[nodiscard]] std::chrono::system_clock::time_point LocalTime() const override;

  // ---- X11 only ----------------------------------------------------------------------

  // The instance part of WM_CLASS ("Navigator", "chromium", ...).
  [[nodiscard]] std::string WindowInstance(WindowHandle window) const;
  // Whether capture goes through shared memory.
  [[nodiscard]] bool UsesShm() const;
  // The shared-memory segment captures go through; 0 without one.
  [[nodiscard]] std::size_t SharedMemoryBytes() const;
  // Whether a window manager that speaks EWMH runs on the display.
  [[nodiscard]] bool HasWindowManager() const;
  // One round trip to the server: where the display has gone, the program ends here
  // (see EndProgramWhenDisplayGoes).
  void CheckDisplay() const;

 private:
  struct State;
  explicit X11Desktop(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// The desktop on $DISPLAY (ZELBO_NO_SHM=1 turns shared memory off), or null when no
// display can be opened.
std::unique_ptr<Platform> CreateX11Desktop();

// Makes the loss of any X connection of the process (the server ended or went out of
// reach) end the program at once with status 1 and a line on stderr naming the
// display. X11Desktop::Open sets this up; a toolkit that puts in its own handler
// afterwards (Qt's X connection does) needs it set up again.
void EndProgramWhenDisplayGoes();

// Whether a WM_CLASS part names one of the common Linux browsers (Chromium, Chrome,
// Firefox and its ESR, Edge, Brave, Vivaldi, Opera), in any case and with a channel
// suffix such as "-beta" or "-esr".
[[nodiscard]] bool IsBrowserClassName(std::string_view name);

}  // namespace zelbo
