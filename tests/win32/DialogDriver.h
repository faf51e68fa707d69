#pragma once
// Working the program's dialogs as the user would, from a test: modal dialogs are run
// with the blocking call the program makes, and driven from inside their own message
// loops.

#include "platform/win32/WindowsApi.h"

#include <chrono>
#include <deque>
#include <functional>
#include <string>

namespace zelbo::win32test {

// The first shown window of this thread titled `title` and owned by `owner` (owned by
// anyone when null); null when there is none.
[[nodiscard]] HWND FindShownWindow(const std::wstring& title, HWND owner);

// Dispatches this thread's messages for a while as a dialog's own loop does, keys
// through IsDialogMessage, so that Tab, Enter and Escape work in `dialog`.
void PumpDialog(HWND dialog, std::chrono::milliseconds time);

// Runs steps on windows as they show: a thread timer looks for the window each step
// waits for and runs the step on it. The timer fires inside any message loop of the
// thread, a modal dialog's and a message box's the dialog opens in turn included. When
// the time is up, the test fails and every dialog still open on the thread is ended,
// so that a step that failed never leaves the test waiting. A driver made while another
// lives (for a box a step's dialog opens) runs its steps first.
class DialogDriver {
 public:
  explicit DialogDriver(std::chrono::milliseconds limit = std::chrono::seconds(30));
  ~DialogDriver();
  DialogDriver(const DialogDriver&) = delete;
  DialogDriver& operator=(const DialogDriver&) = delete;

  // Queues `step` for the window FindShownWindow(title, owner) finds; steps run in the
  // order they were queued, each once its window is there.
  void When(const std::string& title, HWND owner, std::function<void(HWND window)> step);
  // Every queued step has run.
  [[nodiscard]] bool AllRan() const { return steps_.empty(); }

 private:
  struct Step {
    std::wstring title;
    HWND owner;
    std::function<void(HWND)> run;
  };
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
  void OnTick();

  std::deque<Step> steps_;
  std::chrono::steady_clock::time_point deadline_;
  UINT_PTR timer_ = 0;
  bool expired_ = false;
  // The driver this one stands in front of while it lives.
  DialogDriver* outer_ = nullptr;
};

}  // namespace zelbo::win32test
