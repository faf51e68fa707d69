// zelbo.exe: the console commands, and for now a hidden `window` command that opens
// the GDI window on its own while it is being built; it goes once the window is the
// program's start.

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/ConsoleRun.h"
#include "app/Inspect.h"
#include "app/Screenshot.h"
#include "app/SettingsCommand.h"
#include "win32ui/CSkinDialog.h"
#include "window/StatusTexts.h"

namespace {

constexpr char Usage[] =
    "Usage: zelbo COMMAND [options]\n"
    "  run [--autoplay] [--hint] [--seconds N] [--config PATH]\n"
    "                       play the game shown in a browser (Ctrl+C stops)\n"
    "  inspect FILE [--annotate OUT.png]\n"
    "                       why a screenshot's game is or is not found\n"
    "  settings [--config PATH]\n"
    "                       which settings file is used, and what it holds\n"
    "  screenshot FILE.png  the screen as the assistant captures it\n"
    "  --version            the program's version\n";

// Temporary: the window with its start looks, until it is closed.
int RunWindow() {
  zelbo::win32ui::CSkinDialog window(zelbo::window::SkinBitmap);
  window.onDestroyed = [] { PostQuitMessage(0); };
  if (!window.Create(zelbo::window::MainWindowTitle, {100, 100})) {
    std::fputs("zelbo: the window cannot be opened\n", stderr);
    return 1;
  }
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Lines end in "\n" alone, so the output is the same bytes as on Linux.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  const std::string command = argc >= 2 ? argv[1] : "";
  if (command == "inspect") return zelbo::RunInspect(argc - 2, argv + 2);
  if (command == "settings") return zelbo::RunSettings(argc - 2, argv + 2);
  if (command == "run") return zelbo::RunConsole(argc - 2, argv + 2);
  if (command == "screenshot") return zelbo::RunScreenshot(argc - 2, argv + 2);
  if (command == "window") return RunWindow();
  if (command == "--version") {
    std::printf("zelbo %s\n", ZELBO_VERSION);
    return 0;
  }
  if (command == "--help" || command == "-h") {
    std::fputs(Usage, stdout);
    return 0;
  }
  std::fputs(Usage, stderr);
  return 2;
}
