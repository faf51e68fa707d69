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

namespace placing {
inline constexpr wchar_t OwnerProperty[] = L"ZelboPlacedOver";
inline constexpr wchar_t TicksProperty[] = L"ZelboPlacedTicks";
inline constexpr UINT_PTR Timer = 0x5A50;
// A twentieth of a second at a time, for half a second after the window opens.
inline constexpr UINT Interval = 50;
inline constexpr UINT_PTR Ticks = 10;

inline void CALLBACK Tick(HWND dialog, UINT, UINT_PTR, DWORD) {
  const auto ticks = reinterpret_cast<UINT_PTR>(GetPropW(dialog, TicksProperty)) + 1;
  SetPropW(dialog, TicksProperty, reinterpret_cast<HANDLE>(ticks));
  PlaceOverOwner(dialog, static_cast<HWND>(GetPropW(dialog, OwnerProperty)));
  if (ticks < Ticks) return;
  KillTimer(dialog, Timer);
  RemovePropW(dialog, OwnerProperty);
  RemovePropW(dialog, TicksProperty);
}
}  // namespace placing

// Places a dialog that is about to show (from WM_INITDIALOG) over `owner`, and keeps it
// there while it opens. On Wine an X window manager has the last word on where a new
// window goes, and openbox now and then puts a dialog in the screen's corner with its
// title bar off the screen, or where the window was made, whatever it was asked: for
// half a second the dialog puts itself back, before the user could have moved it.
inline void OpenOverOwner(HWND dialog, HWND owner) {
  PlaceOverOwner(dialog, owner);
  SetPropW(dialog, placing::OwnerProperty, owner);
  SetPropW(dialog, placing::TicksProperty, nullptr);
  SetTimer(dialog, placing::Timer, placing::Interval, &placing::Tick);
}

// `pixels` at 96 dots per inch, in the pixels of the screen `window` is shown on.
inline int ScaledForWindow(HWND window, int pixels) {
  const UINT dpi = GetDpiForWindow(window);
  return MulDiv(pixels, dpi ? int(dpi) : 96, 96);
}

}  // namespace zelbo::win32ui
