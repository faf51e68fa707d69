/*
 * Turns the sound name from the settings into what to play, and screens a file by its kind, size
 * and first twelve bytes before a player gets it.
 */
#include "window/Sound.h"

#include <fstream>
#include <system_error>

#include "play/SettingsStore.h"

namespace zelbo::window {

SoundToPlay SoundNamed(std::string_view soundFile) {
  if (soundFile.empty()) return {};
  SoundToPlay sound{.any = true, .file = ResolveSoundPath(soundFile)};
  std::error_code ec;
  // A failed existence check returns false through `ec`, so it counts as no file there and the
  // default name falls back to the carried sound.
  sound.builtIn = soundFile == Settings{}.soundFile && !std::filesystem::exists(sound.file, ec);
  return sound;
}

SoundToPlay StartSound(const Settings& settings) {
  if (!settings.playSoundOnStart) return {};
  return SoundNamed(settings.soundFile);
}

bool IsPlayableSoundFile(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec || size > MaxSoundFileSize) return false;
  std::ifstream in(file, std::ios::binary);
  char head[12] = {};
  if (!in.read(head, sizeof head)) return false;
  const std::string_view text(head, sizeof head);
  return (text.starts_with("RIFF") || text.starts_with("RIFX")) && text.substr(8, 4) == "WAVE";
}

}  // namespace zelbo::window
