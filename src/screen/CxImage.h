#pragma once
// The in-memory image all screen reading works on: a device-independent bitmap in one
// block (40-byte header, optional colour table, pixel rows stored bottom-up).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/PlatformBitmap.h"
#include "platform/Types.h"
#include "screen/CxFile.h"

namespace zelbo {

// Pixels per metre for a resolution in dots per inch; 0 or less counts as 96.
constexpr std::int32_t DpiToPelsPerMeter(int dpi) {
  if (dpi <= 0) dpi = 96;
  return std::int32_t(dpi * 10000.0 / 254.0 + 0.5);
}

// The 40-byte header, in the order it is stored.
struct DibHeader {
  std::uint32_t headerSize = 40;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint16_t planes = 1;
  std::uint16_t bitsPerPixel = 0;
  std::uint32_t compression = 0;
  std::uint32_t imageSize = 0;
  std::int32_t xPelsPerMeter = DpiToPelsPerMeter(96);
  std::int32_t yPelsPerMeter = DpiToPelsPerMeter(96);
  std::uint32_t coloursUsed = 0;
  std::uint32_t importantColours = 0;
};

class CxImage {
 public:
  static constexpr std::uint32_t FormatBmp = 1;
  static constexpr std::size_t HeaderBytes = 40;
  // Largest pixel block Create makes; a capture of a whole 8K screen fits.
  static constexpr std::uint64_t MaxMemory = 256ull << 20;

  CxImage();
  virtual ~CxImage();
  CxImage(const CxImage&) = delete;
  CxImage& operator=(const CxImage&) = delete;

  // Makes a new block; returns it, or null with LastError set. Depths round up to 1,
  // 4, 8 or 24 bits. The colour table is zeroed, the pixels are not.
  std::uint8_t* Create(std::int32_t width, std::int32_t height, std::uint32_t bitsPerPixel,
                       std::uint32_t imageType);
  // Replaces the image by the bitmap's pixels (32-bit bitmaps become 24-bit images).
  bool CreateFromPlatformBitmap(const PlatformBitmap& bitmap);
  // A new bitmap holding a copy of the pixels; the null bitmap without a block.
  [[nodiscard]] PlatformBitmap ToPlatformBitmap() const;

  [[nodiscard]] std::int32_t Width() const { return header_.width; }
  [[nodiscard]] std::int32_t Height() const { return header_.height; }
  [[nodiscard]] std::uint32_t RowStride() const { return stride_; }
  [[nodiscard]] std::uint32_t BitsPerPixel() const { return header_.bitsPerPixel; }
  // Start of the pixel array, that is, of the bottom row.
  [[nodiscard]] std::uint8_t* PixelRows() { return pixels_; }
  [[nodiscard]] const std::uint8_t* PixelRows() const { return pixels_; }
  [[nodiscard]] bool IsPaletted() const { return header_.coloursUsed != 0; }
  [[nodiscard]] bool IsValid() const { return block_ != nullptr; }
  [[nodiscard]] std::span<RgbQuad> ColourTable();
  [[nodiscard]] const DibHeader& Header() const { return header_; }
  [[nodiscard]] std::uint32_t ImageType() const { return imageType_; }
  [[nodiscard]] const std::string& LastError() const { return lastError_; }
  // Bytes in the block: header, colour table and pixel rows.
  [[nodiscard]] std::size_t BlockSize() const;

  // y counts stored rows: 0 is the bottom row of the picture.
  [[nodiscard]] RgbQuad ReadPixel(std::int32_t x, std::int32_t y) const;
  void WritePixel(std::int32_t x, std::int32_t y, Colour colour);
  // The colour-table entry nearest the colour (sum of squared channel differences,
  // the first of equally near entries); 0 without a table.
  std::uint8_t NearestPaletteIndex(Colour colour);

  bool Encode(CxFile* stream, std::uint32_t format);
  bool SaveToFile(const std::string& path, std::uint32_t format);

  // Makes this image a non-owning view of the source's block.
  void MakeView(const CxImage& source);
  // Frees the block; false, and nothing freed, for a view.
  bool Release();

 protected:
  std::string& MutableLastError() { return lastError_; }
  [[nodiscard]] const std::uint8_t* Block() const { return block_; }
  void CopyHeaderToBlock();

 private:
  [[nodiscard]] std::uint8_t PaletteIndexAt(std::int32_t x, std::int32_t y) const;

  std::uint8_t* block_ = nullptr;
  DibHeader header_;
  std::uint32_t stride_ = 0;
  std::uint8_t* pixels_ = nullptr;
  const CxImage* viewSource_ = nullptr;
  std::uint32_t imageType_ = 0;
  std::string lastError_;
  std::int32_t backgroundIndex_ = -1;
  RgbQuad backgroundColour_{};
  Colour cachedColour_ = 0;
  std::uint8_t cachedIndex_ = 0;
  bool cacheValid_ = false;
};

// The BMP writer used by CxImage::Encode.
class CxImageBMP final : public CxImage {
 public:
  CxImageBMP() = default;
  ~CxImageBMP() override = default;
  using CxImage::Encode;
  bool Encode(CxFile* stream);
};

}  // namespace zelbo
