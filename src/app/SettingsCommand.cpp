/*
 * Parses the arguments, settles on one settings file, loads it and prints the result as a single
 * JSON line. Only that line or the requested help goes to standard output; complaints go to
 * standard error, so a script can read the output directly.
 */
#include "app/SettingsCommand.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "app/ConsoleJson.h"
#include "play/Settings.h"
#include "play/SettingsStore.h"

namespace zelbo {
namespace {

constexpr char Usage[] = "Usage: zelbo settings [--config PATH]\n";

// The fields are printed in the record's order.
const char* JsonBool(bool b) { return b ? "true" : "false"; }

}  // namespace

int RunSettings(int argc, char** argv) {
  std::filesystem::path config;
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(Usage, stdout);
      return 0;
    }
    // The path must be present and not empty, and the option may be given once: in "--config a
    // --config b" the second finds config already set and ends in the usage error.
    if (arg == "--config" && i + 1 < argc && argv[i + 1][0] != '\0' && config.empty()) {
      config = argv[++i];
    } else {
      std::fputs(Usage, stderr);
      return 2;
    }
  }
  if (config.empty()) config = SettingsFilePath(GetProgramDirectory());
  std::error_code ec;
  // If the path cannot be made absolute, it is kept as it was given.
  if (const std::filesystem::path absolute = std::filesystem::absolute(config, ec); !ec) config = absolute;

  Settings settings;
  // An unreadable file is only a warning: the JSON is still printed and the exit status stays 0.
  if (LoadSettings(settings, config) == ProfileFile::LoadStatus::Unreadable)
    std::fprintf(stderr, "zelbo settings: cannot read %s; showing the defaults\n", config.string().c_str());

  // The format puts no quotes around path and soundFile, because JsonString supplies them.
  std::printf(
      "{\"path\":%s,\"playSpeed\":%d,\"alwaysHint\":%s,\"minimizeToTray\":%s,\"alwaysOnTop\":%s,"
      "\"alwaysPlayAgain\":%s,\"playTime\":%d,\"betValue\":%d,\"betMax\":%s,\"playSoundOnStart\":%s,"
      "\"soundFile\":%s}\n",
      JsonString(config.string()).c_str(), settings.playSpeed, JsonBool(settings.alwaysHint),
      JsonBool(settings.minimizeToTray), JsonBool(settings.alwaysOnTop), JsonBool(settings.alwaysPlayAgain),
      settings.playTime, settings.betValue, JsonBool(settings.betMax), JsonBool(settings.playSoundOnStart),
      JsonString(settings.soundFile).c_str());
  return 0;
}

}  // namespace zelbo
