#pragma once
// The "Program options" dialog on Win32: shows the user's ten options, lets them be
// changed by window::OptionsRules, and on OK writes them to the settings file. The
// in-memory settings are only read, apart from an impossible play speed, which is put
// right as the dialog opens.

#include <filesystem>

#include "platform/win32/WindowsApi.h"
#include "play/Settings.h"

namespace zelbo::win32ui {

// Runs the dialog modally, owned by `owner` (which may be null) and centred over it.
// True when OK saved the options to `file`; the caller then loads the settings from the
// file again. A save that fails is shown, and the dialog stays open with the choices.
bool RunOptionsDialog(HWND owner, Settings& settings, const std::filesystem::path& file);

}  // namespace zelbo::win32ui
