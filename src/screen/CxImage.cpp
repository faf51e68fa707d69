/*
 * Keeps a picture in one heap block laid out as in a BMP file: header, colour table, then pixel
 * rows. Create must build that block before pixels can be stored, and a null block_ marks an image
 * without a picture. Since the block already has the file's layout, saving only puts a 14-byte
 * file header in front of it. The encoder is a second image object that borrows the block as a
 * view, and Release refuses to free a borrowed block.
 */
#include "screen/CxImage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

namespace zelbo {
namespace {

// Writes the low byte first, as BMP requires, whatever the byte order of the machine.
void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
}

void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}

// Zero means that pixels hold their colour directly; ReadPixel and WritePixel choose between
// palette and three-byte access by this count.
std::uint32_t ColoursFor(std::uint32_t bitsPerPixel) {
  switch (bitsPerPixel) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

// Writes and reports whether every item went out, so a full disk is not a success.
bool WriteAll(CxFile& stream, const void* data, std::size_t size) {
  return stream.Write(data, size, 1) == 1;
}

}  // namespace

CxImage::CxImage() = default;

CxImage::~CxImage() { Release(); }

std::span<RgbQuad> CxImage::ColourTable() {
  if (!block_ || header_.coloursUsed == 0) return {};
  return {reinterpret_cast<RgbQuad*>(block_ + HeaderBytes), header_.coloursUsed};
}

std::size_t CxImage::BlockSize() const {
  return HeaderBytes + 4 * std::size_t(header_.coloursUsed) + header_.imageSize;
}

std::uint8_t* CxImage::Create(std::int32_t width, std::int32_t height, std::uint32_t bitsPerPixel,
                              std::uint32_t imageType) {
  // A view cannot be given a block of its own: Release returns false for it and nothing changes.
  if (!Release()) return nullptr;
  if (width <= 0 || height <= 0) {
    lastError_ = "CxImage::Create : width and height must be greater than zero";
    return nullptr;
  }
  // Depths are rounded up to one that is supported, so 2 becomes 4 and 5 becomes 8, while anything
  // above 8 becomes 24, including 32.
  if (bitsPerPixel <= 1) bitsPerPixel = 1;
  else if (bitsPerPixel <= 4) bitsPerPixel = 4;
  else if (bitsPerPixel <= 8) bitsPerPixel = 8;
  else bitsPerPixel = 24;

  const std::uint32_t colours = ColoursFor(bitsPerPixel);
  const std::uint32_t stride = DibRowStride(std::uint32_t(width), bitsPerPixel);
  // Multiplied in 64 bits so the limit below sees the true size: a stride of 65536 with 65536 rows
  // is 2^32, which would wrap to 0 in 32 bits.
  const std::uint64_t imageSize = std::uint64_t(stride) * std::uint64_t(height);
  const std::uint64_t total = HeaderBytes + 4ull * colours + imageSize;
  if (total > MaxMemory) {
    lastError_ = "CXIMAGE_MAX_MEMORY exceeded";
    return nullptr;
  }

  auto* block = new (std::nothrow) std::uint8_t[std::size_t(total)];
  if (!block) {
    lastError_ = "CxImage::Create can't allocate memory";
    return nullptr;
  }
  block_ = block;
  header_.width = width;
  header_.height = height;
  header_.planes = 1;
  header_.bitsPerPixel = std::uint16_t(bitsPerPixel);
  header_.compression = 0;
  header_.imageSize = std::uint32_t(imageSize);
  header_.coloursUsed = colours;
  header_.importantColours = 0;
  stride_ = stride;
  imageType_ = imageType;
  cacheValid_ = false;

  // The new block is uninitialised, so the table is set to zeros here; the pixel rows hold no
  // defined values until they are written.
  std::memset(block_ + HeaderBytes, 0, 4 * std::size_t(colours));
  CopyHeaderToBlock();
  pixels_ = block_ + HeaderBytes + 4 * std::size_t(colours);
  return block_;
}

// Encode writes the block's bytes as they stand, so header_ has to be mirrored into it field by
// field at the format's offsets.
void CxImage::CopyHeaderToBlock() {
  std::uint8_t* p = block_;
  Put32(p + 0, header_.headerSize);
  Put32(p + 4, std::uint32_t(header_.width));
  Put32(p + 8, std::uint32_t(header_.height));
  Put16(p + 12, header_.planes);
  Put16(p + 14, header_.bitsPerPixel);
  Put32(p + 16, header_.compression);
  Put32(p + 20, header_.imageSize);
  Put32(p + 24, std::uint32_t(header_.xPelsPerMeter));
  Put32(p + 28, std::uint32_t(header_.yPelsPerMeter));
  Put32(p + 32, header_.coloursUsed);
  Put32(p + 36, header_.importantColours);
}

