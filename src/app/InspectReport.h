#pragma once
// What `zelbo inspect` finds in a screenshot, without reading or writing image files:
// the picture becomes the only window of a simulated desktop, and the locator and the
// state reader run on it exactly as they do on a live screen.

#include <string>
#include <vector>

#include "platform/PlatformBitmap.h"
#include "platform/Types.h"
#include "screen/PageGrid.h"

namespace zelbo {

struct InspectReport {
  // The one JSON object the command prints, without a line end.
  std::string json;

  // For drawing the annotated copy.
  bool located = false;
  Point origin;                    // the game origin when located
  Point lastMatch;                 // where the anchor template last matched, (0, 0) if never
  std::vector<Rect> regions;       // each searched region, both ends inclusive
  std::vector<Point> clickPoints;  // by move code, in the picture's pixels; code 3 has none
  // How the game's page lies on the picture: the origin, regions and the match above
  // are in its pixels (the picture's where it is unscaled).
  PageGrid grid;
};

// The move code that has no click point of its own.
inline constexpr std::size_t NoClickPointCode = 3;

// Inspects a 24-bit picture.
[[nodiscard]] InspectReport InspectPicture(const PlatformBitmap& picture);

}  // namespace zelbo
