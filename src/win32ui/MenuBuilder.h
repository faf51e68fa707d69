#pragma once
// The window's menus on Win32, built from the tables of window/Menus.h: the menu bar
// and the tray menu carry exactly the tables' captions, command ids and separators.

#include <span>

#include "platform/win32/WindowsApi.h"
#include "window/Menus.h"

namespace zelbo::win32ui {

// The menu bar: one pop-up per menu of window::MenuBar(), left to right. Null when it
// cannot be made. Destroyed with the window it is set on, or by DestroyMenu.
[[nodiscard]] HMENU BuildMenuBar();
// A pop-up menu of `items`, separators included, for TrackPopupMenu or a menu bar.
// Null when it cannot be made; the caller destroys it.
[[nodiscard]] HMENU BuildPopup(std::span<const window::MenuItem> items);

}  // namespace zelbo::win32ui
