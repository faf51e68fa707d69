/*
 * Checks the form of an address by its characters, then its scheme, then what follows the scheme.
 * An empty address passes the first test but matches no scheme, so it is refused.
 */
#include "window/Sites.h"

#include <algorithm>

#include "platform/Text.h"

namespace zelbo::sites {
namespace {

bool StartsWithIgnoringCase(std::string_view text, std::string_view start) {
  return text.size() >= start.size() && EqualsIgnoringCase(text.substr(0, start.size()), start);
}

// Characters a URL carries as they are; anything else is percent-encoded in a real one.
bool Plain(char c) {
  // Bytes from 0x80 up fail whether char is signed or not: they are either negative or above 0x7f.
  return c > ' ' && c < 0x7f && c != '"' && c != '<' && c != '>' && c != '\\' && c != '`' && c != '{' && c != '}' &&
         c != '|' && c != '^';
}

}  // namespace

bool IsWebAddress(std::string_view address) {
  if (!std::all_of(address.begin(), address.end(), Plain)) return false;
  for (const std::string_view scheme : {"http://", "https://"})
    if (StartsWithIgnoringCase(address, scheme)) {
      const std::string_view rest = address.substr(scheme.size());
      return !rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#';
    }
  // "mailto:" has 7 characters, so at least one more must follow.
  return StartsWithIgnoringCase(address, "mailto:") && address.size() > 7;
}

}  // namespace zelbo::sites
