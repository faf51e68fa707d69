/*
 * Answers window questions from whether the screen is shared, and confirms pointer moves by
 * watching where the share shows the pointer. SendMouseMove records the move in pointer_, sends
 * it, then polls until a sighting confirms it. Sightings enter PointerWatch through Seen, which
 * sets apart places that no recent move explains; UserMovedPointerWithin reads that result.
 * PointerWatch locks its state in each method, and its times are wrapping millisecond counts
 * compared by difference.
 */
#include "platform/SharedScreen.h"

#include <algorithm>

namespace zelbo {

std::vector<WindowHandle> SharedScreenDesktopBase::TopLevelWindows() const {
  if (!Shared()) return {};
  return {SharedScreenWindow};
}

std::vector<WindowHandle> SharedScreenDesktopBase::DescendantWindows(WindowHandle) const { return {}; }

bool SharedScreenDesktopBase::IsWindow(WindowHandle window) const {
  return window == SharedScreenDesktop || (window == SharedScreenWindow && Shared());
}

bool SharedScreenDesktopBase::IsWindowVisible(WindowHandle window) const { return IsWindow(window); }

bool SharedScreenDesktopBase::IsMinimised(WindowHandle) const { return false; }

std::string SharedScreenDesktopBase::WindowTitle(WindowHandle window) const {
  return window == SharedScreenWindow && Shared() ? SharedScreenTitle : "";
}

std::string SharedScreenDesktopBase::WindowClass(WindowHandle) const { return {}; }

bool SharedScreenDesktopBase::GetWindowRect(WindowHandle window, Rect& rect) const {
  if (!IsWindow(window)) return false;
  const Size size = ScreenSize();
  rect = {0, 0, size.width, size.height};
  return true;
}

WindowHandle SharedScreenDesktopBase::ParentWindow(WindowHandle) const { return NoWindow; }

WindowHandle SharedScreenDesktopBase::WindowFromPoint(Point screen) const {
  const Size size = ScreenSize();
  const bool inside = screen.x >= 0 && screen.y >= 0 && screen.x < size.width && screen.y < size.height;
  return inside && Shared() ? SharedScreenWindow : SharedScreenDesktop;
}

WindowHandle SharedScreenDesktopBase::ForegroundWindow() const { return Shared() ? SharedScreenWindow : NoWindow; }

bool SharedScreenDesktopBase::SetForegroundWindow(WindowHandle) { return false; }

WindowHandle SharedScreenDesktopBase::FindWindow(std::string_view, std::string_view) const { return NoWindow; }

bool SharedScreenDesktopBase::IsBrowserWindow(WindowHandle) const { return false; }

bool SharedScreenDesktopBase::IsShellWindow(WindowHandle window) const { return window == SharedScreenDesktop; }

bool SharedScreenDesktopBase::SendMouseMove(Point screen) {
  if (!Shared()) return false;
  LookAtPointer();
  // Already shown there: no new place will be shown.
  const bool there = pointer_.LastSeenAt(screen);
  // Read before the move goes out, as the move itself may bring the first sighting.
  const bool watched = pointer_.SeenAny();
  const std::uint32_t sentAt = TickCount();
  // Recorded before sending: a sighting on another thread could otherwise come first and count as
  // the user's move.
  pointer_.Sent(screen, sentAt);
  if (!MovePointer(screen)) return false;
  // A pointer that stays put keeps its old arrival time, so the loop below would wait out its
  // limit and fail.
  if (there) return true;
  for (;;) {
    LookAtPointer();
    if (pointer_.SeenComeTo(screen, sentAt)) return true;
    const std::uint32_t waited = TickCount() - sentAt;
    // Only a pointer never seen before the move gets this shorter wait: for it 80 ms end in
    // success, for one seen before 1000 ms end in failure.
    if (!watched && waited >= MoveShownWaitMs) return true;
    if (waited >= MoveShownLimitMs) return false;
    Sleep(1);
  }
}

bool SharedScreenDesktopBase::UserMovedPointerWithin(std::uint32_t milliseconds) const {
  LookAtPointer();
  return pointer_.UserMovedWithin(milliseconds, TickCount());
}

bool SharedScreenDesktopBase::IsButtonDown(MouseButton) const { return false; }

bool SharedScreenDesktopBase::IsKeyDown(Key) const { return false; }

bool SharedScreenDesktopBase::ButtonsSwapped() const { return false; }

void SharedScreenDesktopBase::DrawFrame(WindowHandle, const Rect&, Colour) {}

// ---- PointerWatch ----------------------------------------------------------------------

void PointerWatch::Sent(Point to, std::uint32_t now) {
  std::lock_guard lock(mutex_);
  // A ring of the latest four moves: the fifth overwrites the first.
  sent_[sentCount_++ % sent_.size()] = {to, now};
  last_ = to;
  lastKnown_ = true;
}

void PointerWatch::Seen(Point at, std::uint32_t now) {
  std::lock_guard lock(mutex_);
  const bool moved = seenAny_ && at != seen_;
  // Repeated sightings of one place keep the time of arrival. The first sighting ever sets it too,
  // but does not count as a user move.
  if (!seenAny_ || moved) seenCameAt_ = now;
  seenAny_ = true;
  seen_ = at;
  last_ = at;
  lastKnown_ = true;
  if (!moved) return;
  // Slots not yet filled hold default values, which must not pass for a move.
  const std::size_t count = std::min(sentCount_, sent_.size());
  // A move sent at 1000 and seen at its target at 1400 is ours; first seen there at 1600, it
  // counts as the user's.
  const bool ours = std::any_of(sent_.begin(), sent_.begin() + std::ptrdiff_t(count),
                                [&](const Move& m) { return m.to == at && now - m.at <= OwnMoveMs; });
  if (ours) return;
  userMoved_ = true;
  userMovedAt_ = now;
}

bool PointerWatch::UserMovedWithin(std::uint32_t milliseconds, std::uint32_t now) const {
  std::lock_guard lock(mutex_);
  return userMoved_ && now - userMovedAt_ < milliseconds;
}

bool PointerWatch::LastSeenAt(Point at) const {
  std::lock_guard lock(mutex_);
  return seenAny_ && seen_ == at;
}

bool PointerWatch::SeenComeTo(Point at, std::uint32_t since) const {
  std::lock_guard lock(mutex_);
  // The signed difference holds across the counter's wrap: arrival at 5 with `since` 0xFFFFFFF0
  // gives 21, so it came later.
  return seenAny_ && seen_ == at && std::int32_t(seenCameAt_ - since) >= 0;
}

bool PointerWatch::SeenAny() const {
  std::lock_guard lock(mutex_);
  return seenAny_;
}

bool PointerWatch::Last(Point& at) const {
  std::lock_guard lock(mutex_);
  if (lastKnown_) at = last_;
  return lastKnown_;
}

}  // namespace zelbo