bool CxImage::CreateFromPlatformBitmap(const PlatformBitmap& bitmap) {
  if (!Release()) return false;
  if (bitmap.IsNull()) return false;
  if (!Create(bitmap.Width(), bitmap.Height(), std::uint32_t(bitmap.BitsPerPixel()), 0)) return false;

  const std::size_t rows = std::size_t(header_.height);
  const std::uint32_t sourceStride = bitmap.RowStride();
  // Checked before any copying, so that a source holding fewer bytes than its stride and height
  // call for is not read past its end.
  if (bitmap.Pixels().size() < std::size_t(sourceStride) * rows) {
    lastError_ = "GetDIBits failed";
    return false;
  }
  // At equal depth all rows are copied in one run, which relies on both sides using the same
  // stride. If the source's table is the shorter one, the remaining entries keep the zeros from
  // Create.
  if (std::uint32_t(bitmap.BitsPerPixel()) == header_.bitsPerPixel) {
    std::copy_n(bitmap.Pixels().data(), header_.imageSize, pixels_);
    auto table = ColourTable();
    auto source = bitmap.ColourTable();
    std::copy_n(source.begin(), std::min(source.size(), table.size()), table.begin());
    return true;
  }
  // Create has turned 32 bits into 24, so the fourth byte of each pixel is dropped: pixel 2 is
  // read from byte 8 of its row and written to byte 6. The strides differ, hence the fresh start
  // for each row.
  if (bitmap.BitsPerPixel() == 32 && header_.bitsPerPixel == 24) {
    for (std::size_t y = 0; y < rows; ++y) {
      const std::uint8_t* s = bitmap.Pixels().data() + y * sourceStride;
      std::uint8_t* d = pixels_ + y * stride_;
      for (std::int32_t x = 0; x < header_.width; ++x, s += 4, d += 3) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
      }
    }
    return true;
  }
  // Other depths that Create rounded, such as 16 to 24, have no conversion and end here.
  lastError_ = "GetDIBits failed";
  return false;
}

PlatformBitmap CxImage::ToPlatformBitmap() const {
  if (!block_) return {};
  PlatformBitmap bitmap = PlatformBitmap::Create(header_.width, header_.height, header_.bitsPerPixel);
  const auto* table = reinterpret_cast<const RgbQuad*>(block_ + HeaderBytes);
  std::copy_n(table, header_.coloursUsed, bitmap.ColourTable().begin());
  std::copy_n(pixels_, header_.imageSize, bitmap.Pixels().begin());
  return bitmap;
}

// Leftmost pixels sit in the highest bits. At 4 bits, x = 5 is the low half of byte 2; at 1 bit, x
// = 10 is byte 1 shifted right by 5. The caller must have checked the block and the coordinates.
std::uint8_t CxImage::PaletteIndexAt(std::int32_t x, std::int32_t y) const {
  const std::uint8_t* row = pixels_ + std::size_t(y) * stride_;
  switch (header_.bitsPerPixel) {
    case 8: return row[x];
    case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    default: return (row[x >> 3] >> (7 - (x & 7))) & 1;
  }
}

RgbQuad CxImage::ReadPixel(std::int32_t x, std::int32_t y) const {
  if (!block_) return backgroundColour_;
  // Outside coordinates give the colour of pixel (0, 0). The call cannot recurse again, because
  // Create refuses a width or height below 1.
  if (x < 0 || y < 0 || x >= header_.width || y >= header_.height) return ReadPixel(0, 0);
  if (header_.coloursUsed) {
    const auto* table = reinterpret_cast<const RgbQuad*>(block_ + HeaderBytes);
    return table[PaletteIndexAt(x, y)];
  }
  const std::uint8_t* p = pixels_ + std::size_t(y) * stride_ + std::size_t(x) * 3;
  return {p[0], p[1], p[2], backgroundColour_.reserved};
}

void CxImage::WritePixel(std::int32_t x, std::int32_t y, Colour colour) {
  if (!block_ || x < 0 || y < 0 || x >= header_.width || y >= header_.height) return;
  // Rows are addressed in stored order; with the positive height Create demands, a BMP reader
  // takes row 0 as the bottom one.
  std::uint8_t* row = pixels_ + std::size_t(y) * stride_;
  if (!header_.coloursUsed) {
    std::uint8_t* p = row + std::size_t(x) * 3;
    p[0] = BlueOf(colour);
    p[1] = GreenOf(colour);
    p[2] = RedOf(colour);
    return;
  }
  const std::uint8_t index = NearestPaletteIndex(colour);
  switch (header_.bitsPerPixel) {
    case 8: row[x] = index; break;
    case 4:
      // Two pixels share the byte, so the neighbour's half is masked out and kept.
      row[x >> 1] = (x & 1) ? std::uint8_t((row[x >> 1] & 0xF0) | (index & 0x0F))
                            : std::uint8_t((row[x >> 1] & 0x0F) | (index << 4));
      break;
    default: {
      const auto bit = std::uint8_t(0x80 >> (x & 7));
      row[x >> 3] = (index & 1) ? std::uint8_t(row[x >> 3] | bit) : std::uint8_t(row[x >> 3] & ~bit);
    }
  }
}

