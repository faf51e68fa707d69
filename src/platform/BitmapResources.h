#pragma once
// Bitmap resources built into the program, by number, so that templates load with
// no files beside the program and no windowing system.

#include <cstdint>
#include <span>

#include "platform/PlatformBitmap.h"

namespace zelbo {

// The bytes of the BMP file carried as resource `number`; empty if there is none.
[[nodiscard]] std::span<const std::uint8_t> FindBitmapResource(int number);

// Every resource number carried, in ascending order.
[[nodiscard]] std::span<const int> BitmapResourceNumbers();

// Decodes an uncompressed BMP file of 1, 4, 8, 24 or 32 bits per pixel (rows stored
// bottom-up or top-down). Anything else, or a truncated file, gives the null bitmap.
[[nodiscard]] PlatformBitmap DecodeBmp(std::span<const std::uint8_t> file);

}  // namespace zelbo
