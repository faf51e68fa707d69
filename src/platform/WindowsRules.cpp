#include "platform/WindowsRules.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace zelbo {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
  const auto same = [](char a, char b) { return Lower(a) == Lower(b); };
  return std::search(text.begin(), text.end(), part.begin(), part.end(), same) != text.end();
}

}  // namespace

bool IsWindowsBrowser(const Platform& platform, WindowHandle window) {
  const std::string className = platform.WindowClass(window);
  for (std::string_view browser : {"IEFrame", "Chrome_WidgetWin_1", "MozillaWindowClass"})
    if (className.find(browser) != std::string::npos) return true;

  // The store-app frame hosts many programs; only the one showing the browser counts.
  if (className.find("ApplicationFrameWindow") == std::string::npos) return false;
  const auto descendants = platform.DescendantWindows(window);
  return std::ranges::any_of(descendants, [&](WindowHandle d) {
    return ContainsIgnoringCase(platform.WindowTitle(d), "Microsoft Edge");
  });
}

}  // namespace zelbo
