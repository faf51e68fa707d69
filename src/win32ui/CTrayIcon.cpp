#include "win32ui/CTrayIcon.h"

#include <shellapi.h>

#include <cstddef>
#include <iterator>

#include "win32ui/MenuBuilder.h"
#include "window/Menus.h"
#include "window/StatusTexts.h"

namespace zelbo::win32ui {

CTrayIcon::CTrayIcon() : taskbarCreated_(RegisterWindowMessageW(L"TaskbarCreated")) {}

CTrayIcon::~CTrayIcon() { Hide(); }

bool CTrayIcon::Notify(DWORD action) const {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = owner_;
  data.uID = IconId;
  if (action != NIM_DELETE) {
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = CallbackMessage;
    data.hIcon = icon_;
    // The tip is ASCII.
    const char* tip = window::TrayTip;
    for (std::size_t i = 0; tip[i] && i + 1 < std::size(data.szTip); ++i) data.szTip[i] = wchar_t(tip[i]);
  }
  return Shell_NotifyIconW(action, &data) != FALSE;
}

bool CTrayIcon::Show(HWND owner, HICON icon) {
  if (shown_) return true;
  owner_ = owner;
  icon_ = icon;
  shown_ = Notify(NIM_ADD);
  return shown_;
}

void CTrayIcon::Hide() {
  if (!shown_) return;
  shown_ = false;
  Notify(NIM_DELETE);
}

bool CTrayIcon::HostAvailable() { return FindWindowW(L"Shell_TrayWnd", nullptr) != nullptr; }

bool CTrayIcon::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == taskbarCreated_) {
    // A new taskbar knows no icons. Where the old one still holds this icon (only a
    // broadcast, no restart), the add fails and the icon is brought up to date.
    if (shown_ && !Notify(NIM_ADD)) Notify(NIM_MODIFY);
    return true;
  }
  if (message != CallbackMessage) return false;
  if (wParam != IconId) return true;
  switch (UINT(lParam)) {
    case WM_RBUTTONDOWN:
    case WM_CONTEXTMENU:
      ShowMenu();
      break;
    case WM_LBUTTONDBLCLK:
      if (onDoubleClick) onDoubleClick();
      break;
    default:
      break;
  }
  return true;
}

void CTrayIcon::ShowMenu() {
  // A click on the icon while its menu is open reaches here from inside the menu's loop.
  if (menuOpen_) return;
  const HMENU menu = BuildPopup(window::TrayMenu());
  if (!menu) return;
  POINT at{};
  GetCursorPos(&at);
  // Without the foreground the menu would not close when the user clicks elsewhere,
  // and without the empty message after it the next one would close at once.
  SetForegroundWindow(owner_);
  menuOpen_ = true;
  const int id = int(TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_RIGHTALIGN | TPM_BOTTOMALIGN | TPM_RETURNCMD |
                                              TPM_NONOTIFY,
                                    at.x, at.y, 0, owner_, nullptr));
  menuOpen_ = false;
  PostMessageW(owner_, WM_NULL, 0, 0);
  DestroyMenu(menu);
  if (id != 0 && onCommand) onCommand(id);
}

}  // namespace zelbo::win32ui
