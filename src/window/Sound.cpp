#include "window/Sound.h"

#include <system_error>

#include "play/SettingsStore.h"

namespace zelbo::window {

SoundToPlay SoundNamed(std::string_view soundFile) {
  if (soundFile.empty()) return {};
  SoundToPlay sound{.any = true, .file = ResolveSoundPath(soundFile)};
  std::error_code ec;
  sound.builtIn = soundFile == Settings{}.soundFile && !std::filesystem::exists(sound.file, ec);
  return sound;
}

SoundToPlay StartSound(const Settings& settings) {
  if (!settings.playSoundOnStart) return {};
  return SoundNamed(settings.soundFile);
}

}  // namespace zelbo::window
