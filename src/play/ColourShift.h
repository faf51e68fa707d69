#pragma once
// Whether the game is on the screen in colours shifted past what the search accepts,
// as on a display whose colour profile the browser converts the page for (a calibrated
// or wide-gamut monitor): an anchor stripe keeps its shape and its contrasts, but its
// colours no longer lie within the search's tolerance of the template's. Asked only
// while the search keeps failing and nothing else explains it.

#include <functional>
#include <vector>

#include "platform/PlatformBitmap.h"

namespace zelbo {

// What the state line says then.
inline constexpr const char* ColourShiftText = "Game colours changed by the display's colour profile";

class ColourShiftProbe {
 public:
  // `load` gives a template bitmap by resource number.
  explicit ColourShiftProbe(const std::function<PlatformBitmap(int)>& load);

  // True when an anchor stripe shows in the picture at the wide tolerance, in colours
  // that differ from the template's by a shift common to the whole stripe, though not
  // within the search's own tolerance.
  [[nodiscard]] bool Shifted(const PlatformBitmap& picture) const;

 private:
  std::vector<PlatformBitmap> stripes_;
};

}  // namespace zelbo
