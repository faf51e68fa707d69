/*
 * Picks the windows that could hold the game and walks the window tree, asking the Platform passed
 * in for every fact about a window. No state is kept here, so each call works from what the
 * platform reports at that moment.
 */
#include "play/WindowDiscovery.h"

#include <algorithm>

namespace zelbo {

// Windows are appended and `list` is not cleared first, so the returned length includes whatever
// it already held.
int EnumerateCandidateWindows(const Platform& platform, std::vector<WindowHandle>& list) {
  for (WindowHandle window : platform.TopLevelWindows()) {
    if (!platform.IsWindowVisible(window) || platform.IsMinimised(window)) continue;
    const std::string title = platform.WindowTitle(window);
    if (title.empty()) continue;
    const std::string className = platform.WindowClass(window);
    if (std::any_of(ExcludedClassTexts.begin(), ExcludedClassTexts.end(),
                    [&](std::string_view text) { return Contains(className, text); }))
      continue;
    if (platform.IsShellWindow(window) || platform.IsDialogWindow(window) || Contains(title, "Microsoft Store"))
      continue;
    Rect rect;
    // Both limits are exclusive: 450 x 500 is dropped, 451 x 401 stays. A window whose rectangle
    // cannot be read is dropped too.
    if (!platform.GetWindowRect(window, rect) || rect.Width() <= 450 || rect.Height() <= 400) continue;
    list.push_back(window);
  }
  return int(list.size());
}

WindowHandle FindChildWindowByTitle(const Platform& platform, WindowHandle parent,
                                    const std::vector<std::string>& includes,
                                    const std::vector<std::string>& excludes, bool caseSensitive) {
  auto has = [caseSensitive](const std::string& title, const std::string& text) {
    return caseSensitive ? Contains(title, text) : ContainsIgnoringCase(title, text);
  };
  for (WindowHandle child : platform.DescendantWindows(parent)) {
    const std::string title = platform.WindowTitle(child);
    if (title.empty()) continue;
    // Empty lists pass both tests, so with no texts at all the first titled descendant is
    // returned.
    const bool all = std::all_of(includes.begin(), includes.end(), [&](const auto& t) { return has(title, t); });
    const bool none = std::none_of(excludes.begin(), excludes.end(), [&](const auto& t) { return has(title, t); });
    if (all && none) return child;
  }
  return NoWindow;
}

WindowHandle TopLevelAncestor(const Platform& platform, WindowHandle window) {
  if (window == NoWindow) return NoWindow;
  const WindowHandle desktop = platform.DesktopWindow();
  // The walk stops before stepping onto the desktop, so a window directly under it is returned
  // itself.
  for (WindowHandle parent = platform.ParentWindow(window); parent != NoWindow && parent != desktop;
       parent = platform.ParentWindow(parent))
    window = parent;
  return window;
}

}  // namespace zelbo
