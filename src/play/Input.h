#pragma once
// Synthetic input and the tests by which play notices the user.

#include <cstdint>
#include <functional>

#include "platform/Platform.h"
#include "play/Random.h"
#include "screen/DebugLog.h"

namespace zelbo {

// Mouse button codes of ClickAt.
enum : int { PrimaryButton = 0, SecondaryButton = 1, MiddleButton = 2 };

// Where buttons cannot be seen, the user counts as busy with the mouse this long after
// moving the pointer.
inline constexpr std::uint32_t UserActivityMs = 1000;

// Euclidean distance, rounded to single precision.
[[nodiscard]] float PointDistance(int x1, int y1, int x2, int y2);

class SyntheticInput {
 public:
  SyntheticInput(Platform& platform, MessagePump& pump, Random& random, DebugLog* log = nullptr)
      : platform_(platform), pump_(pump), random_(random), log_(log) {}

  // Window coordinates (from the outer top-left corner) to screen coordinates.
  bool WindowToScreen(WindowHandle window, Point& point) const;
  // Moves the pointer with one synthetic event; the count of events inserted.
  int MoveMouseAbsolute(int x, int y);
  // Moves to a window point, presses and releases a button (0 is always the user's
  // primary button) and optionally puts the pointer back. False when the window no
  // longer exists, when the point shows another window than this one, or when the move
  // could not be made or seen made (nothing is pressed then, so play never clicks into
  // another program). `stillThere`, when given,
  // has the last word once the pointer is on the point: false, and no button is
  // pressed (the pointer goes back all the same).
  bool ClickAt(WindowHandle window, int x, int y, int button, bool restore, bool doubleClick,
               std::uint32_t delayBeforeRestore, std::uint32_t delayAfterMove,
               const std::function<bool()>& stillThere = {});
  void PumpMessages() { pump_.PumpMessages(); }
  // Waits while dispatching messages, so the window stays responsive; the
  // milliseconds actually waited.
  std::uint32_t WaitPumping(std::uint32_t milliseconds);
  // Whether the user holds the primary button; where the desktop cannot tell (see
  // Platform::SeesButtons), whether the user has just moved the pointer.
  [[nodiscard]] bool IsPrimaryButtonDown() const;

  [[nodiscard]] Platform& Desktop() const { return platform_; }

 private:
  void Press(MouseButton button);

  Platform& platform_;
  MessagePump& pump_;
  Random& random_;
  DebugLog* log_;
};

}  // namespace zelbo
