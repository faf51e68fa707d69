#pragma once
// Facts about windows written in Windows terms (window class names), shared by the
// backends that speak them: the simulated desktop and the Win32 backend.

#include "platform/Platform.h"

namespace zelbo {

// A browser that takes the zoom-reset chord: a class name containing "IEFrame",
// "Chrome_WidgetWin_1" or "MozillaWindowClass", or an "ApplicationFrameWindow" with a
// descendant whose title contains "Microsoft Edge" in any case.
[[nodiscard]] bool IsWindowsBrowser(const Platform& platform, WindowHandle window);

}  // namespace zelbo
