/*
 * Gives desktops their defaults: templates decoded from the built-in resources, window class names
 * ignored, no window a dialog.
 */
#include "platform/Platform.h"

#include "platform/BitmapResources.h"

namespace zelbo {

PlatformBitmap Platform::LoadTemplateBitmap(int resourceNumber) const {
  return DecodeBmp(FindBitmapResource(resourceNumber));
}

void Platform::SetWindowClass(WindowHandle, std::string_view) {}

bool Platform::IsDialogWindow(WindowHandle) const { return false; }

}  // namespace zelbo
