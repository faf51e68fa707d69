/*
 * Turns WM_TIMER messages into calls of one handler on the window's thread. Both loops, Run and
 * PumpMessages, dispatch to Procedure, which finds the object again from its window. They share
 * quitting_, so a quit met while pumping inside a handler also ends the outer Run.
 */
#include "platform/win32/Win32TimerHost.h"

#include "platform/win32/MessageWindow.h"

namespace zelbo {
namespace {

constexpr char ClassName[] = "ZelboTimerHost";

HWND ToHwnd(std::uintptr_t window) { return reinterpret_cast<HWND>(window); }

}  // namespace

std::intptr_t __stdcall Win32TimerHost::Procedure(void* window, unsigned message, std::uintptr_t wParam,
                                                  std::intptr_t lParam) {
  const HWND hwnd = static_cast<HWND>(window);
  if (message == WM_TIMER) {
    auto* host = MessageWindowOwner<Win32TimerHost>(hwnd);
    // wParam is the id given to SetTimer; a tick with no handler set is dropped.
    if (host && host->handler_) host->handler_(int(wParam));
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

Win32TimerHost::Win32TimerHost()
    : window_(reinterpret_cast<std::uintptr_t>(
          MakeMessageWindow(ClassName, reinterpret_cast<WNDPROC>(&Procedure), this))) {}

Win32TimerHost::~Win32TimerHost() { DestroyMessageWindow(ToHwnd(window_)); }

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
      // Pumping on would meet the quit just posted again, without end.
      return;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

void Win32TimerHost::Run() {
  quitting_ = false;
  MSG message;
  // Testing the flag first ends the loop before another message is taken; GetMessageA's -1 on
  // error ends it too.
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
