#pragma once
// Where the Win32 dialogs and the bug-report window open: by window::DialogOrigin, over
// their owner on its monitor's work area, or over the primary monitor's work area when
// the owner cannot be seen (hidden in the tray, minimised) or there is none. Header only,
// so that the support component's window, beneath the window library, opens the same way.

#include "platform/win32/WindowsApi.h"
#include "window/DialogPlace.h"

namespace zelbo::win32ui {

inline Rect RectOf(const RECT& r) { return {int(r.left), int(r.top), int(r.right), int(r.bottom)}; }

// Moves `dialog`, at its present size, to where it opens over `owner` (which may be null).
inline void PlaceOverOwner(HWND dialog, HWND owner) {
  const bool ownerShown = owner && IsWindow(owner) && IsWindowVisible(owner) && !IsIconic(owner);
  const HMONITOR monitor = ownerShown ? MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST)
                                     : MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  RECT outer{};
  if (!GetMonitorInfoW(monitor, &info) || !GetWindowRect(dialog, &outer)) return;
  RECT over = info.rcWork;
  if (ownerShown) GetWindowRect(owner, &over);
  const Point at = window::DialogOrigin({int(outer.right - outer.left), int(outer.bottom - outer.top)}, RectOf(over),
                                        RectOf(info.rcWork));
  SetWindowPos(dialog, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// `pixels` at 96 dots per inch, in the pixels of the screen `window` is shown on.
inline int ScaledForWindow(HWND window, int pixels) {
  const UINT dpi = GetDpiForWindow(window);
  return MulDiv(pixels, dpi ? int(dpi) : 96, 96);
}

}  // namespace zelbo::win32ui
