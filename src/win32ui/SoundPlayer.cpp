/*
 * Hands a sound to PlaySoundW as a resource or a file, or to the function given to SetSoundPlayer.
 */
#include "win32ui/SoundPlayer.h"

#include <utility>

#include "platform/win32/WindowsApi.h"
#include <mmsystem.h>

namespace zelbo::win32ui {
namespace {

// Made at the first call, so it is ready whoever asks first.
std::function<void(const window::SoundToPlay&)>& Player() {
  static std::function<void(const window::SoundToPlay&)> player;
  return player;
}

}  // namespace

bool PlaySoundNow(const window::SoundToPlay& sound) {
  if (!sound.any || (!sound.builtIn && !window::IsPlayableSoundFile(sound.file))) return false;
  // Comes after the check above, so a test's player receives only sounds that passed it.
  if (Player()) {
    Player()(sound);
    return true;
  }
  constexpr DWORD quietly = SND_ASYNC | SND_NODEFAULT;
  if (sound.builtIn) return PlaySoundW(CarriedSound, GetModuleHandleW(nullptr), SND_RESOURCE | quietly);
  return PlaySoundW(sound.file.c_str(), nullptr, SND_FILENAME | quietly);
}

void SetSoundPlayer(std::function<void(const window::SoundToPlay&)> player) { Player() = std::move(player); }

}  // namespace zelbo::win32ui
