#pragma once
// Playing the window's sounds on Win32: the start sound and the options dialog's play
// button. PlaySound plays without waiting; a sound that is still playing stops.

#include <functional>

#include "window/Sound.h"

namespace zelbo::win32ui {

// The sound the program carries, a WAVE resource of zelbo.exe by this name
// (ProgramResources.rc, made by src/CMakeLists.txt): the default sound file's name with no
// such file beside the program plays it.
inline constexpr wchar_t CarriedSound[] = L"STARTSOUND";

// Plays `sound`: the carried sound from the program's resources, or the file when
// window::IsPlayableSoundFile lets it through; otherwise nothing, and silently (no
// system sound stands in). Whether a sound was handed to the system.
bool PlaySoundNow(const window::SoundToPlay& sound);

// For tests: every sound that would be played goes to `player` instead of the
// speakers; an empty function puts the speakers back.
void SetSoundPlayer(std::function<void(const window::SoundToPlay&)> player);

}  // namespace zelbo::win32ui
