// zelbo_test_press.exe: does to the assistant's window what a user's hand would, for
// the end-to-end tests, which drive the window from outside its process.
//
//   zelbo_test_press.exe press CONTROL_ID [--wait SECONDS]
//       waits for the window and that button to be shown and enabled, then moves the
//       pointer to the button's middle and clicks it with SendInput
//   zelbo_test_press.exe close     asks the window to close (WM_CLOSE)
//   zelbo_test_press.exe where     prints the window's client area on the screen
//
// Exit status 0 when done, 1 when the window or the button never showed.

#include "platform/win32/WindowsApi.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr char SkinClass[] = "ZelboSkinDialog";

HWND FindAssistant() { return FindWindowA(SkinClass, nullptr); }

bool Ready(HWND button) { return button && IsWindowVisible(button) && IsWindowEnabled(button); }

// SendInput takes absolute places in 0 to 65535 across the virtual screen.
INPUT MouseAt(int x, int y, DWORD flags) {
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN), height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = LONG((x - left) * 65535.0 / (width - 1) + 0.5);
  input.mi.dy = LONG((y - top) * 65535.0 / (height - 1) + 0.5);
  input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
  return input;
}

int Press(int controlId, int waitSeconds) {
  HWND button = nullptr;
  for (int tick = 0; tick <= waitSeconds * 10; ++tick) {
    const HWND window = FindAssistant();
    button = window ? GetDlgItem(window, controlId) : nullptr;
    if (Ready(button)) break;
    button = nullptr;
    Sleep(100);
  }
  if (!button) {
    std::fprintf(stderr, "zelbo_test_press: no enabled button %d shown\n", controlId);
    return 1;
  }
  RECT place{};
  GetWindowRect(button, &place);
  const int x = (place.left + place.right) / 2, y = (place.top + place.bottom) / 2;
  INPUT move = MouseAt(x, y, MOUSEEVENTF_MOVE);
  SendInput(1, &move, sizeof move);
  Sleep(150);  // the button lights up under the pointer first, as under a hand
  // The press and release carry the place too: a hand holding the mouse over the button
  // presses there, even if AutoPlay's click has the pointer on the game at that moment.
  INPUT click[2] = {MouseAt(x, y, MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN),
                    MouseAt(x, y, MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTUP)};
  SendInput(1, &click[0], sizeof click[0]);
  Sleep(80);
  SendInput(1, &click[1], sizeof click[1]);
  std::printf("pressed %d at %d,%d\n", controlId, x, y);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string verb = argc >= 2 ? argv[1] : "";
  if (verb == "press" && argc >= 3) {
    const int wait = argc >= 5 && std::string(argv[3]) == "--wait" ? std::atoi(argv[4]) : 10;
    return Press(std::atoi(argv[2]), wait);
  }
  const HWND window = FindAssistant();
  if (verb == "close") {
    if (!window) return 1;
    PostMessageA(window, WM_CLOSE, 0, 0);
    return 0;
  }
  if (verb == "where") {
    if (!window) return 1;
    RECT client{};
    GetClientRect(window, &client);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    std::printf("%ld %ld %ld %ld\n", client.left, client.top, client.right, client.bottom);
    return 0;
  }
  std::fprintf(stderr, "usage: zelbo_test_press.exe press CONTROL_ID [--wait SECONDS] | close | where\n");
  return 2;
}
