#include "platform/BitmapResources.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

// FindBitmapResource and BitmapResourceNumbers are generated from res/bitmaps into the
// zelbo_resources library; only the decoder lives here.

namespace zelbo {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kBitfields = 3;
// Far beyond any screen or template; keeps every size computation well inside 64 bits.
constexpr std::int64_t kMaxDimension = 1 << 16;

// Little-endian reads that fail rather than run past the end.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool Has(std::uint64_t offset, std::uint64_t count) const {
    return offset <= bytes_.size() && count <= bytes_.size() - offset;
  }
  std::uint16_t U16(std::size_t offset) const {
    return std::uint16_t(bytes_[offset] | (bytes_[offset + 1] << 8));
  }
  std::uint32_t U32(std::size_t offset) const {
    return std::uint32_t(bytes_[offset]) | (std::uint32_t(bytes_[offset + 1]) << 8) |
           (std::uint32_t(bytes_[offset + 2]) << 16) | (std::uint32_t(bytes_[offset + 3]) << 24);
  }
  std::int32_t I32(std::size_t offset) const { return std::int32_t(U32(offset)); }

 private:
  std::span<const std::uint8_t> bytes_;
};

// 32-bit pixels described by masks are only taken in the plain blue-green-red order.
bool HasPlainMasks(const Reader& in) {
  const std::size_t masks = kFileHeaderSize + kInfoHeaderSize;
  return in.Has(masks, 12) && in.U32(masks) == 0x00FF0000 && in.U32(masks + 4) == 0x0000FF00 &&
         in.U32(masks + 8) == 0x000000FF;
}

}  // namespace

PlatformBitmap DecodeBmp(std::span<const std::uint8_t> file) {
  const Reader in(file);
  if (!in.Has(0, kFileHeaderSize + 4) || file[0] != 'B' || file[1] != 'M') return {};
  const std::uint32_t pixelOffset = in.U32(10);
  const std::uint32_t headerSize = in.U32(kFileHeaderSize);
  if (headerSize < kInfoHeaderSize || !in.Has(kFileHeaderSize, headerSize)) return {};

  const std::int64_t width = in.I32(18);
  const std::int64_t signedHeight = in.I32(22);
  const std::uint16_t planes = in.U16(26);
  const std::uint16_t bitsPerPixel = in.U16(28);
  const std::uint32_t compression = in.U32(30);
  const std::uint32_t coloursUsed = in.U32(46);

  const bool topDown = signedHeight < 0;
  const std::int64_t height = topDown ? -signedHeight : signedHeight;
  if (width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension) return {};
  if (planes != 1) return {};
  switch (bitsPerPixel) {
    case 1: case 4: case 8: case 24: case 32: break;
    default: return {};
  }
  if (compression != kRgb && !(compression == kBitfields && bitsPerPixel == 32 && HasPlainMasks(in))) {
    return {};
  }

  // The colour table follows the header (and, for a 40-byte header, any masks).
  std::uint64_t tableEnd = kFileHeaderSize + headerSize;
  if (compression == kBitfields && headerSize == kInfoHeaderSize) tableEnd += 12;
  std::uint32_t tableSize = 0;
  if (bitsPerPixel <= 8) {
    const std::uint32_t fullTable = 1u << bitsPerPixel;
    tableSize = coloursUsed == 0 ? fullTable : coloursUsed;
    if (tableSize > fullTable) return {};
  }
  const std::uint64_t tableStart = tableEnd;
  tableEnd += std::uint64_t(tableSize) * 4;

  const std::uint32_t stride = DibRowStride(std::uint32_t(width), bitsPerPixel);
  if (pixelOffset < tableEnd || !in.Has(pixelOffset, std::uint64_t(stride) * std::uint64_t(height))) {
    return {};
  }

  PlatformBitmap bitmap = PlatformBitmap::Create(int(width), int(height), bitsPerPixel);
  if (!bitmap) return {};

  auto table = bitmap.ColourTable();
  for (std::uint32_t i = 0; i < tableSize; ++i) {
    const std::size_t entry = std::size_t(tableStart) + std::size_t(i) * 4;
    table[i] = RgbQuad{file[entry], file[entry + 1], file[entry + 2], 0};
  }

  // Only whole pixels are copied: row padding and the unused low bits of a part-filled
  // last byte stay zero, so equal pictures have equal pixel bytes.
  const std::size_t usedBits = std::size_t(width) * bitsPerPixel;
  const std::size_t usedBytes = (usedBits + 7) / 8;
  const auto lastByteMask = std::uint8_t(usedBits % 8 == 0 ? 0xFF : 0xFF << (8 - usedBits % 8));
  for (std::int64_t row = 0; row < height; ++row) {
    const std::uint8_t* source = file.data() + pixelOffset + std::size_t(row) * stride;
    // Stored rows run bottom-up unless the height was negative.
    std::uint8_t* target = bitmap.RowFromTop(topDown ? int(row) : int(height - 1 - row));
    std::copy_n(source, usedBytes, target);
    target[usedBytes - 1] &= lastByteMask;
  }
  return bitmap;
}

}  // namespace zelbo
