#pragma once
// Image files through the Windows Imaging Component: any format it decodes read into
// a 24-bit bitmap, and bitmaps written as PNG.

#include <filesystem>
#include <string>

#include "platform/PlatformBitmap.h"

namespace zelbo {

// The picture in `file` as a 24-bit bitmap (alpha dropped, as the other platforms do);
// the null bitmap and `error` set when it cannot be read.
[[nodiscard]] PlatformBitmap ReadImageFile(const std::filesystem::path& file, std::string& error);

// Writes `bitmap` as a PNG file; false and `error` set when it cannot.
bool WritePngFile(const PlatformBitmap& bitmap, const std::filesystem::path& file, std::string& error);

}  // namespace zelbo
