/*
 * Creates and tears down message-only windows, tying each to an owner pointer its procedure can
 * look up.
 */
#include "platform/win32/MessageWindow.h"

namespace zelbo {

HWND MakeMessageWindow(const char* className, WNDPROC procedure, void* owner) {
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = className;
  RegisterClassA(&windowClass);  // fails harmlessly when registered already
  const HWND window = CreateWindowExA(0, className, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
  // Set only after creation, so messages handled inside CreateWindowExA, such as WM_CREATE, find a
  // null owner.
  if (window) SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
  return window;
}

void DestroyMessageWindow(HWND window) {
  if (!window) return;
  SetWindowLongPtrA(window, GWLP_USERDATA, 0);
  DestroyWindow(window);
}

}  // namespace zelbo