std::uint8_t CxImage::NearestPaletteIndex(Colour colour) {
  if (!block_ || header_.coloursUsed == 0) return 0;
  if (cacheValid_ && cachedColour_ == colour) return cachedIndex_;
  cachedColour_ = colour;
  const std::uint32_t n = header_.importantColours ? header_.importantColours : header_.coloursUsed;
  const auto* table = reinterpret_cast<const RgbQuad*>(block_ + HeaderBytes);
  // Larger than the greatest possible distance, 3 * 255 * 255 = 195075, so the first entry is
  // always accepted. Later ones must be strictly nearer, which leaves a tie with the lowest index.
  long best = 200000;
  std::uint8_t index = 0;
  for (std::uint32_t i = 0; i < n && i < header_.coloursUsed; ++i) {
    const long db = long(table[i].blue) - BlueOf(colour);
    const long dg = long(table[i].green) - GreenOf(colour);
    const long dr = long(table[i].red) - RedOf(colour);
    const long distance = db * db + dg * dg + dr * dr;
    if (distance == 0) {
      index = std::uint8_t(i);
      break;
    }
    if (distance < best) {
      best = distance;
      index = std::uint8_t(i);
    }
  }
  cachedIndex_ = index;
  cacheValid_ = true;
  return index;
}

bool CxImage::Encode(CxFile* stream, std::uint32_t format) {
  if (format != FormatBmp) {
    lastError_ = "Encode: Unknown format";
    return false;
  }
  CxImageBMP encoder;
  // The view shares this image's pixels without copying them, and its destructor leaves the block
  // alone. Its error text has to be copied back because the encoder is gone on return.
  encoder.MakeView(*this);
  const bool ok = encoder.Encode(stream);
  if (!ok) lastError_ = encoder.LastError();
  return ok;
}

bool CxImage::SaveToFile(const std::string& path, std::uint32_t format) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok;
  {
    // The stream only borrows the file, so the end of this scope does not close it and the fclose
    // below is the only one.
    CxIOFile stream(file);
    ok = Encode(&stream, format);
  }
  // Buffered bytes may reach the disk only at this point, so a failed close counts as a failed
  // write.
  if (std::fclose(file) != 0 && ok) {
    lastError_ = "Encode: write failed";
    ok = false;
  }
  return ok;
}

// Frees the block this object owned, then points at the source's. The source must keep its block
// for as long as the view is used.
void CxImage::MakeView(const CxImage& source) {
  Release();
  block_ = source.block_;
  header_ = source.header_;
  stride_ = source.stride_;
  pixels_ = source.pixels_;
  viewSource_ = &source;
  cacheValid_ = false;
}

bool CxImage::Release() {
  // Keeps a view from deleting its source's block, in the destructor as well.
  if (viewSource_) return false;
  delete[] block_;
  block_ = nullptr;
  pixels_ = nullptr;
  cacheValid_ = false;
  return true;
}

bool CxImageBMP::Encode(CxFile* stream) {
  if (!stream) {
    MutableLastError() = "null file handler";
    return false;
  }
  if (!Block()) {
    MutableLastError() = "null image!!!";
    return false;
  }
  // The view writes into its source's block; the header there is already current,
  // since Create keeps it so, but copy it as the format demands.
  CopyHeaderToBlock();
  const DibHeader& h = Header();
  // Pixels start after the file header, the picture header and four bytes per colour: with a
  // 40-byte picture header and 256 colours, 14 + 40 + 1024 = 1078.
  const std::uint32_t pixelOffset = 14 + std::uint32_t(HeaderBytes) + 4 * h.coloursUsed;
  std::array<std::uint8_t, 14> fileHeader{};
  Put16(fileHeader.data(), 19778);  // "BM"
  // The total file size; the four bytes between it and the pixel offset are reserved and stay zero
  // from the initialiser.
  Put32(fileHeader.data() + 2, pixelOffset + h.imageSize);
  Put32(fileHeader.data() + 10, pixelOffset);
  if (!WriteAll(*stream, fileHeader.data(), fileHeader.size()) || !WriteAll(*stream, Block(), BlockSize())) {
    MutableLastError() = "Encode: write failed";
    return false;
  }
  return true;
}

}  // namespace zelbo
