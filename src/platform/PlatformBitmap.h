#pragma once
// The desktop's bitmap as the portable core sees it: an owning, move-only picture
// whose rows are stored in the image buffer's own layout (bottom row first, each row
// padded to four bytes), with a colour table for depths of 8 bits or less.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/ShrinkRule.h"
#include "platform/Types.h"

namespace zelbo {

// One colour-table entry, in the byte order of a device-independent bitmap.
struct RgbQuad {
  std::uint8_t blue = 0;
  std::uint8_t green = 0;
  std::uint8_t red = 0;
  std::uint8_t reserved = 0;
  friend constexpr bool operator==(const RgbQuad&, const RgbQuad&) = default;
};

constexpr Colour ToColour(RgbQuad q) { return Rgb(q.red, q.green, q.blue); }
constexpr RgbQuad ToRgbQuad(Colour c) { return {BlueOf(c), GreenOf(c), RedOf(c), 0}; }

// Bytes per row for a picture of the given width and depth, rounded up to 32 bits.
constexpr std::uint32_t DibRowStride(std::uint32_t width, std::uint32_t bitsPerPixel) {
  return std::uint32_t((std::uint64_t(bitsPerPixel) * width + 31) / 32 * 4);
}

class PlatformBitmap {
 public:
  // The null bitmap ("no bitmap").
  PlatformBitmap() = default;

  // A new bitmap of 1, 4, 8, 24 or 32 bits per pixel, pixels and colour table zeroed.
  // Gives the null bitmap for an empty size or another depth.
  static PlatformBitmap Create(int width, int height, int bitsPerPixel);

  PlatformBitmap(PlatformBitmap&&) noexcept = default;
  PlatformBitmap& operator=(PlatformBitmap&&) noexcept = default;
  PlatformBitmap(const PlatformBitmap&) = delete;
  PlatformBitmap& operator=(const PlatformBitmap&) = delete;

  // Makes this a bitmap of the given size and depth as Create does, but keeps its
  // storage where that is large enough, and leaves the pixels unspecified (the bytes
  // that pad rows zero): for a buffer refilled again and again, reshaped before each
  // refill. Storage far larger than the size needs at every one of many refills in a
  // row (the window read was made smaller) is given back. False, and the null bitmap, where Create gives the null bitmap.
  bool Reshape(int width, int height, int bitsPerPixel);
  // Bytes of pixel storage held, used or not.
  [[nodiscard]] std::size_t HeldBytes() const { return pixels_.capacity(); }

  [[nodiscard]] PlatformBitmap Clone() const;
  void Reset() { *this = PlatformBitmap(); }

  [[nodiscard]] bool IsNull() const { return width_ == 0; }
  explicit operator bool() const { return !IsNull(); }

  [[nodiscard]] int Width() const { return width_; }
  [[nodiscard]] int Height() const { return height_; }
  [[nodiscard]] int BitsPerPixel() const { return bitsPerPixel_; }
  [[nodiscard]] std::uint32_t RowStride() const { return stride_; }

  [[nodiscard]] std::span<RgbQuad> ColourTable() { return colourTable_; }
  [[nodiscard]] std::span<const RgbQuad> ColourTable() const { return colourTable_; }

  // All rows, the bottom row of the picture first.
  [[nodiscard]] std::span<std::uint8_t> Pixels() { return pixels_; }
  [[nodiscard]] std::span<const std::uint8_t> Pixels() const { return pixels_; }

  // Row `row` counted from the top of the picture.
  [[nodiscard]] std::uint8_t* RowFromTop(int row) {
    return pixels_.data() + std::size_t(height_ - 1 - row) * stride_;
  }
  [[nodiscard]] const std::uint8_t* RowFromTop(int row) const {
    return pixels_.data() + std::size_t(height_ - 1 - row) * stride_;
  }

  // Pixel access with (0, 0) the top-left pixel. Reads outside give black; palette
  // pixels read as their table colour. Writes outside are ignored; a palette bitmap
  // stores the index of the first exactly equal table entry (0 if none).
  [[nodiscard]] Colour GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Colour colour);

  // Fills the rectangle (right and bottom exclusive), clipped to the picture.
  void FillRect(const Rect& area, Colour colour);
  void Fill(Colour colour) { FillRect({0, 0, width_, height_}, colour); }

  // Copies `source` with its top-left pixel at (x, y), clipped to this picture.
  void Draw(const PlatformBitmap& source, int x, int y);

 private:
  [[nodiscard]] std::uint8_t IndexOf(int x, int y) const;

  int width_ = 0;
  int height_ = 0;
  int bitsPerPixel_ = 0;
  std::uint32_t stride_ = 0;
  std::vector<RgbQuad> colourTable_;
  std::vector<std::uint8_t> pixels_;
  ShrinkRule shrink_;
};

}  // namespace zelbo
