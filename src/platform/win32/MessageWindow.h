#pragma once
// A message-only window of the calling thread: its timers, and messages posted to it
// from any thread, reach its procedure through that thread's message loop. For the
// Win32 sources only.

#include "platform/win32/WindowsApi.h"

namespace zelbo {

// Registers `className` for `procedure` (again harmlessly) and makes the window, with
// `owner` in its user data; null when it cannot be made.
HWND MakeMessageWindow(const char* className, WNDPROC procedure, void* owner);

// The owner the window was made with; null once the window is being destroyed.
template <typename Owner>
Owner* MessageWindowOwner(HWND window) {
  return reinterpret_cast<Owner*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// Forgets the owner first, so that no message on the way reaches it, then destroys
// the window. Null does nothing.
void DestroyMessageWindow(HWND window);

}  // namespace zelbo
