/*
 * Sorts the program's arguments into a console command or a start of the window. IsConsoleCommand
 * tests a single word against a fixed table, while ParseCommandLine reads the window's own options
 * and returns either an action with its text or the filled-in window options. Nothing here prints,
 * exits or opens anything; the caller acts on the result. Since the parser takes no command, a
 * console command has to be recognised before ParseCommandLine is called.
 */
#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <array>
#include <cstring>

namespace zelbo {
namespace {

// The help text below lists these commands separately, so a change to one needs the same change in
// the other.
constexpr std::array<const char*, 4> ConsoleCommands = {"inspect", "settings", "run", "screenshot"};

const char* const Description =
    "A desktop assistant for a slots-style game shown in a web browser. Without a\n"
    "command it opens its window beside the game.\n"
    "\n"
    "Commands:\n"
    "  inspect FILE [--annotate OUT.png]\n"
    "                   read a screenshot (PNG or BMP) as the game window and print,\n"
    "                   as JSON, where the game is, its state, and why a search\n"
    "                   failed where it did; --annotate draws what was tried\n"
    "  settings [--config PATH]\n"
    "                   print, as JSON, the settings file in use and the options\n"
    "                   loaded from it; --config reads PATH instead\n"
    "  run [--autoplay] [--hint] [--seconds N] [--config PATH]\n"
    "                   play against the real desktop without the window: prints the\n"
    "                   status lines as they change and the counters at the end;\n"
    "                   --autoplay plays once the game is found, --hint shows hints\n"
    "  screenshot FILE  save the screen as the assistant captures it\n"
    "\n"
    "The window and the commands play on the session's desktop: on Wayland through the\n"
    "desktop's screen-share portal (the desktop asks once per start), otherwise on X11.\n"
    "  --desktop x11|wayland\n"
    "                   play on that desktop instead";

}  // namespace

// The match is exact and case-sensitive: "run" is a command, "Run" and "--run" are not. The name
// must not be null, as strcmp reads it.
bool IsConsoleCommand(const char* name) {
  for (const char* command : ConsoleCommands)
    if (std::strcmp(command, name) == 0) return true;
  return false;
}

// The list must begin with the program's name, because parse() skips its first entry.
CommandLine ParseCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QString::fromLatin1(Description));
  // One dash works like two, so -config PATH equals --config PATH. The price is that short options
  // cannot be joined: -hv is looked up as one option named "hv" and fails.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Show this help and exit."));
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Show the version and exit."));
  const QCommandLineOption config(QStringLiteral("config"),
                                  QStringLiteral("Read and write the settings in <path> instead of the usual place."),
                                  QStringLiteral("path"));
  const QCommandLineOption autoplay(QStringLiteral("autoplay"),
                                    QStringLiteral("Press AutoPlay as soon as the game is found."));
  const QCommandLineOption verbose(QStringLiteral("verbose"),
                                   QStringLiteral("Print the window's status lines as they change."));
  const QCommandLineOption tickerUrl(QStringLiteral("ticker-url"),
                                     QStringLiteral("Fetch the news strip from <url> (https, or http on this machine)."),
                                     QStringLiteral("url"));
  parser.addOptions({help, version, config, autoplay, verbose, tickerUrl});
  parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("One of the commands above; none opens the window."),
                               QStringLiteral("[command]"));

  CommandLine result;
  // parse() reports a bad option by returning false, where process() would print and end the
  // program itself. An error outranks help: --help with an unknown option gives Error.
  if (!parser.parse(arguments)) {
    result.action = CommandLine::Action::Error;
    result.text = parser.errorText();
    return result;
  }
  if (parser.isSet(help)) {
    result.action = CommandLine::Action::Help;
    result.text = parser.helpText();
    return result;
  }
  if (parser.isSet(version)) {
    result.action = CommandLine::Action::Version;
    return result;
  }
  // Any word left over is refused, even one from ConsoleCommands.
  if (!parser.positionalArguments().isEmpty()) {
    result.action = CommandLine::Action::Error;
    result.text = QStringLiteral("Unknown command '%1'.").arg(parser.positionalArguments().front());
    return result;
  }
  if (parser.isSet(config)) {
    result.window.config = parser.value(config).toStdString();
    // "--config=" counts as set but has no value. Passed on, the empty path would mean the usual
    // settings file, hiding the mistake.
    if (result.window.config.empty()) {
      result.action = CommandLine::Action::Error;
      result.text = QStringLiteral("--config needs a file name.");
      return result;
    }
  }
  // Without the option the value is empty, which the window takes as the maker's address.
  result.window.tickerUrl = parser.value(tickerUrl).toStdString();
  result.window.autoplay = parser.isSet(autoplay);
  result.window.verbose = parser.isSet(verbose);
  return result;
}

}  // namespace zelbo
