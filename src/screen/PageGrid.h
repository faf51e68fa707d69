#pragma once
// A page shown larger or smaller than its own pixels (a scaled display, a zoomed
// page): where each page pixel lies on the screen, and the page's pixels taken back
// from a picture of the screen. The game is then read on those pixels at its own size.

#include <algorithm>
#include <cmath>

#include "platform/PlatformBitmap.h"
#include "platform/Types.h"

namespace zelbo {

struct PageGrid {
  double factor = 1.0;  // screen pixels per page pixel
  int percent = 100;
  // Where the left and top edges of page pixel 0 lie in window pixels, in [0, factor).
  double phaseX = 0;
  double phaseY = 0;
  // The page does not come back exactly: the browser smoothed it as it scaled it (its
  // edges are blends), or drew it in tiles that fall on grids of their own. Colours are
  // then compared with a margin. A page copied by nearest pixels on one grid comes
  // back exactly.
  bool smoothed = false;
  // Copied by nearest pixels, but in tiles whose pixels fall a fraction of a screen
  // pixel apart from one another's.
  bool tiled = false;

  [[nodiscard]] bool Unscaled() const { return percent == 100; }
  // The window pixel that shows the middle of a page pixel.
  [[nodiscard]] int WindowX(int pageX) const { return int(std::floor(factor * (pageX + 0.5) + phaseX)); }
  [[nodiscard]] int WindowY(int pageY) const { return int(std::floor(factor * (pageY + 0.5) + phaseY)); }
  [[nodiscard]] Point ToWindow(Point page) const { return {WindowX(page.x), WindowY(page.y)}; }
  // The page pixel shown at a window pixel.
  [[nodiscard]] Point ToPage(Point window) const {
    return {int(std::floor((window.x + 0.5 - phaseX) / factor)), int(std::floor((window.y + 0.5 - phaseY) / factor))};
  }
  // The window pixels that show a rectangle of page pixels (both ends included).
  [[nodiscard]] Rect ToWindow(const Rect& page) const {
    return {int(std::floor(factor * page.left + phaseX)), int(std::floor(factor * page.top + phaseY)),
            int(std::ceil(factor * (page.right + 1) + phaseX)) - 1,
            int(std::ceil(factor * (page.bottom + 1) + phaseY)) - 1};
  }
  // The page pixels whose middles lie in a window's first `width` x `height` pixels.
  [[nodiscard]] Size PageSize(int width, int height) const {
    return {std::max(0, ToPage({width - 1, 0}).x + 1), std::max(0, ToPage({0, height - 1}).y + 1)};
  }
};

// The page pixels of `page` (both ends included) from a 24-bit picture of the screen
// whose top-left pixel is window pixel `pictureAt`: each page pixel is the picture's
// pixel under its middle; those outside the picture are black. False (and `out` null)
// for a picture that is not 24-bit or an empty rectangle. `out` keeps its storage
// where it can.
bool TakePagePixels(const PlatformBitmap& picture, Point pictureAt, const PageGrid& grid, const Rect& page,
                    PlatformBitmap& out);

}  // namespace zelbo
