// zelbo.exe: the console commands. The window is not built for Windows.

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/ConsoleRun.h"
#include "app/Inspect.h"
#include "app/Screenshot.h"
#include "app/SettingsCommand.h"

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
