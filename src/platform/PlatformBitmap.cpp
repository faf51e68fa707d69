/*
 * Holds a picture's pixels and draws on them. Create and Reshape set size, depth, row stride and
 * colour table together, and the pixel methods rely on those agreeing. Callers count rows from the
 * top; RowFromTop turns that into the bottom-first storage. GetPixel and SetPixel deal with each
 * depth, palette indices included, while FillRect and Draw clip first, then write bytes directly
 * at 24 bits or fall back on those two.
 */
#include "platform/PlatformBitmap.h"

#include <algorithm>

namespace zelbo {

PlatformBitmap PlatformBitmap::Create(int width, int height, int bitsPerPixel) {
  PlatformBitmap b;
  if (width <= 0 || height <= 0) return b;
  switch (bitsPerPixel) {
    case 1: case 4: case 8: case 24: case 32: break;
    default: return b;
  }
  b.width_ = width;
  b.height_ = height;
  b.bitsPerPixel_ = bitsPerPixel;
  b.stride_ = DibRowStride(std::uint32_t(width), std::uint32_t(bitsPerPixel));
  // One entry for each value an index can take: 2, 16 or 256.
  if (bitsPerPixel <= 8) b.colourTable_.resize(std::size_t(1) << bitsPerPixel);
  b.pixels_.assign(std::size_t(b.stride_) * std::size_t(height), 0);
  return b;
}

bool PlatformBitmap::Reshape(int width, int height, int bitsPerPixel) {
  if (width <= 0 || height <= 0 || (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 &&
                                    bitsPerPixel != 24 && bitsPerPixel != 32)) {
    Reset();
    return false;
  }
  width_ = width;
  height_ = height;
  bitsPerPixel_ = bitsPerPixel;
  stride_ = DibRowStride(std::uint32_t(width), std::uint32_t(bitsPerPixel));
  colourTable_.assign(bitsPerPixel <= 8 ? std::size_t(1) << bitsPerPixel : 0, RgbQuad{});
  const std::size_t bytes = std::size_t(stride_) * std::size_t(height);
  // Growing by copying would hold the old storage and the new at once; nothing of
  // the old is wanted. A buffer keeps what its usual refills need, not the most it
  // ever held.
  if (shrink_.Shrink(pixels_.capacity(), bytes) || bytes > pixels_.capacity())
    std::vector<std::uint8_t>().swap(pixels_);
  // After the swap this allocates afresh; otherwise it stays within the capacity and old bytes
  // remain, which is why the pixels are unspecified.
  pixels_.resize(bytes);
  // The bytes that pad each row stay zero, as Create leaves them.
  const std::size_t used = (std::size_t(width) * std::size_t(bitsPerPixel) + 7) / 8;
  // A 24-bit row 5 pixels wide uses 15 bytes of a 16-byte stride, so one byte is cleared; reused
  // storage may hold old pixels there.
  if (used < stride_)
    for (int y = 0; y < height; ++y) std::fill(RowFromTop(y) + used, RowFromTop(y) + stride_, std::uint8_t(0));
  return true;
}

PlatformBitmap PlatformBitmap::Clone() const {
  PlatformBitmap b;
  b.width_ = width_;
  b.height_ = height_;
  b.bitsPerPixel_ = bitsPerPixel_;
  b.stride_ = stride_;
  b.colourTable_ = colourTable_;
  b.pixels_ = pixels_;
  return b;
}

// Expects a depth of 8 or less and a position inside the picture, and checks neither. The leftmost
// pixel sits in the highest bits: at 4 bits, x = 5 is the low half of byte 2; at 1 bit, x = 10 is
// bit 5 of byte 1.
std::uint8_t PlatformBitmap::IndexOf(int x, int y) const {
  const std::uint8_t* row = RowFromTop(y);
  switch (bitsPerPixel_) {
    case 8: return row[x];
    case 4: return (x & 1) ? (row[x / 2] & 0x0F) : (row[x / 2] >> 4);
    default: return (row[x / 8] >> (7 - (x & 7))) & 1;
  }
}

Colour PlatformBitmap::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  if (bitsPerPixel_ <= 8) {
    std::uint8_t index = IndexOf(x, y);
    return index < colourTable_.size() ? ToColour(colourTable_[index]) : 0;
  }
  const std::uint8_t* p = RowFromTop(y) + std::size_t(x) * std::size_t(bitsPerPixel_ / 8);
  return Rgb(p[2], p[1], p[0]);
}

void PlatformBitmap::SetPixel(int x, int y, Colour colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  std::uint8_t* row = RowFromTop(y);
  if (bitsPerPixel_ > 8) {
    std::uint8_t* p = row + std::size_t(x) * std::size_t(bitsPerPixel_ / 8);
    p[0] = BlueOf(colour);
    p[1] = GreenOf(colour);
    p[2] = RedOf(colour);
    return;
  }
  const RgbQuad want = ToRgbQuad(colour);
  auto found = std::find_if(colourTable_.begin(), colourTable_.end(), [&](RgbQuad q) {
    return q.blue == want.blue && q.green == want.green && q.red == want.red;
  });
  const auto index = std::uint8_t(found == colourTable_.end() ? 0 : found - colourTable_.begin());
  switch (bitsPerPixel_) {
    case 8: row[x] = index; break;
    case 4:
      // Two pixels share the byte, so the neighbour's half is kept: index 3 at x = 5 turns 0xA7
      // into 0xA3.
      row[x / 2] = (x & 1) ? std::uint8_t((row[x / 2] & 0xF0) | index)
                           : std::uint8_t((row[x / 2] & 0x0F) | (index << 4));
      break;
    default: {
      const auto bit = std::uint8_t(0x80 >> (x & 7));
      row[x / 8] = index ? std::uint8_t(row[x / 8] | bit) : std::uint8_t(row[x / 8] & ~bit);
    }
  }
}

void PlatformBitmap::FillRect(const Rect& area, Colour colour) {
  const int left = std::max(area.left, 0), right = std::min(area.right, width_);
  const int top = std::max(area.top, 0), bottom = std::min(area.bottom, height_);
  if (bitsPerPixel_ == 24) {
    for (int y = top; y < bottom; ++y) {
      std::uint8_t* p = RowFromTop(y) + std::size_t(left) * 3;
      for (int x = left; x < right; ++x, p += 3) {
        p[0] = BlueOf(colour);
        p[1] = GreenOf(colour);
        p[2] = RedOf(colour);
      }
    }
    return;
  }
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) SetPixel(x, y, colour);
}

void PlatformBitmap::Draw(const PlatformBitmap& source, int x, int y) {
  const int left = std::max(x, 0), right = std::min(x + source.width_, width_);
  const int top = std::max(y, 0), bottom = std::min(y + source.height_, height_);
  // Without this, a source wholly to one side would make right - left negative and the copy count
  // huge. Rows need no such test, as their loop then does not run.
  if (left >= right) return;
  if (bitsPerPixel_ == 24 && source.bitsPerPixel_ == 24) {
    for (int row = top; row < bottom; ++row) {
      // Rows are copied one at a time because strides and heights may differ. With x = -3, left is
      // 0 and copying starts at source column 3.
      std::copy_n(source.RowFromTop(row - y) + std::size_t(left - x) * 3, std::size_t(right - left) * 3,
                  RowFromTop(row) + std::size_t(left) * 3);
    }
    return;
  }
  for (int row = top; row < bottom; ++row)
    for (int col = left; col < right; ++col) SetPixel(col, row, source.GetPixel(col - x, row - y));
}

}  // namespace zelbo
