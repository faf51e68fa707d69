/*
 * Puts a gate before a desktop: buttons, keys and captures fail unless Shared() holds, and while
 * held_ has a picture, captures are cut from it instead of the live screen.
 */
#include "platform/sim/SimSharedScreen.h"

#include "screen/Capture.h"

namespace zelbo {

void SimSharedScreen::HoldPictures(bool hold) {
  held_ = {};
  if (!hold) return;
  // Lets WaitForNextPicture notice a new hold even though held_ is filled again.
  ++holds_;
  const Size size = desktop_.ScreenSize();
  desktop_.CaptureScreen(0, 0, size.width, size.height, held_);
}

void SimSharedScreen::LookAtPointer() const {
  if (held_.IsNull()) pointer_.Seen(desktop_.CursorPos(), desktop_.TickCount());
}

Point SimSharedScreen::CursorPos() const {
  LookAtPointer();
  return desktop_.CursorPos();
}

bool SimSharedScreen::SendMouseButton(MouseButton button, bool down) {
  return Shared() && desktop_.SendMouseButton(button, down);
}

bool SimSharedScreen::SendKey(Key key, bool down) { return Shared() && desktop_.SendKey(key, down); }

bool SimSharedScreen::CaptureScreen(int left, int top, int width, int height, PlatformBitmap& out) {
  if (!Shared()) return false;
  if (held_.IsNull()) return desktop_.CaptureScreen(left, top, width, height, out);
  // The crop's right and bottom are passed as the last column and row, hence the - 1.
  return CropBitmap(held_, left, top, left + width - 1, top + height - 1, out);
}

bool SimSharedScreen::WaitForNextPicture(std::uint32_t milliseconds) {
  const std::uint64_t hold = holds_;
  const std::uint32_t start = desktop_.TickCount();
  while (!held_.IsNull() && holds_ == hold) {
    // Unsigned subtraction survives the tick count wrapping: from 0xFFFFFFF0 to 0x10 is 32.
    if (desktop_.TickCount() - start >= milliseconds) return false;
    desktop_.Sleep(1);
  }
  return true;
}

}  // namespace zelbo
