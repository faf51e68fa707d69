#include "platform/win32/Win32TimerHost.h"

#include "platform/win32/WindowsApi.h"

namespace zelbo {
namespace {

constexpr char ClassName[] = "ZelboTimerHost";

HWND ToHwnd(std::uintptr_t window) { return reinterpret_cast<HWND>(window); }

}  // namespace

std::intptr_t __stdcall Win32TimerHost::Procedure(void* window, unsigned message, std::uintptr_t wParam,
                                                  std::intptr_t lParam) {
  const HWND hwnd = static_cast<HWND>(window);
  if (message == WM_TIMER) {
    auto* host = reinterpret_cast<Win32TimerHost*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (host && host->handler_) host->handler_(int(wParam));
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

Win32TimerHost::Win32TimerHost() {
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = reinterpret_cast<WNDPROC>(&Procedure);
  windowClass.hInstance = instance;
  windowClass.lpszClassName = ClassName;
  RegisterClassA(&windowClass);  // fails harmlessly when a second host registers it again
  const HWND window = CreateWindowExA(0, ClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
  if (window) SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  window_ = reinterpret_cast<std::uintptr_t>(window);
}

Win32TimerHost::~Win32TimerHost() {
  if (window_) DestroyWindow(ToHwnd(window_));
}

void Win32TimerHost::SetTimer(int id, std::uint32_t milliseconds) {
  // Ids of zero are not timers to Windows; the controller's start at 1.
  if (window_) ::SetTimer(ToHwnd(window_), UINT_PTR(id), milliseconds, nullptr);
}

void Win32TimerHost::KillTimer(int id) {
  if (window_) ::KillTimer(ToHwnd(window_), UINT_PTR(id));
}

void Win32TimerHost::PumpMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      quitting_ = true;
      // Kept for Run, which ends on it.
      PostQuitMessage(int(message.wParam));
      return;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

void Win32TimerHost::Run() {
  quitting_ = false;
  MSG message;
  while (!quitting_ && GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  quitting_ = false;
}

void Win32TimerHost::Quit() {
  quitting_ = true;
  PostQuitMessage(0);
}

}  // namespace zelbo
