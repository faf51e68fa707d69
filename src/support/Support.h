#pragma once
// The maker's support component: a bug-report window the user can read, copy and send
// through the contact page, and the feature-request, help and forum pages. Each call
// returns at once; nothing is reported back to the caller. The same calls on every
// desktop: the report window is Qt's on Linux and Win32's on Windows.

#include <functional>
#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace zelbo::support {

// The bug-report window's title and class, by which the program notices it is open.
inline constexpr char BugReportTitle[] = "Send Bug Report";
inline constexpr char BugReportClass[] = "libBRDlg";

// What the component may ask of the program: the desktop (for the game window's title
// and class, and to give its window its class), the last game state read, and the
// program's main window, which owns the bug-report window so that it opens above it
// (NoWindow for none).
struct SupportContext {
  Platform* platform = nullptr;
  std::function<std::string()> lastState;
  WindowHandle owner = NoWindow;
};
void SetSupportContext(SupportContext context);

// Opens the bug-report window (or brings the open one forward) for the game window
// `window`, which may be NoWindow. On Windows the window is modeless: the program's
// message loop hands its messages to IsDialogMessage for BugReportWindow(), so that
// Tab and Escape work in it.
void BugReport(std::string_view context, WindowHandle window);
void RequestAFeature();
void HelpFile();
void Forum();

// The report the window shows.
[[nodiscard]] std::string BugReportText(std::string_view context, WindowHandle window);
// The open bug-report window, or NoWindow.
[[nodiscard]] WindowHandle BugReportWindow();

}  // namespace zelbo::support
