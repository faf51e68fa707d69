// zelbo.exe: the window when started with no command, else one of the console commands.
//
// The program is built for the windows subsystem, so a double-click opens the window
// with no console flashing up. A command started from a console prints into it: when
// standard output goes nowhere, the parent's console is attached. A console does not
// wait for a program of the windows subsystem, so `zelbo.com` beside it (console/
// Launcher.cpp) runs this program and waits: typed as `zelbo ...` in a console, the
// launcher is what starts.

#include "platform/win32/WindowsApi.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/ConsoleRun.h"
#include "app/Inspect.h"
#include "app/Screenshot.h"
#include "app/SettingsCommand.h"
#include "app/win32/BaseTemplateDlg.h"
#include "platform/win32/Win32Desktop.h"
#include "window/StatusTexts.h"

namespace {

constexpr char Usage[] =
    "Usage: zelbo [options]        open the window beside the game\n"
    "       zelbo COMMAND [options]\n"
    "\n"
    "Options of the window:\n"
    "  --config PATH        read and write the settings in PATH instead of the usual place\n"
    "  --autoplay           press AutoPlay as soon as the game is found\n"
    "  --verbose            print the window's status lines as they change\n"
    "  --log PATH           write those lines to PATH instead\n"
    "  --ticker-url URL     fetch the news strip from URL (https, or http on this machine)\n"
    "\n"
    "Commands:\n"
    "  run [--autoplay] [--hint] [--seconds N] [--config PATH]\n"
    "                       play the game shown in a browser (Ctrl+C stops)\n"
    "  inspect FILE [--annotate OUT.png]\n"
    "                       why a screenshot's game is or is not found\n"
    "  settings [--config PATH]\n"
    "                       which settings file is used, and what it holds\n"
    "  screenshot FILE.png  the screen as the assistant captures it\n"
    "  --version            the program's version\n";

bool Goes(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// Joins the console the program was started from, if any, so that Ctrl+C there reaches
// it, and sends standard output and error there where they go nowhere else (not
// redirected to a file or pipe).
void UseParentConsole() {
  const bool out = Goes(STD_OUTPUT_HANDLE), error = Goes(STD_ERROR_HANDLE);
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (!out) std::freopen("CONOUT$", "w", stdout);
  if (!error) std::freopen("CONOUT$", "w", stderr);
}

// The window's options; false, with `error` saying why, for anything else.
bool ParseWindowOptions(int argc, char** argv, zelbo::MainWindowOptions& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i], value;
    const bool takesValue = arg == "--config" || arg == "--log" || arg == "--ticker-url";
    if (const std::size_t equals = arg.find('='); equals != std::string::npos && arg.starts_with("--")) {
      value = arg.substr(equals + 1);
      arg.resize(equals);
    } else if (takesValue) {
      if (i + 1 >= argc) {
        error = arg + " needs a value.";
        return false;
      }
      value = argv[++i];
    }
    if (arg == "--config" || arg == "--log") {
      if (value.empty()) {
        error = arg + " needs a file name.";
        return false;
      }
      // The command line comes in the program's code page; paths are kept wide.
      std::wstring wide(std::size_t(MultiByteToWideChar(CP_ACP, 0, value.c_str(), -1, nullptr, 0)), L'\0');
      MultiByteToWideChar(CP_ACP, 0, value.c_str(), -1, wide.data(), int(wide.size()));
      wide.resize(wide.size() - 1);
      (arg == "--config" ? options.config : options.logFile) = wide;
    } else if (arg == "--ticker-url") {
      options.tickerUrl = value;
    } else if (arg == "--autoplay" && value.empty()) {
      options.autoplay = true;
    } else if (arg == "--verbose" && value.empty()) {
      options.verbose = true;
    } else {
      error = arg.starts_with("-") ? "Unknown option '" + arg + "'." : "Unknown command '" + arg + "'.";
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc >= 2 ? argv[1] : "";
  const bool console = command == "inspect" || command == "settings" || command == "run" || command == "screenshot" ||
                       command == "--version" || command == "--help" || command == "-h";
  zelbo::MainWindowOptions options;
  std::string error;
  const bool windowOptions = !console && ParseWindowOptions(argc, argv, options, error);
  if (console || !windowOptions || options.verbose) UseParentConsole();
  // Lines end in "\n" alone, so the output is the same bytes as on Linux.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);

  if (command == "inspect") return zelbo::RunInspect(argc - 2, argv + 2);
  if (command == "settings") return zelbo::RunSettings(argc - 2, argv + 2);
  if (command == "run") return zelbo::RunConsole(argc - 2, argv + 2);
  if (command == "screenshot") return zelbo::RunScreenshot(argc - 2, argv + 2);
  if (command == "--version") {
    std::printf("zelbo %s\n", ZELBO_VERSION);
    return 0;
  }
  if (console) {
    std::fputs(Usage, stdout);
    return 0;
  }
  if (!windowOptions) {
    std::fprintf(stderr, "zelbo: %s\nTry 'zelbo --help'.\n", error.c_str());
    // Started from the desktop, there is no console to read that in.
    if (!Goes(STD_ERROR_HANDLE)) MessageBoxA(nullptr, error.c_str(), zelbo::window::MainWindowTitle, MB_ICONERROR);
    return 2;
  }
  zelbo::Win32Desktop desktop;
  return zelbo::RunWindow(desktop, options);
}
