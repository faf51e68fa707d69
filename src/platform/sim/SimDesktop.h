#pragma once
// An in-memory desktop: a full backend of the platform seam, deterministic and with no
// windowing system, plus a control side through which a test builds the desktop,
// draws into windows, plays the user and reads back every synthetic event.
//
// Time is virtual. It moves only when someone sleeps or a test advances it; world
// events (other programs, such as the game animating) run as it passes them, and the
// event loop's timers and posted messages run only inside PumpMessages().

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Platform.h"

namespace zelbo {

// A window to add. `parent` NoWindow (or the desktop) makes a top-level window.
struct SimWindowSpec {
  std::string className;
  std::string title;
  Rect rect;
  bool visible = true;
  bool minimised = false;
  WindowHandle parent = NoWindow;
  // What IsShellWindow answers: a taskbar, dock or panel.
  bool shell = false;
  // What IsDialogWindow answers.
  bool dialog = false;
  Colour fill = Rgb(255, 255, 255);
};

enum class SimEventKind {
  Move,       // SendMouseMove
  Button,     // SendMouseButton
  Key,        // SendKey
  CursorSet,  // SetCursorPos: the program placed the pointer, no input event
  Frame,      // DrawFrame
};

struct SimEvent {
  SimEventKind kind = SimEventKind::Move;
  std::uint64_t time = 0;  // virtual milliseconds
  // Move, CursorSet: where the pointer went. Otherwise: where it was.
  Point position;
  MouseButton button = MouseButton::Left;
  Key key = Key::Control;
  bool down = false;
  // Frame only.
  WindowHandle window = NoWindow;
  Rect rect;
  Colour colour = 0;
};

class SimDesktop final : public Platform, public MessagePump {
 public:
  explicit SimDesktop(Size screen = {1920, 1080});
  SimDesktop(const SimDesktop&) = delete;
  SimDesktop& operator=(const SimDesktop&) = delete;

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
  [[nodiscard]] WindowHandle DesktopWindow() const override { return desktop_; }
  [[nodiscard]] WindowHandle WindowFromPoint(Point screen) const override;
  [[nodiscard]] WindowHandle ForegroundWindow() const override { return foreground_; }
  bool SetForegroundWindow(WindowHandle window) override;
  [[nodiscard]] WindowHandle FindWindow(std::string_view className, std::string_view title) const override;
  [[nodiscard]] bool IsBrowserWindow(WindowHandle window) const override;
  [[nodiscard]] bool IsShellWindow(WindowHandle window) const override;
  [[nodiscard]] bool IsDialogWindow(WindowHandle window) const override;

  [[nodiscard]] Point CursorPos() const override { return cursor_; }
  void SetCursorPos(Point screen) override;
  bool SendMouseMove(Point screen) override;
  bool SendMouseButton(MouseButton button, bool down) override;
  bool SendKey(Key key, bool down) override;
  [[nodiscard]] bool IsButtonDown(MouseButton button) const override;
  [[nodiscard]] bool IsKeyDown(Key key) const override;
  [[nodiscard]] bool ButtonsSwapped() const override { return buttonsSwapped_; }
  [[nodiscard]] Size ScreenSize() const override { return screen_; }

  bool CaptureScreen(int left, int top, int width, int height, PlatformBitmap& out) override;
  void DrawFrame(WindowHandle window, const Rect& inclusive, Colour pen) override;

  [[nodiscard]] std::uint32_t TickCount() const override;
  void Sleep(std::uint32_t milliseconds) override;
  [[nodiscard]] std::chrono::system_clock::time_point LocalTime() const override;

  // ---- MessagePump -------------------------------------------------------------------

  // Runs the messages posted before this call, then every timer that is due, each once.
  void PumpMessages() override;

  // ---- Control side: windows ---------------------------------------------------------

  // Adds a window on top of the stacking order (a child: last among its siblings, so
  // above them). Its pixels are its outer size, filled with `fill`. Throws
  // std::invalid_argument when the parent is not a window.
  WindowHandle AddWindow(SimWindowSpec request);
  // Destroys a window and its descendants; their handles are never used again.
  // False for the desktop or a handle that is not a window.
  bool Close(WindowHandle window);

  // These throw std::out_of_range for a handle that is not a window.
  void SetTitle(WindowHandle window, std::string title);
  void SetClassName(WindowHandle window, std::string className);
  // Moves keep the pixels; a new size gives new pixels filled with the fill colour.
  void SetRect(WindowHandle window, const Rect& rect);
  void SetVisible(WindowHandle window, bool visible);
  void SetMinimised(WindowHandle window, bool minimised);
  void SetShell(WindowHandle window, bool shell);
  // The window's picture, its top-left pixel at the rectangle's top-left. The
  // desktop's picture is the background.
  [[nodiscard]] PlatformBitmap& Pixels(WindowHandle window);
  void SetBackground(Colour colour);

