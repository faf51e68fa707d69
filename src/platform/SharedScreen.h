#pragma once
// A desktop seen as one shared picture: what Wayland's portals give a program. There is
// no list of other programs' windows, so the screen the user shared is the one window
// there is, listed on its own, and the locator searches it as it searches a browser
// window elsewhere. Rules of the window list that need classes and titles find nothing
// to exclude it by. What covers the game is seen only in the picture; which window has
// the focus, and whether a mouse button is held, is not known at all.
//
// The Wayland backend and the simulated shared screen of the tests both answer the
// window questions here, so that play is tested against the same answers it gets on
// a Wayland desktop.

#include <array>
#include <cstdint>
#include <mutex>

#include "platform/Platform.h"

namespace zelbo {

// Handles of the two windows a shared screen has.
inline constexpr WindowHandle SharedScreenDesktop = 1;
inline constexpr WindowHandle SharedScreenWindow = 2;
// The shared screen's title; its class is empty.
inline constexpr char SharedScreenTitle[] = "Shared screen";

// Tells the user's pointer moves from the program's own where a desktop shows only
// where the pointer is. A position seen that no recent synthetic move of ours put it
// at is the user's. Safe to use from two threads (the frames come on their own).
class PointerWatch {
 public:
  // The program moved the pointer to `to` at `now` (milliseconds).
  void Sent(Point to, std::uint32_t now);
  // The desktop showed the pointer at `at` at `now`.
  void Seen(Point at, std::uint32_t now);
  // Whether the user moved the pointer within `milliseconds` before `now`.
  [[nodiscard]] bool UserMovedWithin(std::uint32_t milliseconds, std::uint32_t now) const;
  // Where the pointer was last seen or sent; false before either.
  bool Last(Point& at) const;
  // Whether the desktop last showed the pointer at `at`, and whether it showed it come
  // there at `since` or later.
  [[nodiscard]] bool LastSeenAt(Point at) const;
  [[nodiscard]] bool SeenComeTo(Point at, std::uint32_t since) const;
  // Whether the desktop has shown the pointer at all.
  [[nodiscard]] bool SeenAny() const;

 private:
  struct Move {
    Point to;
    std::uint32_t at = 0;
  };
  // A position shown this long after a move of ours may still be on its way.
  static constexpr std::uint32_t OwnMoveMs = 500;

  mutable std::mutex mutex_;
  std::array<Move, 4> sent_{};
  std::size_t sentCount_ = 0;
  bool seenAny_ = false;
  Point seen_{};
  std::uint32_t seenCameAt_ = 0;
  bool lastKnown_ = false;
  Point last_{};
  bool userMoved_ = false;
  std::uint32_t userMovedAt_ = 0;
};

class SharedScreenDesktopBase : public Platform {
 public:
  // ---- Windows: the shared screen, once the user has allowed it ------------------------

  [[nodiscard]] std::vector<WindowHandle> TopLevelWindows() const override;
  [[nodiscard]] std::vector<WindowHandle> DescendantWindows(WindowHandle parent) const override;
  [[nodiscard]] bool IsWindow(WindowHandle window) const override;
  [[nodiscard]] bool IsWindowVisible(WindowHandle window) const override;
  [[nodiscard]] bool IsMinimised(WindowHandle window) const override;
  [[nodiscard]] std::string WindowTitle(WindowHandle window) const override;
  [[nodiscard]] std::string WindowClass(WindowHandle window) const override;
  // Both windows are the whole shared screen.
  bool GetWindowRect(WindowHandle window, Rect& rect) const override;
  [[nodiscard]] WindowHandle ParentWindow(WindowHandle window) const override;
  [[nodiscard]] WindowHandle DesktopWindow() const override { return SharedScreenDesktop; }
  // The shared screen wherever it is: what lies over a point shows only in its pixels.
  [[nodiscard]] WindowHandle WindowFromPoint(Point screen) const override;
  // The shared screen is always in front, being the screen itself; which of the
  // windows on it has the focus is not known.
  [[nodiscard]] WindowHandle ForegroundWindow() const override;
  // No program may raise a window here: always false.
  bool SetForegroundWindow(WindowHandle window) override;
  // Other programs' windows cannot be looked for.
  [[nodiscard]] WindowHandle FindWindow(std::string_view className, std::string_view title) const override;
  // Which window the keys would go to is not known, so the zoom-reset chord is never
  // sent by itself: the state line names the zoom instead (play/ReasonProbe.h).
  [[nodiscard]] bool IsBrowserWindow(WindowHandle window) const override;
  [[nodiscard]] bool IsShellWindow(WindowHandle window) const override;
  [[nodiscard]] bool SeesOtherWindows() const override { return false; }

  // ---- Pointer and keyboard ---------------------------------------------------------------

  // Moves the pointer and returns once the share has shown it come there. A picture of
  // the screen is drawn after whatever waited to be drawn when the pointer moved, and
  // the pointer's new place comes with it, or on its own where nothing waited: so once
  // the pointer is seen on a point, the newest picture shows what lay under it then, a
  // window opened over it a moment before included (the desktop takes input there at
  // once, and may draw it a good while later when it is busy). False when the move
  // could not be sent, or the share has shown the pointer before but does not show it
  // come within MoveShownLimitMs: what the point shows is not known then, and no button
  // may be pressed there. A share that has never shown the pointer (no pointer in its
  // pictures) is given a frame or two's time instead.
  bool SendMouseMove(Point screen) final;
  void SetCursorPos(Point screen) final { SendMouseMove(screen); }
  [[nodiscard]] bool UserMovedPointerWithin(std::uint32_t milliseconds) const final;

  static constexpr std::uint32_t MoveShownWaitMs = 80;
  static constexpr std::uint32_t MoveShownLimitMs = 1000;

  // ---- Pointer and keyboard: what is not known -------------------------------------------

  [[nodiscard]] bool IsButtonDown(MouseButton button) const override;
  [[nodiscard]] bool SeesButtons() const override { return false; }
  [[nodiscard]] bool IsKeyDown(Key key) const override;
  // Left-handed settings are the desktop's own business: buttons count as not swapped.
  [[nodiscard]] bool ButtonsSwapped() const override;

  // Nothing can be drawn on another program's screen.
  void DrawFrame(WindowHandle window, const Rect& inclusive, Colour pen) override;

 protected:
  // Whether the user has allowed the share and it still runs.
  [[nodiscard]] bool Shared() const { return Access().Ready(); }
  // Sends one synthetic move; whether it went.
  virtual bool MovePointer(Point screen) = 0;
  // Brings the pointer's place as the share shows it up to date, where the desktop is
  // asked for it rather than telling it.
  virtual void LookAtPointer() const {}

  // Where the share has shown the pointer, and where the program sent it.
  mutable PointerWatch pointer_;
};

}  // namespace zelbo
