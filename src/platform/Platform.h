#pragma once
// The one seam between the portable core and the desktop it runs on. It holds exactly
// what the game-play and screen-reading code asks of a windowing system: windows and
// their stacking order, the pointer and keyboard, screen capture and time. Backends:
// `sim` (an in-memory desktop for tests), `x11`, `win32` and `wayland`.
//
// A desktop may know less than this asks. On Wayland a program sees the screen only as
// the desktop's portals share it, after the user has allowed it: one picture, with no
// list of the windows on it and no word of the mouse buttons. Such a desktop says so
// (Access, SeesOtherWindows, SeesButtons), and play keeps its rules by other means.
//
// Message pumping and window timers belong to whoever runs the event loop; the core
// is handed a MessagePump for that, next to the Platform.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PlatformBitmap.h"
#include "platform/Types.h"

namespace zelbo {

// Whether the desktop may be looked at and played on. A desktop that asks the user
// first (the screen-share dialog of Wayland's portals) is not ready until the user has
// answered, and stays denied after a refusal; `text` then says, in a few words for
// the state line, what the user is to do, and `detail` says it at length.
struct DesktopAccess {
  enum class State { Ready, Waiting, Denied };
  State state = State::Ready;
  std::string text;
  std::string detail;
  [[nodiscard]] bool Ready() const { return state == State::Ready; }
};

class Platform {
 public:
  virtual ~Platform() = default;

  // ---- Windows -------------------------------------------------------------------

  // Every top-level window, the top of the stacking order first.
  [[nodiscard]] virtual std::vector<WindowHandle> TopLevelWindows() const = 0;
  // Children, grandchildren and so on of a window, each child followed by its own
  // descendants.
  [[nodiscard]] virtual std::vector<WindowHandle> DescendantWindows(WindowHandle parent) const = 0;

  [[nodiscard]] virtual bool IsWindow(WindowHandle window) const = 0;
  [[nodiscard]] virtual bool IsWindowVisible(WindowHandle window) const = 0;
  [[nodiscard]] virtual bool IsMinimised(WindowHandle window) const = 0;
  [[nodiscard]] virtual std::string WindowTitle(WindowHandle window) const = 0;
  [[nodiscard]] virtual std::string WindowClass(WindowHandle window) const = 0;
  // The window's outer rectangle on the screen, frame included. False for a window
  // that does not exist (the rectangle is then left as it was).
  virtual bool GetWindowRect(WindowHandle window, Rect& rect) const = 0;
  // The parent of a child window; NoWindow for a top-level window.
  [[nodiscard]] virtual WindowHandle ParentWindow(WindowHandle window) const = 0;
  [[nodiscard]] virtual WindowHandle DesktopWindow() const = 0;
  // The deepest visible window under a screen point; the desktop where none is.
  [[nodiscard]] virtual WindowHandle WindowFromPoint(Point screen) const = 0;
  [[nodiscard]] virtual WindowHandle ForegroundWindow() const = 0;
  virtual bool SetForegroundWindow(WindowHandle window) = 0;
  // A top-level window with exactly this class and title, or NoWindow.
  [[nodiscard]] virtual WindowHandle FindWindow(std::string_view className, std::string_view title) const = 0;

  // Gives one of the program's own top-level windows a class name of its own, where the
  // desktop lets a window choose one (the bug-report window is found by its class).
  // By default nothing happens.
  virtual void SetWindowClass(WindowHandle window, std::string_view className);

  // Whether a top-level window is a web browser that takes the zoom-reset chord.
  [[nodiscard]] virtual bool IsBrowserWindow(WindowHandle window) const = 0;
  // Whether a top-level window belongs to the desktop shell (the desktop itself, a
  // taskbar, dock or panel), which is never the game window.
  [[nodiscard]] virtual bool IsShellWindow(WindowHandle window) const = 0;
  // Whether a top-level window is a dialog of another window (a browser's file or
  // print dialog, say), which is never the game window however large it is. By
  // default none is: where dialogs have a class of their own, the class rules exclude
  // them.
  [[nodiscard]] virtual bool IsDialogWindow(WindowHandle window) const;

