#pragma once
// Which sound the window plays: at the start, and from the options dialog's play
// button. Whether a file can be played is the player's to say.

#include <cstdint>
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

// Three minutes of CD-quality sound; a start sound is seconds long.
inline constexpr std::uintmax_t MaxSoundFileSize = std::uintmax_t(32) << 20;
// Whether a file may go to a sound player: a regular file (or a link to one) of at most
// MaxSoundFileSize bytes that starts as a wave file does. Players read a whole file
// into memory before they play it, however large, and wait for ever on something that
// is not a file, such as a pipe, which then keeps the program from ending; a file that
// could not be played anyway is kept from them too, so that all of these are one quiet
// case.
[[nodiscard]] bool IsPlayableSoundFile(const std::filesystem::path& file);

}  // namespace zelbo::window
