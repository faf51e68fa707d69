#pragma once
// Opening a web address in the user's browser: through the desktop's handler of such
// addresses, never through a shell command line, and only for an address that can
// name nothing but a page (sites::IsWebAddress), so nothing in it can become a command.

#include <functional>
#include <string>

namespace zelbo::support {

// Asks the desktop to show the address; false when it is no web address or could not
// be handed over.
bool OpenUrl(const std::string& address);

// For tests: every web address goes to `opener` instead of the browser; an empty
// function puts the browser back.
void SetUrlOpener(std::function<void(const std::string&)> opener);

}  // namespace zelbo::support
