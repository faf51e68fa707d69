#include "platform/Platform.h"

#include "platform/BitmapResources.h"

namespace zelbo {

PlatformBitmap Platform::LoadTemplateBitmap(int resourceNumber) const {
  return DecodeBmp(FindBitmapResource(resourceNumber));
}

}  // namespace zelbo
