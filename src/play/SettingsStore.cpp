/*
 * Turns the user's options into entries of an INI file and back, and works out where that file and
 * the sound files are. Loading builds a CConfig, which reads the file once, copies each value into
 * Settings with a default for what is absent, and then corrects some of them. Saving builds a new
 * CConfig over the same file, replaces ten values in memory and writes the whole profile back.
 * Path handling differs by platform, and failures come back as a status, a result or an empty
 * path.
 */
#include "play/SettingsStore.h"

#include <cstdlib>
#include <system_error>
#include <utility>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace zelbo {
namespace fs = std::filesystem;

namespace {

// Every key ends in a colon, and the colon is part of the key.
constexpr char SpeedSection[] = "SPEED";
constexpr char GeneralSection[] = "GENERAL";
constexpr char AutoPlaySection[] = "AUTO-PLAY";
constexpr char SoundSection[] = "SOUND";
constexpr char PlaySpeedKey[] = "PlaySpeed:";
constexpr char AlwaysHintKey[] = "AlwaysHint:";
constexpr char MinimizeToTrayKey[] = "MinimizeToTray:";
constexpr char AlwaysOnTopKey[] = "AlwaysOnTop:";
constexpr char AlwaysPlayAgainKey[] = "AlwaysPlayAgain:";
constexpr char PlayTimeKey[] = "PlayTime:";
// The stored text differs from the constant's name. Files already saved hold this text, so
// changing it would make ReadInt miss their value and use the default.
constexpr char BetValueKey[] = "EditValue:";
constexpr char BetMaxKey[] = "BetMax:";
constexpr char PlaySoundOnStartKey[] = "PlaySoundOnStart2:";
constexpr char SoundFileKey[] = "SoundFile:";

// The play-time index without a limit. LoadSettings takes a smaller index to mean that a limit is
// set.
constexpr int NeverStop = 6;

bool IsWritableFolder(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return false;
#ifdef _WIN32
  // Access rights on Windows live in lists the attributes do not show (a folder under
  // Program Files is not read-only, yet a user cannot write there): only making a file
  // tells.
  wchar_t probe[MAX_PATH + 1];
  // With a unique number of 0 the call picks a free name and creates the file, so success proves
  // the right to write. The probe must then be deleted, or each check would leave a file behind.
  if (!GetTempFileNameW(folder.c_str(), L"zlb", 0, probe)) return false;
  DeleteFileW(probe);
  return true;
#else
  return ::access(folder.c_str(), W_OK) == 0;
#endif
}

// Tested by hand on every platform, so ResolvePath keeps a name such as "C:\sounds\x.wav" as it is
// even where the path class sees no root in it. Only ASCII letters count, and "C:x.wav" passes
// too.
bool HasDriveLetter(std::string_view file) {
  return file.size() >= 2 && file[1] == ':' &&
         ((file[0] >= 'A' && file[0] <= 'Z') || (file[0] >= 'a' && file[0] <= 'z'));
}

}  // namespace

// Members are initialised in the order the class declares them: path_ must be filled before Load
// uses it, and profile_ must exist before its Load gives status_. Reordering the declarations
// would break this.
CConfig::CConfig(fs::path file) : path_(std::move(file)), status_(profile_.Load(path_)) {}

int CConfig::ReadInt(std::string_view section, std::string_view key, int fallback) const {
  return profile_.GetInt(section, key).value_or(fallback);
}

std::string CConfig::ReadString(std::string_view section, std::string_view key, std::string_view fallback) const {
  auto value = profile_.Get(section, key);
  return value ? std::move(*value) : std::string(fallback);
}

void CConfig::WriteInt(std::string_view section, std::string_view key, int value) {
  profile_.Set(section, key, std::to_string(value));
}

void CConfig::WriteString(std::string_view section, std::string_view key, std::string_view text) {
  profile_.Set(section, key, text);
}

SaveResult CConfig::Save() const {
  if (status_ == ProfileFile::LoadStatus::Unreadable)
    return {false, "cannot read " + path_.string() + ", so it is left as it is"};
  std::error_code ec;
  const fs::path folder = path_.parent_path();
  // A bare file name has an empty parent path, and then there is no folder to make.
  if (!folder.empty() && !fs::exists(folder, ec)) {
    fs::create_directories(folder, ec);
    if (ec) return {false, "cannot create " + folder.string() + ": " + ec.message()};
  }
  return profile_.Save(path_);
}

ProfileFile::LoadStatus LoadSettings(Settings& settings, const CConfig& config) {
  settings.playSpeed = config.ReadInt(SpeedSection, PlaySpeedKey, 4);
  // Any number but 0 turns an option on, so a stored 2 counts as true. The other on/off options
  // are read the same way.
  settings.alwaysHint = config.ReadInt(GeneralSection, AlwaysHintKey, 1) != 0;
  settings.minimizeToTray = config.ReadInt(GeneralSection, MinimizeToTrayKey, 0) != 0;
  settings.alwaysOnTop = config.ReadInt(GeneralSection, AlwaysOnTopKey, 1) != 0;
  settings.alwaysPlayAgain = config.ReadInt(AutoPlaySection, AlwaysPlayAgainKey, 1) != 0;
  settings.playTime = config.ReadInt(AutoPlaySection, PlayTimeKey, NeverStop);
  settings.betValue = config.ReadInt(AutoPlaySection, BetValueKey, 0);
  if (settings.betValue < 0 || settings.betValue > 6) settings.betValue = 0;
  settings.betMax = config.ReadInt(AutoPlaySection, BetMaxKey, 1) != 0;
  settings.playSoundOnStart = config.ReadInt(SoundSection, PlaySoundOnStartKey, 0) != 0;
  settings.soundFile = config.ReadString(SoundSection, SoundFileKey, "Tarnwick.wav");

  if (settings.playSpeed < 1 || settings.playSpeed > 10) settings.playSpeed = 4;
  // A play-time limit always comes with playing again; the limit's expiry is what
  // stops play.
  if (settings.playTime < NeverStop) settings.alwaysPlayAgain = true;
  // By now every field is set even if the file could not be read; the status is how the caller can
  // tell.
  return config.Status();
}

