#pragma once
// Opening a web address in the user's browser: through the desktop's URL handler,
// never through a shell command line, so nothing in an address can become a command.

#include <functional>
#include <string>

namespace zelbo::support {

// Asks the desktop to show the address; false when it could not be handed over.
bool OpenUrl(const std::string& address);

// For tests: every address goes to `opener` instead of the browser; an empty function
// puts the browser back.
void SetUrlOpener(std::function<void(const std::string&)> opener);

}  // namespace zelbo::support
