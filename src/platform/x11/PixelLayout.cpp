#include "platform/x11/PixelLayout.h"

#include <bit>

namespace zelbo::x11 {

namespace {

bool IsByteChannel(std::uint32_t mask) {
  return mask != 0 && std::popcount(mask) == 8 && std::popcount(mask + (mask & -mask)) <= 1;
}

int ShiftOf(std::uint32_t mask) { return std::countr_zero(mask); }

}  // namespace

bool CanConvert(const PixelLayout& layout) {
  return (layout.bitsPerPixel == 24 || layout.bitsPerPixel == 32) && IsByteChannel(layout.redMask) &&
         IsByteChannel(layout.greenMask) && IsByteChannel(layout.blueMask);
}

void ConvertPixels(const PixelLayout& layout, const std::uint8_t* source, std::size_t sourceStride, int width,
                   int height, PlatformBitmap& out, int outX, int outY) {
  const int bytes = layout.bitsPerPixel / 8;
  // The common case, a little-endian server with BGRX pixels: the first three bytes
  // of each pixel already are the bitmap's.
  const bool bgrx = bytes == 4 && !layout.mostSignificantByteFirst && layout.redMask == 0xFF0000 &&
                    layout.greenMask == 0xFF00 && layout.blueMask == 0xFF;
  const int redShift = ShiftOf(layout.redMask), greenShift = ShiftOf(layout.greenMask),
            blueShift = ShiftOf(layout.blueMask);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = source + std::size_t(y) * sourceStride;
    std::uint8_t* row = out.RowFromTop(outY + y) + std::size_t(outX) * 3;
    if (bgrx) {
      for (int x = 0; x < width; ++x, in += 4, row += 3) {
        row[0] = in[0];
        row[1] = in[1];
        row[2] = in[2];
      }
      continue;
    }
    for (int x = 0; x < width; ++x, in += bytes, row += 3) {
      std::uint32_t pixel = 0;
      if (layout.mostSignificantByteFirst) {
        for (int b = 0; b < bytes; ++b) pixel = (pixel << 8) | in[b];
      } else {
        for (int b = bytes - 1; b >= 0; --b) pixel = (pixel << 8) | in[b];
      }
      row[0] = std::uint8_t(pixel >> blueShift);
      row[1] = std::uint8_t(pixel >> greenShift);
      row[2] = std::uint8_t(pixel >> redShift);
    }
  }
}

}  // namespace zelbo::x11