  // To the top (bottom) of the stacking order, or of its siblings for a child.
  void Raise(WindowHandle window);
  void Lower(WindowHandle window);
  // Makes any handle (even NoWindow) the foreground, without raising it.
  void SetForeground(WindowHandle window) { foreground_ = window; }

  // ---- Control side: the user --------------------------------------------------------

  // The user moving the pointer or holding buttons and keys: no synthetic event.
  void PlaceCursor(Point screen) { cursor_ = Clamp(screen); }
  void HoldButton(MouseButton button, bool down);
  void HoldKey(Key key, bool down);
  void SetButtonsSwapped(bool swapped) { buttonsSwapped_ = swapped; }

  // Every entry logged so far (synthetic input, SetCursorPos, DrawFrame), in order.
  [[nodiscard]] const std::vector<SimEvent>& Events() const { return events_; }
  void ClearEvents() { events_.clear(); }
  // Called for each entry as it is logged, after the desktop's state has changed, so
  // that a scripted program can react to the input.
  void AddInputListener(std::function<void(const SimEvent&)> listener);

  // ---- Control side: time ------------------------------------------------------------

  // Virtual milliseconds since the desktop was made.
  [[nodiscard]] std::uint64_t Now() const { return now_; }
  // TickCount() is this base plus Now(), wrapping at 32 bits.
  void SetTickBase(std::uint32_t base) { tickBase_ = base; }
  // LocalTime() is this base plus Now().
  void SetLocalTimeBase(std::chrono::system_clock::time_point base) { localBase_ = base; }

  // World events, run in time order as virtual time passes them (same times in the
  // order scheduled), with Now() at their time. One scheduled in the past runs the
  // next time the clock moves.
  void At(std::uint64_t time, std::function<void()> event);
  void After(std::uint64_t delay, std::function<void()> event) { At(now_ + delay, std::move(event)); }
  // Moves the clock on, running the world events it passes. Same as Sleep.
  void Advance(std::uint64_t milliseconds);

  // The event loop's timers: due `period` after they are set and after each firing.
  // Setting an id that exists replaces that timer.
  void SetTimer(int id, std::uint32_t periodMs, std::function<void()> callback);
  void KillTimer(int id);
  // Queues a message for the next PumpMessages().
  void Post(std::function<void()> message);

  // Pumps, then moves the clock straight to the next due timer or world event (or the
  // end) and pumps again, until `milliseconds` have passed.
  void RunFor(std::uint64_t milliseconds);
  // Like RunFor, stopping as soon as `done` holds after a pump or a step of the clock.
  // False if it does not hold within the limit.
  bool RunUntil(const std::function<bool()>& done, std::uint64_t limitMs);

 private:
  struct Window {
    std::string className;
    std::string title;
    Rect rect;
    bool visible = true;
    bool minimised = false;
    bool shell = false;
    bool dialog = false;
    WindowHandle parent = NoWindow;
    Colour fill = 0;
    PlatformBitmap pixels;
    std::vector<WindowHandle> children;  // painting order: the last is on top
  };
  struct Timer {
    std::uint32_t period = 0;
    std::uint64_t due = 0;
    std::function<void()> callback;
  };

  [[nodiscard]] const Window* Find(WindowHandle window) const;
  [[nodiscard]] Window* Find(WindowHandle window);
  [[nodiscard]] Window& Get(WindowHandle window);
  [[nodiscard]] bool Shown(const Window& window) const { return window.visible && !window.minimised; }
  [[nodiscard]] Point Clamp(Point screen) const;
  // The sibling list a window is kept in: the stacking order or its parent's children.
  [[nodiscard]] std::vector<WindowHandle>& SiblingsOf(const Window& window);

  void AppendDescendants(const Window& window, std::vector<WindowHandle>& out) const;
  [[nodiscard]] WindowHandle DeepestAt(WindowHandle window, Point screen) const;
  void Paint(const Window& window, const Rect& clip, PlatformBitmap& out, Point outOrigin) const;
  void Log(SimEvent event);
  [[nodiscard]] std::uint64_t NextDue() const;

  Size screen_;
  WindowHandle nextHandle_ = 0x10010;
  WindowHandle desktop_ = NoWindow;
  std::unordered_map<WindowHandle, Window> windows_;
  std::vector<WindowHandle> stacking_;  // top-level windows, the top first
  WindowHandle foreground_ = NoWindow;

  Point cursor_;
  bool buttons_[3] = {};
  bool keys_[2] = {};
  bool buttonsSwapped_ = false;
  std::vector<SimEvent> events_;
  std::vector<std::function<void(const SimEvent&)>> listeners_;

  std::uint64_t now_ = 0;
  std::uint32_t tickBase_ = 0;
  std::chrono::system_clock::time_point localBase_;
  std::multimap<std::uint64_t, std::function<void()>> world_;  // equal keys keep insertion order
  std::map<int, Timer> timers_;
  std::vector<std::function<void()>> posted_;
};

}  // namespace zelbo
