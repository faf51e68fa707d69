// The assistant's command-line entry point.

#include <cstdio>
#include <cstring>

#include "app/ConsoleRun.h"
#include "app/Inspect.h"
#include "app/Screenshot.h"
#include "app/SettingsCommand.h"

namespace {

void PrintHelp() {
  std::printf(
      "Usage: zelbo [OPTION]\n"
      "       zelbo inspect FILE [--annotate OUT.png]\n"
      "       zelbo settings [--config PATH]\n"
      "       zelbo run [--autoplay] [--hint] [--seconds N] [--config PATH]\n"
      "       zelbo screenshot FILE.png\n"
      "A desktop assistant for a slots-style game shown in a web browser.\n"
      "\n"
      "Commands:\n"
      "  inspect FILE     read a screenshot (PNG or BMP) as the game window and print,\n"
      "                   as JSON, where the game is, its state, and why a search\n"
      "                   failed where it did; --annotate draws what was tried\n"
      "  settings         print, as JSON, the settings file in use and the options\n"
      "                   loaded from it; --config reads PATH instead\n"
      "  run              play against the real desktop without the window: prints the\n"
      "                   status lines as they change and the counters at the end;\n"
      "                   --autoplay plays once the game is found, --hint shows hints\n"
      "  screenshot FILE  save the screen as the assistant captures it\n"
      "\n"
      "Options:\n"
      "  --help           show this help and exit\n"
      "  --version        show the version and exit\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "inspect") == 0) return zelbo::RunInspect(argc - 2, argv + 2);
  if (argc >= 2 && std::strcmp(argv[1], "settings") == 0) return zelbo::RunSettings(argc - 2, argv + 2);
  if (argc >= 2 && std::strcmp(argv[1], "run") == 0) return zelbo::RunConsole(argc - 2, argv + 2);
  if (argc >= 2 && std::strcmp(argv[1], "screenshot") == 0) return zelbo::RunScreenshot(argc - 2, argv + 2);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      PrintHelp();
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("zelbo %s\n", ZELBO_VERSION);
      return 0;
    }
    std::fprintf(stderr, "zelbo: unknown option '%s'\nTry 'zelbo --help'.\n", argv[i]);
    return 2;
  }
  PrintHelp();
  return 0;
}
