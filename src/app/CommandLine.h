#pragma once
// The command line of the window mode: `zelbo [options]`. The console commands
// (`zelbo run ...` and the others) parse their own arguments.

#include <QString>
#include <QStringList>

#include "app/BaseTemplateDlg.h"

namespace zelbo {

struct CommandLine {
  enum class Action { Window, Help, Version, Error };
  Action action = Action::Window;
  MainWindowOptions window;
  // For Help, the text to print; for Error, what was wrong.
  QString text;
};

// `arguments` as the program got them, the program's name first.
[[nodiscard]] CommandLine ParseCommandLine(const QStringList& arguments);

// Whether `name` is one of the console commands.
[[nodiscard]] bool IsConsoleCommand(const char* name);

}  // namespace zelbo
