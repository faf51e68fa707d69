// The BMP reader on any bytes, and the image buffer on what it reads: a picture that
// decodes must come back pixel for pixel through the buffer, its BMP writer and the
// reader again.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "platform/BitmapResources.h"
#include "screen/Capture.h"
#include "screen/CxFile.h"
#include "screen/CxImage.h"
#include "screen/TextRecog.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

using namespace zelbo;

bool SamePixels(const PlatformBitmap& a, const PlatformBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
  return true;
}

// The buffer's BMP file, written through a memory stream.
PlatformBitmap ThroughEncoder(CxImage& image) {
  char* buffer = nullptr;
  std::size_t length = 0;
  std::FILE* memory = open_memstream(&buffer, &length);
  ZELBO_FUZZ_CHECK(memory != nullptr);
  bool encoded;
  {
    CxIOFile stream(memory);
    encoded = image.Encode(&stream, CxImage::FormatBmp);
  }
  std::fclose(memory);
  ZELBO_FUZZ_CHECK(encoded);
  PlatformBitmap decoded = DecodeBmp({reinterpret_cast<const std::uint8_t*>(buffer), length});
  std::free(buffer);
  return decoded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const PlatformBitmap bitmap = DecodeBmp({data, size});
  if (!bitmap) return 0;
  const int depth = bitmap.BitsPerPixel();
  ZELBO_FUZZ_CHECK(depth == 1 || depth == 4 || depth == 8 || depth == 24 || depth == 32);
  ZELBO_FUZZ_CHECK(bitmap.Pixels().size() == std::size_t(bitmap.RowStride()) * std::size_t(bitmap.Height()));
  ZELBO_FUZZ_CHECK(bitmap.ColourTable().size() == (depth <= 8 ? std::size_t(1) << depth : 0));

  CxImage image;
  ZELBO_FUZZ_CHECK(image.CreateFromPlatformBitmap(bitmap));
  ZELBO_FUZZ_CHECK(SamePixels(image.ToPlatformBitmap(), bitmap));
  const PlatformBitmap again = ThroughEncoder(image);
  ZELBO_FUZZ_CHECK(SamePixels(again, bitmap));

  std::uint32_t before = 0, after = 0;
  ZELBO_FUZZ_CHECK(TextRecog::ImageSignature(bitmap, before) && TextRecog::ImageSignature(again, after));
  ZELBO_FUZZ_CHECK(before == after);

  // Two colours out of any picture with pixels of its own; a colour table keeps the
  // nearest of its entries instead.
  constexpr Colour Ink = Rgb(255, 255, 255), Paper = Rgb(0, 0, 0);
  PlatformBitmap binary;
  BinariseBitmap(bitmap, Ink, Paper, binary, 25);
  ZELBO_FUZZ_CHECK(binary.Width() == bitmap.Width() && binary.Height() == bitmap.Height());
  if (depth > 8)
    for (int y = 0; y < binary.Height(); ++y)
      for (int x = 0; x < binary.Width(); ++x) {
        const Colour c = binary.GetPixel(x, y);
        ZELBO_FUZZ_CHECK(c == Ink || c == Paper);
      }
  return 0;
}