  // Whether the window list, WindowFromPoint and ForegroundWindow show what covers a
  // window. False where other programs' windows cannot be seen (Wayland shares the
  // screen as one picture, listed as the only window): what the screen shows at a point
  // is then all there is to go by.
  [[nodiscard]] virtual bool SeesOtherWindows() const { return true; }

  // ---- Access --------------------------------------------------------------------

  // By default a desktop is there to be used.
  [[nodiscard]] virtual DesktopAccess Access() const { return {}; }

  // ---- Pointer and keyboard ------------------------------------------------------

  [[nodiscard]] virtual Point CursorPos() const = 0;
  // Puts the pointer somewhere without a synthetic event (as a program moves it).
  virtual void SetCursorPos(Point screen) = 0;
  // Synthetic input, as if the user made it. Each call inserts one event and says
  // whether the system took it. Moves are absolute, in screen pixels; button events
  // happen where the pointer is.
  virtual bool SendMouseMove(Point screen) = 0;
  virtual bool SendMouseButton(MouseButton button, bool down) = 0;
  virtual bool SendKey(Key key, bool down) = 0;
  // Whether a physical button or a key is held at this moment.
  [[nodiscard]] virtual bool IsButtonDown(MouseButton button) const = 0;
  // Whether IsButtonDown reports the user's buttons. Where it cannot (Wayland's portals
  // share where the pointer is but not its buttons), IsButtonDown is always false and
  // UserMovedPointerWithin tells of the user instead.
  [[nodiscard]] virtual bool SeesButtons() const { return true; }
  // Whether the user, not a synthetic event, moved the pointer within the last
  // `milliseconds`. Asked only where SeesButtons is false; false by default.
  [[nodiscard]] virtual bool UserMovedPointerWithin(std::uint32_t /*milliseconds*/) const { return false; }
  [[nodiscard]] virtual bool IsKeyDown(Key key) const = 0;
  // Whether the user swapped the primary and secondary mouse buttons.
  [[nodiscard]] virtual bool ButtonsSwapped() const = 0;
  [[nodiscard]] virtual Size ScreenSize() const = 0;

  // ---- Screen --------------------------------------------------------------------

  // Copies what the screen shows in width x height pixels from (left, top) into
  // `out`, as a 24-bit bitmap; `out`'s storage is reused when its size already fits.
  // Pixels off the screen read black.
  virtual bool CaptureScreen(int left, int top, int width, int height, PlatformBitmap& out) = 0;
  // Where captures come from pictures the desktop draws now and then (a shared screen),
  // waits up to `milliseconds` for one drawn after this call; whether one came. Where
  // they read the screen itself, at once true.
  virtual bool WaitForNextPicture(std::uint32_t /*milliseconds*/) { return true; }
  // Debugging aid: outlines a rectangle (both ends inclusive, window coordinates)
  // on a window, or on the screen for the desktop window.
  virtual void DrawFrame(WindowHandle window, const Rect& inclusive, Colour pen) = 0;

  // ---- Time ----------------------------------------------------------------------

  // Milliseconds on a counter that wraps around.
  [[nodiscard]] virtual std::uint32_t TickCount() const = 0;
  virtual void Sleep(std::uint32_t milliseconds) = 0;
  [[nodiscard]] virtual std::chrono::system_clock::time_point LocalTime() const = 0;

  // ---- Resources -----------------------------------------------------------------

  // The bitmap resource with this number, in the display's format; the null bitmap
  // if there is none. By default the bitmaps built into the program.
  [[nodiscard]] virtual PlatformBitmap LoadTemplateBitmap(int resourceNumber) const;
};

// Runs whatever the event loop has queued (timers, input, commands) without waiting.
class MessagePump {
 public:
  virtual ~MessagePump() = default;
  virtual void PumpMessages() = 0;
};

}  // namespace zelbo
