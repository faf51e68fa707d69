/*
 * Feeds argument lists to ParseCommandLine and checks the action, window options or message that
 * come back; console commands are checked by name alone.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace zelbo {
namespace {

// Puts the program's name first, as a real argument list has it, so that the tests give only what
// a user types.
CommandLine Parse(QStringList arguments) {
  arguments.prepend(QStringLiteral("zelbo"));
  return ParseCommandLine(arguments);
}

TEST(CommandLine, WindowOptions) {
  const CommandLine plain = Parse({});
  EXPECT_EQ(plain.action, CommandLine::Action::Window);
  EXPECT_TRUE(plain.window.config.empty());
  EXPECT_FALSE(plain.window.autoplay);
  EXPECT_FALSE(plain.window.verbose);

  // The blank in the path must survive: an argument is taken whole and not split again.
  const CommandLine all = Parse({"--autoplay", "--config", "/tmp/a b/Tarnwick.ini", "--verbose"});
  EXPECT_EQ(all.action, CommandLine::Action::Window);
  EXPECT_EQ(all.window.config, "/tmp/a b/Tarnwick.ini");
  EXPECT_TRUE(all.window.autoplay);
  EXPECT_TRUE(all.window.verbose);
  // A value may also be joined to its option with an equals sign.
  EXPECT_EQ(Parse({"--config=x.ini"}).window.config, "x.ini");
  EXPECT_EQ(Parse({"--ticker-url", "http://127.0.0.1:8080/t.txt"}).window.tickerUrl, "http://127.0.0.1:8080/t.txt");
}

TEST(CommandLine, HelpListsEveryCommandAndOption) {
  const CommandLine help = Parse({"--help"});
  ASSERT_EQ(help.action, CommandLine::Action::Help);
  // Looks for each word anywhere in the help, so its wording and layout may change freely.
  for (const char* word : {"inspect", "settings", "run", "screenshot", "--config", "--autoplay", "--verbose",
                           "--ticker-url", "--help", "--version"})
    EXPECT_TRUE(help.text.contains(QLatin1String(word))) << word;
  EXPECT_EQ(Parse({"-h"}).action, CommandLine::Action::Help);
  EXPECT_EQ(Parse({"--version"}).action, CommandLine::Action::Version);
}

TEST(CommandLine, MistakesAreNamed) {
  struct Case {
    QStringList arguments;
    const char* says;
  };
  // A missing value and an empty one are different mistakes: the first need only name the option,
  // the second has its own message.
  for (const Case& c : {Case{{"--bogus"}, "bogus"}, Case{{"play"}, "Unknown command 'play'"},
                        Case{{"--config"}, "config"}, Case{{"--config", ""}, "--config needs a file name"}}) {
    const CommandLine line = Parse(c.arguments);
    EXPECT_EQ(line.action, CommandLine::Action::Error) << c.arguments.join(' ').toStdString();
    EXPECT_TRUE(line.text.contains(QLatin1String(c.says))) << line.text.toStdString();
  }
}

TEST(CommandLine, ConsoleCommandsAreKnownByName) {
  for (const char* name : {"inspect", "settings", "run", "screenshot"}) EXPECT_TRUE(IsConsoleCommand(name));
  // Names are compared with their case, so "Run" is no command.
  for (const char* name : {"", "window", "--help", "Run"}) EXPECT_FALSE(IsConsoleCommand(name));
}

}  // namespace
}  // namespace zelbo
