#pragma once
// Screenshots of the Windows tests: part of Wine's screen as a 24-bit BMP file in the
// build folder's screenshots/ (ZELBO_SCREENSHOT_DIR), to be looked at.

#include "platform/win32/WindowsApi.h"

#include <fstream>
#include <string>

#include "platform/PlatformBitmap.h"

namespace zelbo::win32test {

// A build-tree path as Wine's programs reach it: the host's root is drive Z.
inline std::string HostPath(const std::string& path) {
  return !path.empty() && path.front() == '/' ? "Z:" + path : path;
}

// Writes `picture` as `name` in the screenshots folder; whether it was written.
inline bool SaveBmp(const PlatformBitmap& picture, const std::string& name) {
  CreateDirectoryA(HostPath(ZELBO_SCREENSHOT_DIR).c_str(), nullptr);
  const auto pixels = picture.Pixels();
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = DWORD(file.bfOffBits + pixels.size());
  info.biSize = sizeof info;
  info.biWidth = picture.Width();
  info.biHeight = picture.Height();
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  std::ofstream out(HostPath(ZELBO_SCREENSHOT_DIR "/" + name), std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof file);
  out.write(reinterpret_cast<const char*>(&info), sizeof info);
  out.write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size()));
  return out.good();
}

}  // namespace zelbo::win32test
