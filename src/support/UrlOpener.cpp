/*
 * Passes an address that sites::IsWebAddress accepts to the installed opener or, without one, to
 * the desktop.
 */
#include "support/UrlOpener.h"

#include <utility>

#include "support/SupportParts.h"
#include "window/Sites.h"

namespace zelbo::support {
namespace {

std::function<void(const std::string&)>& Opener() {
  static std::function<void(const std::string&)> opener;
  return opener;
}

}  // namespace

bool OpenUrl(const std::string& address) {
  if (!sites::IsWebAddress(address)) return false;
  // The opener returns nothing, so calling it counts as success.
  if (Opener()) {
    Opener()(address);
    return true;
  }
  return HandToDesktop(address);
}

void SetUrlOpener(std::function<void(const std::string&)> opener) { Opener() = std::move(opener); }

}  // namespace zelbo::support
