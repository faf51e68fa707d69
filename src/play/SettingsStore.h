#pragma once
// Where the user's options live and how they are read and written: the INI file
// "Tarnwick.ini", its sections and keys, the defaults and the corrections on load,
// and how a stored sound file name becomes a full path.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "play/ProfileFile.h"
#include "play/Settings.h"

namespace zelbo {

inline constexpr char SettingsFileName[] = "Tarnwick.ini";
// The folder under the user's configuration folder used when the program's own folder
// cannot take the file.
inline constexpr char SettingsFolderName[] = "murkwell-zelbo";

// Reads and writes one settings file. Each load or save makes its own, so nothing is
// cached between them; writes change the loaded copy until Save.
class CConfig {
 public:
  // Reads the file now; a missing or unreadable file reads as empty.
  explicit CConfig(std::filesystem::path file);
  virtual ~CConfig() = default;
  CConfig(const CConfig&) = default;
  CConfig& operator=(const CConfig&) = default;

  [[nodiscard]] const std::filesystem::path& Path() const { return path_; }
  [[nodiscard]] ProfileFile::LoadStatus Status() const { return status_; }

  // The stored value, or `fallback` when the section or the key is absent.
  [[nodiscard]] int ReadInt(std::string_view section, std::string_view key, int fallback) const;
  [[nodiscard]] std::string ReadString(std::string_view section, std::string_view key,
                                       std::string_view fallback) const;

  void WriteInt(std::string_view section, std::string_view key, int value);
  void WriteString(std::string_view section, std::string_view key, std::string_view text);

  // Writes the file as it now stands, creating its folder when missing. Refuses to
  // overwrite a file that is there but could not be read, which would lose its lines.
  SaveResult Save() const;

 private:
  std::filesystem::path path_;
  ProfileFile profile_;
  ProfileFile::LoadStatus status_;
};

// Fills every field from the file, with the defaults for what is absent, then corrects:
// a speed outside 1..10 becomes 4, a bet value outside 0..6 becomes 0, and a play-time
// limit (playTime below 6) turns always-play-again on.
ProfileFile::LoadStatus LoadSettings(Settings& settings, const CConfig& config);
ProfileFile::LoadStatus LoadSettings(Settings& settings, const std::filesystem::path& file);

// Writes the ten values as given, uncorrected, in one save; every other line of the
// file stays as it was.
SaveResult SaveSettings(int playSpeed, bool alwaysHint, bool minimizeToTray, bool alwaysOnTop, bool alwaysPlayAgain,
                        int playTime, int betValue, bool betMax, bool playSoundOnStart, std::string_view soundFile,
                        const std::filesystem::path& file);

// The folder of the running program's executable, without a trailing separator; empty
// when the system does not say.
[[nodiscard]] std::filesystem::path GetProgramDirectory();

// An absolute `file`, one from the root of a drive, or one starting with a drive
// letter, as it is; a relative one under `base`. An empty `file` names no file and
// gives an empty path; an empty `base` leaves `file` relative to the working folder.
// Names in the settings are UTF-8 on every system, whatever the system's code page.
[[nodiscard]] std::filesystem::path ResolvePath(const std::filesystem::path& base, std::string_view file);
// The sound file as a full path, relative names being under the program's folder.
[[nodiscard]] std::filesystem::path ResolveSoundPath(std::string_view file);
// A path from UTF-8 text, and back: a narrow string is the system's code page on
// Windows, which cannot hold every name.
[[nodiscard]] std::filesystem::path PathFromUtf8(std::string_view text);
[[nodiscard]] std::string Utf8OfPath(const std::filesystem::path& path);

// Looks up an environment variable; nullopt when unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;
[[nodiscard]] std::optional<std::string> ProcessEnvironment(const char* name);

// The settings file: "Tarnwick.ini" beside the program when it is already there or
// the program's folder is writable; otherwise in "murkwell-zelbo" under
// $XDG_CONFIG_HOME, or $HOME/.config when that is unset, empty or relative (on Windows:
// under %APPDATA%, the user's application-data folder, when it is absolute). With
// neither variable it stays beside the program (or, without a program folder, in the
// working folder), where a save will then report why it failed.
[[nodiscard]] std::filesystem::path SettingsFilePath(const std::filesystem::path& programDir,
                                                     const EnvironmentLookup& environment = ProcessEnvironment);

}  // namespace zelbo
