#include "platform/sim/SimSharedScreen.h"

namespace zelbo {

void SimSharedScreen::Look() const { pointer_.Seen(desktop_.CursorPos(), desktop_.TickCount()); }

Point SimSharedScreen::CursorPos() const {
  Look();
  return desktop_.CursorPos();
}

void SimSharedScreen::SetCursorPos(Point screen) {
  // A portal has no way to put the pointer anywhere but a synthetic move.
  SendMouseMove(screen);
}

bool SimSharedScreen::SendMouseMove(Point screen) {
  if (!Shared()) return false;
  Look();
  pointer_.Sent(screen, desktop_.TickCount());
  return desktop_.SendMouseMove(screen);
}

bool SimSharedScreen::SendMouseButton(MouseButton button, bool down) {
  return Shared() && desktop_.SendMouseButton(button, down);
}

bool SimSharedScreen::SendKey(Key key, bool down) { return Shared() && desktop_.SendKey(key, down); }

bool SimSharedScreen::UserMovedPointerWithin(std::uint32_t milliseconds) const {
  Look();
  return pointer_.UserMovedWithin(milliseconds, desktop_.TickCount());
}

bool SimSharedScreen::CaptureScreen(int left, int top, int width, int height, PlatformBitmap& out) {
  return Shared() && desktop_.CaptureScreen(left, top, width, height, out);
}

}  // namespace zelbo
