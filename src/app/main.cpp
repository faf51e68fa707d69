// The assistant's entry point: the window, or one of the console commands.

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/BaseTemplateApp.h"
#include "app/CommandLine.h"
#include "app/DesktopChoice.h"
#include "app/ConsoleRun.h"
#include "app/Inspect.h"
#include "app/Screenshot.h"
#include "app/SettingsCommand.h"

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // Screen captures come and go in buffers of megabytes. With the allocator's mapping
  // threshold fixed, each is mapped on its own and given back when freed; left to
  // itself the threshold rises to the largest buffer freed, and later buffers taken
  // from the heap leave it larger at every new window the game is searched in.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
  // The desktop to play on, for the window and the commands alike.
  std::vector<std::string> words(argv, argv + argc);
  std::optional<zelbo::DesktopKind> desktop;
  std::string error;
  if (!zelbo::TakeDesktopOption(words, desktop, error)) {
    std::fprintf(stderr, "zelbo: %s\nTry 'zelbo --help'.\n", error.c_str());
    return 2;
  }
  zelbo::SetDesktopChoice(
      zelbo::ChooseDesktop(desktop, std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE")));
  std::vector<char*> kept;
  for (std::string& word : words) kept.push_back(word.data());
  kept.push_back(nullptr);
  argc = int(words.size());
  argv = kept.data();

  if (argc >= 2 && zelbo::IsConsoleCommand(argv[1])) {
    const std::string command = argv[1];
    if (command == "inspect") return zelbo::RunInspect(argc - 2, argv + 2);
    if (command == "settings") return zelbo::RunSettings(argc - 2, argv + 2);
    if (command == "run") return zelbo::RunConsole(argc - 2, argv + 2);
    return zelbo::RunScreenshot(argc - 2, argv + 2);
  }

  QCoreApplication::setApplicationName(QStringLiteral("zelbo"));
  QCoreApplication::setApplicationVersion(QStringLiteral(ZELBO_VERSION));
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const zelbo::CommandLine line = zelbo::ParseCommandLine(arguments);
  switch (line.action) {
    case zelbo::CommandLine::Action::Help:
      std::printf("%s", qPrintable(line.text));
      return 0;
    case zelbo::CommandLine::Action::Version:
      std::printf("zelbo %s\n", ZELBO_VERSION);
      return 0;
    case zelbo::CommandLine::Action::Error:
      std::fprintf(stderr, "zelbo: %s\nTry 'zelbo --help'.\n", qPrintable(line.text));
      return 2;
    case zelbo::CommandLine::Action::Window:
      break;
  }
  return zelbo::RunWindow(argc, argv, line.window);
}
