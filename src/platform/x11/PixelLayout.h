#pragma once
// How an X server lays out the pixels of a TrueColor image, and the conversion into
// the 24-bit bitmap the core reads. Free of Xlib so that it can be tested alone.

#include <cstddef>
#include <cstdint>

#include "platform/PlatformBitmap.h"

namespace zelbo::x11 {

struct PixelLayout {
  int bitsPerPixel = 32;
  bool mostSignificantByteFirst = false;
  std::uint32_t redMask = 0xFF0000;
  std::uint32_t greenMask = 0x00FF00;
  std::uint32_t blueMask = 0x0000FF;
};

// Whether ConvertPixels handles the layout: 24 or 32 bits a pixel, each channel
// eight contiguous bits.
[[nodiscard]] bool CanConvert(const PixelLayout& layout);

// Converts `width` x `height` pixels, rows `sourceStride` bytes apart from the top,
// into `out` with their top-left at (outX, outY). The area must lie inside `out`,
// which is a 24-bit bitmap.
void ConvertPixels(const PixelLayout& layout, const std::uint8_t* source, std::size_t sourceStride, int width,
                   int height, PlatformBitmap& out, int outX, int outY);

}  // namespace zelbo::x11
