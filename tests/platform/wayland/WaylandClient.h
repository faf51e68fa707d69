#pragma once
// A Wayland client of the tests' own: one window filling the screen (fullscreen, so
// that its pixels are the screen's and its coordinates the screen's), painted with
// colours the test chooses through shared memory, and noting every pointer button and
// key event the compositor gives it. It is how a test checks the Wayland backend
// against the desktop itself: what the window drew must be what the backend captures,
// and a click the backend sends must reach the window where it was sent.

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

#include "platform/Types.h"

namespace zelbo::wltest {

struct ButtonEvent {
  std::uint32_t button = 0;  // a Linux input code: 0x110 left, 0x111 right, 0x112 middle
  bool pressed = false;
  Point at;  // in the window, which is the screen
};

struct KeyEvent {
  std::uint32_t key = 0;  // a Linux input code
  bool pressed = false;
};

class WaylandClient {
 public:
  // Connects to $WAYLAND_DISPLAY and opens the window, filled with `colour`, once the
  // compositor has shown it; null without a compositor.
  static std::unique_ptr<WaylandClient> Open(Colour colour);
  ~WaylandClient();
  WaylandClient(const WaylandClient&) = delete;
  WaylandClient& operator=(const WaylandClient&) = delete;

  [[nodiscard]] Size WindowSize() const;
  // Paints a rectangle (right and bottom exclusive) and shows it; waits until the
  // compositor has taken the new picture.
  void Fill(const Rect& area, Colour colour);
  // Hands over what is pending and takes in what came, for up to `limit`.
  void Pump(std::chrono::milliseconds limit = std::chrono::milliseconds(0));
  // The next button or key event, waiting up to `limit` for one.
  std::optional<ButtonEvent> NextButton(std::chrono::milliseconds limit);
  std::optional<KeyEvent> NextKey(std::chrono::milliseconds limit);
  // Where the pointer last moved over the window; nullopt before it entered.
  [[nodiscard]] std::optional<Point> Pointer() const;
  // Waits up to `limit` until the window has the keyboard.
  bool WaitForKeyboard(std::chrono::milliseconds limit);
  // Forgets the events noted so far.
  void Drain();

  struct State;

 private:
  explicit WaylandClient(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace zelbo::wltest
