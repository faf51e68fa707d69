/*
 * Turns the caption tables into native menus: BuildPopup appends one table's items in order, and
 * BuildMenuBar hangs one such pop-up per menu on the bar. Both give back a whole menu or null,
 * destroying whatever they had built when a step fails.
 */
#include "win32ui/MenuBuilder.h"

#include <string>

namespace zelbo::win32ui {
namespace {

// The tables' captions are Latin-1, as the Qt window reads them.
std::wstring Caption(const char* text) {
  std::wstring wide;
  // Latin-1 codes equal the first 256 Unicode code points. Without the unsigned cast, 0xE9 in a
  // signed char would widen to 0xFFE9.
  for (const char* c = text; *c; ++c) wide += wchar_t(static_cast<unsigned char>(*c));
  return wide;
}

}  // namespace

HMENU BuildPopup(std::span<const window::MenuItem> items) {
  const HMENU popup = CreatePopupMenu();
  if (!popup) return nullptr;
  for (const window::MenuItem& item : items) {
    const bool added = item.IsSeparator()
                           ? AppendMenuW(popup, MF_SEPARATOR, 0, nullptr)
                           : AppendMenuW(popup, MF_STRING, UINT_PTR(item.id), Caption(item.caption).c_str());
    if (!added) {
      DestroyMenu(popup);
      return nullptr;
    }
  }
  return popup;
}

HMENU BuildMenuBar() {
  const HMENU bar = CreateMenu();
  if (!bar) return nullptr;
  for (const window::Menu& menu : window::MenuBar()) {
    const HMENU popup = BuildPopup(menu.items);
    if (!popup || !AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), Caption(menu.title).c_str())) {
      // The bar owns a pop-up only once AppendMenuW has succeeded, so this one has to be destroyed
      // by itself.
      if (popup) DestroyMenu(popup);
      DestroyMenu(bar);  // and the pop-ups already in it
      return nullptr;
    }
  }
  return bar;
}

}  // namespace zelbo::win32ui
