#include "platform/x11/PixelLayout.h"

#if defined(__x86_64__)
#include <tmmintrin.h>
#endif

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

namespace {

// BGRX to BGR for one row: the first three bytes of every four. Sixteen bytes in,
// twelve out, with overlapping stores; the last few pixels one at a time so that no
// store passes the row's end.
#if defined(__x86_64__)
__attribute__((target("ssse3"))) void DropFourthBytesSsse3(const std::uint8_t* in, std::uint8_t* out, int width) {
  const __m128i pick = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  int x = 0;
  for (; x + 6 <= width; x += 4, in += 16, out += 12)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), pick));
  for (; x < width; ++x, in += 4, out += 3) {
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
  }
}
#endif

void DropFourthBytes(const std::uint8_t* in, std::uint8_t* out, int width) {
#if defined(__x86_64__)
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
  if (ssse3) {
    DropFourthBytesSsse3(in, out, width);
    return;
  }
#endif
  for (int x = 0; x < width; ++x, in += 4, out += 3) {
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
  }
}

}  // namespace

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
      DropFourthBytes(in, row, width);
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
