#pragma once
// The About box on Win32: the program's icon, name and version, the maker's notice, two
// links drawn in blue and underlined (the maker's site, and the support mail, which
// opens the contact page) with the hand over them, the legal warning and the trademark
// notice in a small font. Laid out by window::AboutLayout in dialog units.

#include "platform/win32/WindowsApi.h"

namespace zelbo::win32ui {

// Runs the box modally, owned by `owner` (which may be null) and centred over it. A click
// on a link opens its page through support::OpenUrl.
void RunAboutBox(HWND owner);

}  // namespace zelbo::win32ui
