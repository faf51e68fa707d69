#pragma once
// The application object of the window mode: opens the main window, runs until it
// closes, and ends the program with it.

#include <QApplication>

#include "app/BaseTemplateDlg.h"

namespace zelbo {

class CBaseTemplateApp final : public QApplication {
 public:
  CBaseTemplateApp(int& argc, char** argv);

  // Runs the main window until it closes. False: nothing is left to do afterwards.
  bool InitInstance(Platform& platform, const MainWindowOptions& options);
  // What the program ends with: 0, or 1 when another start held the window but did
  // not answer.
  [[nodiscard]] int ExitStatus() const { return exitStatus_; }

 private:
  int exitStatus_ = 0;
};

// `zelbo` without a command: one window per user; a later start brings the first
// window forward and ends with 0.
int RunWindow(int argc, char** argv, const MainWindowOptions& options);

}  // namespace zelbo
