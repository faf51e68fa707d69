#pragma once
// A read-only look at 24-bit pixel rows stored bottom-up, the layout of CxImage and
// PlatformBitmap: a whole picture or a rectangle of one, without copying its pixels.

#include <cstddef>
#include <cstdint>

#include "platform/PlatformBitmap.h"
#include "screen/CxImage.h"

namespace zelbo {

struct PixelView {
  const std::uint8_t* bottomRow = nullptr;  // the first stored row: the picture's bottom row
  std::size_t stride = 0;
  int width = 0;
  int height = 0;

  [[nodiscard]] bool IsValid() const { return bottomRow != nullptr && width > 0 && height > 0; }
  // Row `y` counted from the top.
  [[nodiscard]] const std::uint8_t* Row(int y) const { return bottomRow + std::size_t(height - 1 - y) * stride; }
  // Pixel (x, y) from the top-left: blue, green, red.
  [[nodiscard]] const std::uint8_t* At(int x, int y) const { return Row(y) + std::size_t(x) * 3; }
  // The rectangle (both ends included), which must lie inside.
  [[nodiscard]] PixelView Part(int left, int top, int right, int bottom) const {
    return {At(left, bottom), stride, right - left + 1, bottom - top + 1};
  }
  [[nodiscard]] bool Contains(int left, int top, int right, int bottom) const {
    return left >= 0 && top >= 0 && right < width && bottom < height && left <= right && top <= bottom;
  }

  // Views of whole pictures; invalid unless they hold 24-bit pixels.
  static PixelView Of(const CxImage& image) {
    if (!image.IsValid() || image.BitsPerPixel() != 24) return {};
    return {image.PixelRows(), image.RowStride(), image.Width(), image.Height()};
  }
  static PixelView Of(const PlatformBitmap& bitmap) {
    if (bitmap.IsNull() || bitmap.BitsPerPixel() != 24 ||
        bitmap.Pixels().size() < std::size_t(bitmap.RowStride()) * std::size_t(bitmap.Height()))
      return {};
    return {bitmap.Pixels().data(), bitmap.RowStride(), bitmap.Width(), bitmap.Height()};
  }
};

}  // namespace zelbo
