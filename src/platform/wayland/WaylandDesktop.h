#pragma once
// The platform seam on a Wayland desktop, through the only way a program has there: the
// desktop portals. The screen is the monitor (or window) the user shares in the
// desktop's dialog, its frames come over PipeWire, and the pointer and the keys go
// through the remote desktop portal onto that stream. What cannot be had here (other
// programs' windows, raising a window, the mouse buttons' state, drawing on the screen)
// is answered as SharedScreen.h says. Nothing of sd-bus or PipeWire in this header.

#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/SharedScreen.h"
#include "platform/wayland/PortalSession.h"

namespace zelbo {

struct WaylandOptions {
  wayland::PortalOptions portal;
  // After a button release the next pointer move waits this long, as on X11, so that a
  // busy page sees the click before the pointer leaves.
  std::chrono::milliseconds clickSettle{30};
};

// The state line's texts while the share is asked for, and when it cannot be had; short
// enough for the window's state line. DesktopAccess::detail says the rest.
inline constexpr char ShareAskedText[] = "Allow the screen share";
inline constexpr char ShareStartingText[] = "Screen share starting...";
inline constexpr char ShareRefusedText[] = "Share refused - restart";
inline constexpr char ShareMissingText[] = "No screen-share portal";
inline constexpr char ShareFailedText[] = "Share failed - restart";
inline constexpr char ShareEndedText[] = "Share stopped - restart";

class WaylandDesktop final : public SharedScreenDesktopBase {
 public:
  // Asks for the share at once; the answer comes while the program runs (Access).
  explicit WaylandDesktop(WaylandOptions options = {});
  ~WaylandDesktop() override;
  WaylandDesktop(const WaylandDesktop&) = delete;
  WaylandDesktop& operator=(const WaylandDesktop&) = delete;

  // Ready once the share is allowed and its first frame is in. A refusal, a missing or
  // failing portal and a share stopped later say so once on standard error too, at
  // length.
  [[nodiscard]] DesktopAccess Access() const override;

  // The pointer as the frames show it, or where the program last put it.
  [[nodiscard]] Point CursorPos() const override;
  bool SendMouseButton(MouseButton button, bool down) override;
  bool SendKey(Key key, bool down) override;
  // The shared stream's size in its own pixels.
  [[nodiscard]] Size ScreenSize() const override;

  // A copy from the newest frame, never a wait.
  bool CaptureScreen(int left, int top, int width, int height, PlatformBitmap& out) override;
  bool WaitForNextPicture(std::uint32_t milliseconds) override;

  [[nodiscard]] std::uint32_t TickCount() const override;
  void Sleep(std::uint32_t milliseconds) override;
  [[nodiscard]] std::chrono::system_clock::time_point LocalTime() const override;

  // ---- Wayland only ------------------------------------------------------------------

  // Waits until the share is answered and, allowed, its first frame is in: for commands
  // that need the screen at once, and tests.
  DesktopAccess WaitUntilAnswered(std::chrono::milliseconds limit);
  // Frames received so far, and whether they come as DMA-BUFs.
  [[nodiscard]] std::uint64_t Frames() const;
  [[nodiscard]] bool UsesDmaBuf() const;
  // Whether the portal keeps the user's choice for the next start.
  [[nodiscard]] bool RemembersShare() const;
  // What was shared; empty before.
  [[nodiscard]] wayland::SharedStream Stream() const;

 protected:
  // A move goes on the stream's coordinates; the first after a button release waits
  // out the click's settle time.
  bool MovePointer(Point screen) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Whether the session is a Wayland one: WAYLAND_DISPLAY set and XDG_SESSION_TYPE
// "wayland".
[[nodiscard]] bool IsWaylandSession();

// Where the share's restore token is kept: $XDG_STATE_HOME (~/.local/state) under the
// program's folder.
[[nodiscard]] std::filesystem::path ShareTokenFile();

}  // namespace zelbo
