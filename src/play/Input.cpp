#include "play/Input.h"

#include <cmath>
#include <string>

#include "play/WindowDiscovery.h"

namespace zelbo {

float PointDistance(int x1, int y1, int x2, int y2) {
  const long long dx = x2 - x1, dy = y2 - y1;
  return float(std::sqrt(double(dx * dx + dy * dy)));
}

bool SyntheticInput::WindowToScreen(WindowHandle window, Point& point) const {
  Rect rect;
  if (!platform_.GetWindowRect(window, rect)) return false;
  point.x += rect.left;
  point.y += rect.top;
  return true;
}

int SyntheticInput::MoveMouseAbsolute(int x, int y) { return platform_.SendMouseMove({x, y}) ? 1 : 0; }

void SyntheticInput::Press(MouseButton button) {
  platform_.SendMouseButton(button, true);
  platform_.Sleep(8 + random_.Next() % 8);
  platform_.SendMouseButton(button, false);
}

bool SyntheticInput::ClickAt(WindowHandle window, int x, int y, int button, bool restore, bool doubleClick,
                             std::uint32_t delayBeforeRestore, std::uint32_t delayAfterMove,
                             const std::function<bool()>& stillThere) {
  if (button != MiddleButton && platform_.ButtonsSwapped()) button = button == PrimaryButton ? 1 : 0;
  if (!platform_.IsWindow(window)) return false;

  Point target{x, y};
  if (!WindowToScreen(window, target)) return false;
  const WindowHandle under = TopLevelAncestor(platform_, platform_.WindowFromPoint(target));
  const auto skipped = [&](const std::string& why) {
    if (log_)
      log_->WriteDebugLog("click skipped at (" + std::to_string(target.x) + ", " + std::to_string(target.y) +
                          "): " + why);
  };
  if (under != window) {
    skipped("the point shows window " + std::to_string(under) + ", not the game window " + std::to_string(window));
    return false;
  }

  const Point saved = platform_.CursorPos();
  // A move not made, or not shown where the desktop shows only pictures: what lies
  // under the point is not known, so nothing is pressed there.
  const bool moved = MoveMouseAbsolute(target.x, target.y) == 1;
  if (moved)
    platform_.Sleep(delayAfterMove);
  else
    skipped("the pointer was not seen come there");
  if (!moved || (stillThere && !stillThere())) {
    if (restore) MoveMouseAbsolute(saved.x, saved.y);
    return false;
  }
  const MouseButton physical = button == PrimaryButton  ? MouseButton::Left
                               : button == MiddleButton ? MouseButton::Middle
                                                        : MouseButton::Right;
  Press(physical);
  if (doubleClick) {
    platform_.Sleep(10);
    Press(physical);
  }
  if (restore) {
    platform_.Sleep(delayBeforeRestore);
    MoveMouseAbsolute(saved.x, saved.y);
  }
  return true;
}

std::uint32_t SyntheticInput::WaitPumping(std::uint32_t milliseconds) {
  const std::uint32_t start = platform_.TickCount();
  std::uint32_t elapsed = 0;
  while ((elapsed = platform_.TickCount() - start) < milliseconds) {
    PumpMessages();
    platform_.Sleep(1);
  }
  return elapsed;
}

bool SyntheticInput::IsPrimaryButtonDown() const {
  // Where the desktop shows where the pointer is but not its buttons (Wayland's portals),
  // the user moving the pointer is the user at work: play steps aside as for a held
  // button. Holding still with a button held goes unseen there, so it never stops
  // AutoPlay.
  if (!platform_.SeesButtons()) return platform_.UserMovedPointerWithin(UserActivityMs);
  return platform_.IsButtonDown(platform_.ButtonsSwapped() ? MouseButton::Right : MouseButton::Left);
}

}  // namespace zelbo
