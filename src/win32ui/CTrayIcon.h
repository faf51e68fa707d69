#pragma once
// The main window's icon in the notification area: added and removed with its tip,
// its clicks reported to the owner window by a callback message, which the owner's
// window procedure passes to HandleMessage. A double-click and the command picked in
// the right-click menu (window::TrayMenu()) reach the callbacks. When the taskbar
// starts again (after a crash of the shell, say), it asks every top-level window to
// add its icons again, and the icon comes back.
//
// Under Wine the icon goes into the X desktop's tray (XEMBED) where one runs, and
// otherwise into a small window of Wine's own ("Wine System Tray"), where it still
// takes clicks.

#include <functional>

#include "platform/win32/WindowsApi.h"

namespace zelbo::win32ui {

class CTrayIcon {
 public:
  // What the icon sends its owner, and its number among the owner's icons.
  static constexpr UINT CallbackMessage = WM_USER + 25;
  static constexpr UINT IconId = 1;

  CTrayIcon();
  // Removes the icon.
  ~CTrayIcon();
  CTrayIcon(const CTrayIcon&) = delete;
  CTrayIcon& operator=(const CTrayIcon&) = delete;

  // Adds the icon with the tip window::TrayTip; `owner` is a top-level window that
  // passes its messages to HandleMessage, and `icon` stays the caller's. True when
  // the icon is shown (also when it was already); false when the shell refused it,
  // and then the window should stay on the taskbar.
  bool Show(HWND owner, HICON icon);
  // Removes the icon; nothing when it is not shown.
  void Hide();
  [[nodiscard]] bool Shown() const { return shown_; }

  // For the owner's window procedure: true when the message was the icon's and has
  // been handled, and the procedure returns 0. A double-click calls onDoubleClick; a
  // right click opens the tray menu at the pointer and hands the picked command id to
  // onCommand. Both are called last, so they may hide or destroy the icon.
  bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  // Whether there is a taskbar to take icons: Shell_NotifyIcon talks to it and fails
  // without it.
  [[nodiscard]] static bool HostAvailable();

  std::function<void()> onDoubleClick;
  std::function<void(int id)> onCommand;

 private:
  bool Notify(DWORD action) const;
  void ShowMenu();

  const UINT taskbarCreated_;
  HWND owner_ = nullptr;
  HICON icon_ = nullptr;
  bool shown_ = false;
  bool menuOpen_ = false;
};

}  // namespace zelbo::win32ui