ProfileFile::LoadStatus LoadSettings(Settings& settings, const fs::path& file) {
  return LoadSettings(settings, CConfig(file));
}

SaveResult SaveSettings(int playSpeed, bool alwaysHint, bool minimizeToTray, bool alwaysOnTop, bool alwaysPlayAgain,
                        int playTime, int betValue, bool betMax, bool playSoundOnStart, std::string_view soundFile,
                        const fs::path& file) {
  // Reading the file first is what preserves its other lines: Save writes the whole profile, and
  // one built from nothing would hold just these ten keys. The bool arguments below convert to 1
  // or 0, matching the test against 0 in LoadSettings.
  CConfig config(file);
  config.WriteInt(SpeedSection, PlaySpeedKey, playSpeed);
  config.WriteInt(GeneralSection, AlwaysHintKey, alwaysHint);
  config.WriteInt(GeneralSection, MinimizeToTrayKey, minimizeToTray);
  config.WriteInt(GeneralSection, AlwaysOnTopKey, alwaysOnTop);
  config.WriteInt(AutoPlaySection, AlwaysPlayAgainKey, alwaysPlayAgain);
  config.WriteInt(AutoPlaySection, PlayTimeKey, playTime);
  config.WriteInt(AutoPlaySection, BetValueKey, betValue);
  config.WriteInt(AutoPlaySection, BetMaxKey, betMax);
  config.WriteInt(SoundSection, PlaySoundOnStartKey, playSoundOnStart);
  config.WriteString(SoundSection, SoundFileKey, soundFile);
  return config.Save();
}

fs::path GetProgramDirectory() {
#ifdef _WIN32
  std::wstring program(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, program.data(), DWORD(program.size()));
    if (length == 0) return {};
    // A length equal to the buffer's size means the path was cut short, so the buffer doubles,
    // from 260 to 520 and so on, and the call is repeated. A smaller length excludes the
    // terminator, and resize drops the unused zeros.
    if (length < program.size()) {
      program.resize(length);
      return fs::path(program).parent_path();
    }
    program.resize(program.size() * 2);
  }
#else
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return program.parent_path();
#endif
}

// The char8_t string is what tells the path class that the bytes are UTF-8; a plain char string
// would be read in the platform's narrow encoding.
fs::path PathFromUtf8(std::string_view text) { return fs::path(std::u8string(text.begin(), text.end())); }

std::string Utf8OfPath(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

fs::path ResolvePath(const fs::path& base, std::string_view file) {
  if (file.empty()) return {};
  // A name from the root of the current drive ("\\sounds\\x.wav" on Windows) is taken as it is too.
  if (HasDriveLetter(file) || PathFromUtf8(file).has_root_directory() || base.empty()) return PathFromUtf8(file);
  // Doubled separators, as in a base given with a trailing one, collapse to one.
  const std::string joined = Utf8OfPath(base) + "/" + std::string(file);
  // Drops a slash that follows another: "/opt/z/" and "a//b.wav" join as "/opt/z//a//b.wav" and
  // come out as "/opt/z/a/b.wav". Backslashes pass through unchanged.
  std::string result;
  for (const char c : joined)
    if (c != '/' || result.empty() || result.back() != '/') result += c;
  return PathFromUtf8(result);
}

fs::path ResolveSoundPath(std::string_view file) { return ResolvePath(GetProgramDirectory(), file); }

std::optional<std::string> ProcessEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  // Copied, because the text getenv points to may change with a later change to the environment.
  return std::string(value);
}

fs::path SettingsFilePath(const fs::path& programDir, const EnvironmentLookup& environment) {
  const fs::path beside = programDir.empty() ? fs::path(SettingsFileName) : programDir / SettingsFileName;
  std::error_code ec;
  // A file already there wins even in a folder that cannot be written, so its options are still
  // read. The write test runs only when no such file is found.
  if (!programDir.empty() && (fs::exists(beside, ec) || IsWritableFolder(programDir))) return beside;

#ifdef _WIN32
  // The user's roaming application-data folder.
  if (const auto appData = environment("APPDATA"); appData && fs::path(*appData).is_absolute())
    return fs::path(*appData) / SettingsFolderName / SettingsFileName;
  return beside;
#else
  // Relative values of XDG_CONFIG_HOME are to be ignored.
  fs::path configHome;
  if (const auto xdg = environment("XDG_CONFIG_HOME"); xdg && fs::path(*xdg).is_absolute()) {
    configHome = *xdg;
  } else if (const auto home = environment("HOME"); home && !home->empty()) {
    configHome = fs::path(*home) / ".config";
  }
  if (configHome.empty()) return beside;
  return configHome / SettingsFolderName / SettingsFileName;
#endif
}

}  // namespace zelbo
