#pragma once
// What each desktop's part of the support component (QtSupport.cpp on Linux,
// win32/Win32Support.cpp on Windows) gives the shared part, and what it takes from it.

#include <string>

#include "support/Support.h"

namespace zelbo::support {

// The context the program set last.
[[nodiscard]] const SupportContext& CurrentContext();

// The system and the windowing the program runs on, for the report.
[[nodiscard]] std::string SystemDescription();
// Hands a web address to the desktop's handler of such addresses; false when it could
// not be handed over. Only addresses that sites::IsWebAddress accepts arrive here.
bool HandToDesktop(const std::string& address);

}  // namespace zelbo::support
