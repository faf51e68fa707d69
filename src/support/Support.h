#pragma once
// The maker's support component: a bug-report window the user can read, copy and send
// through the contact page, and the feature-request, help and forum pages. Each call
// returns at once; nothing is reported back to the caller.

#include <functional>
#include <string>
#include <string_view>

#include "platform/Platform.h"

class QWidget;

namespace zelbo::support {

// The bug-report window's title and class, by which the program notices it is open.
inline constexpr char BugReportTitle[] = "Send Bug Report";
inline constexpr char BugReportClass[] = "libBRDlg";

// What the component may ask of the program: the desktop (for the game window's title
// and class, and to give its window its class), the last game state read, and the
// program's main window, which owns the bug-report window so that it opens above it.
struct SupportContext {
  Platform* platform = nullptr;
  std::function<std::string()> lastState;
  QWidget* owner = nullptr;
};
void SetSupportContext(SupportContext context);

// Opens the bug-report window (or brings the open one forward) for the game window
// `window`, which may be NoWindow.
void BugReport(std::string_view context, WindowHandle window);
void RequestAFeature();
void HelpFile();
void Forum();

// The report the window shows.
[[nodiscard]] std::string BugReportText(std::string_view context, WindowHandle window);
// The open bug-report window, or null.
[[nodiscard]] QWidget* BugReportWindow();

}  // namespace zelbo::support
