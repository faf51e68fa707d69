/*
 * Finds dialogs by title and owner and works them from a thread timer while the code under test is
 * blocked in a modal loop. Each tick goes to the innermost living driver, which takes the first
 * queued step whose window is shown and runs it. Drivers form a chain through a shared pointer, so
 * they must be destroyed in the reverse order of their making. All of this belongs to one thread,
 * whose messages must be pumped for the timer to fire.
 */
#include "tests/win32/DialogDriver.h"

#include <gtest/gtest.h>

#include <thread>
#include <utility>

#include "platform/win32/WideText.h"

namespace zelbo::win32test {
namespace {

// The innermost driver that lives.
DialogDriver* running = nullptr;

bool IsDialog(HWND window) {
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  return std::wstring(name) == L"#32770" || GetWindowLongPtrW(window, DWLP_DLGPROC) != 0;
}

}  // namespace

HWND FindShownWindow(const std::wstring& title, HWND owner) {
  struct Search {
    const std::wstring& title;
    HWND owner;
    HWND found;
  } search{title, owner, nullptr};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        if (!IsWindowVisible(window) || WindowText(window) != s.title) return TRUE;
        if (s.owner && GetWindow(window, GW_OWNER) != s.owner) return TRUE;
        s.found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void PumpDialog(HWND dialog, std::chrono::milliseconds time) {
  const auto until = std::chrono::steady_clock::now() + time;
  do {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      // A message the dialog handling has taken must not be dispatched a second time. The dialog
      // may be gone already, ended by an earlier message.
      if (IsWindow(dialog) && IsDialogMessageW(dialog, &message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  } while (std::chrono::steady_clock::now() < until);
}

DialogDriver::DialogDriver(std::chrono::milliseconds limit) : deadline_(std::chrono::steady_clock::now() + limit) {
  outer_ = running;
  running = this;
  // A timer without a window gets its id from the system, so the returned value is what KillTimer
  // needs.
  timer_ = SetTimer(nullptr, 0, 20, &DialogDriver::Tick);
}

DialogDriver::~DialogDriver() {
  KillTimer(nullptr, timer_);
  running = outer_;
}

void DialogDriver::When(const std::string& title, HWND owner, std::function<void(HWND)> step) {
  steps_.push_back({Wide(title), owner, std::move(step)});
}

void CALLBACK DialogDriver::Tick(HWND, UINT, UINT_PTR, DWORD) {
  // Ticks of an outer driver's timer also land on the innermost one, so an outer deadline is not
  // looked at meanwhile.
  if (running) running->OnTick();
}

void DialogDriver::OnTick() {
  if (std::chrono::steady_clock::now() > deadline_) {
    if (!expired_) {
      expired_ = true;
      ADD_FAILURE() << "a dialog was still waited for or open when the time was up";
    }
    steps_.clear();
    // This repeats on later ticks, so a dialog opened after the deadline is ended too; the failure
    // is reported once.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM) -> BOOL {
          if (IsWindowVisible(window) && IsDialog(window)) EndDialog(window, IDCANCEL);
          return TRUE;
        },
        0);
    return;
  }
  if (steps_.empty()) return;
  const HWND window = FindShownWindow(steps_.front().title, steps_.front().owner);
  if (!window) return;
  // Taken off first: the step may open a dialog whose loop ticks again meanwhile.
  const Step step = std::move(steps_.front());
  steps_.pop_front();
  step.run(window);
}

}  // namespace zelbo::win32test
