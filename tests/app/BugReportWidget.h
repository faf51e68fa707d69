#pragma once
// The open bug-report window as the Qt widget it is, for the window tests; null when
// none is open.

#include <QWidget>

#include "support/Support.h"

namespace zelbo::test {

inline QWidget* BugReportWidget() {
  const WindowHandle open = support::BugReportWindow();
  return open == NoWindow ? nullptr : QWidget::find(WId(open));
}

}  // namespace zelbo::test
