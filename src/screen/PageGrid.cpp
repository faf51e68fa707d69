/*
 * Resamples a screen picture to page size by nearest pixel: the column mapping is worked out once
 * and reused for each row, while rows are mapped as they are reached.
 */
#include "screen/PageGrid.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace zelbo {

bool TakePagePixels(const PlatformBitmap& picture, Point pictureAt, const PageGrid& grid, const Rect& page,
                    PlatformBitmap& out) {
  const int width = page.right - page.left + 1, height = page.bottom - page.top + 1;
  if (picture.IsNull() || picture.BitsPerPixel() != 24 || width <= 0 || height <= 0 ||
      !out.Reshape(width, height, 24)) {
    out.Reset();
    return false;
  }
  // The picture's column for each page column, -1 outside it.
  std::vector<int> columns(std::size_t(width), -1);
  for (int x = 0; x < width; ++x) {
    const int column = grid.WindowX(page.left + x) - pictureAt.x;
    // Kept as a byte offset, three bytes a pixel: with factor 1.5, phase 0 and the picture at 0,
    // page column 1 falls on floor(2.25) = 2, offset 6.
    if (column >= 0 && column < picture.Width()) columns[std::size_t(x)] = column * 3;
  }
  for (int y = 0; y < height; ++y) {
    std::uint8_t* to = out.RowFromTop(y);
    const int row = grid.WindowY(page.top + y) - pictureAt.y;
    if (row < 0 || row >= picture.Height()) {
      // Cleared explicitly, since storage kept from an earlier call may still hold old pixels.
      std::memset(to, 0, std::size_t(width) * 3);
      continue;
    }
    const std::uint8_t* from = picture.RowFromTop(row);
    for (int x = 0; x < width; ++x, to += 3) {
      const int at = columns[std::size_t(x)];
      if (at < 0) {
        to[0] = to[1] = to[2] = 0;
      } else {
        to[0] = from[at];
        to[1] = from[at + 1];
        to[2] = from[at + 2];
      }
    }
  }
  return true;
}

}  // namespace zelbo
