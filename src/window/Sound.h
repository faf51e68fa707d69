#pragma once
// Which sound the window plays: at the start, and from the options dialog's play
// button. Whether a file can be played is the player's to say.

#include <filesystem>
#include <string_view>

#include "play/Settings.h"

namespace zelbo::window {

struct SoundToPlay {
  bool any = false;             // an empty name plays nothing
  bool builtIn = false;         // the sound the program carries, instead of the file
  std::filesystem::path file;   // the name as a full path, relative ones under the program's folder
};

// The sound `soundFile` names. An installed program has no sound beside it: the default
// name, with no such file there, plays the sound the program carries.
[[nodiscard]] SoundToPlay SoundNamed(std::string_view soundFile);
// The start sound: the settings' sound file when it is to be played on start.
[[nodiscard]] SoundToPlay StartSound(const Settings& settings);

}  // namespace zelbo::window
