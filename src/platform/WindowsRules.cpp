#include "platform/WindowsRules.h"

#include "platform/Text.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace zelbo {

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
