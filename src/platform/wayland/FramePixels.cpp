#include "platform/wayland/FramePixels.h"

#include <algorithm>
#include <cstring>

#include "platform/x11/PixelLayout.h"

namespace zelbo::wayland {
namespace {

// The frame formats in the terms of a TrueColor image's masks (read as little-endian
// 32-bit words), whose conversion the X11 backend's captures use too.
x11::PixelLayout LayoutOf(FrameFormat format) {
  switch (format) {
    case FrameFormat::BGRx:
    case FrameFormat::BGRA: return {32, false, 0xFF0000, 0x00FF00, 0x0000FF};
    case FrameFormat::RGBx:
    case FrameFormat::RGBA: return {32, false, 0x0000FF, 0x00FF00, 0xFF0000};
  }
  return {};
}

}  // namespace

bool CopyFramePart(const FrameView& frame, int left, int top, int width, int height, PlatformBitmap& out) {
  if (width <= 0 || height <= 0 || !out.Reshape(width, height, 24)) return false;
  // The part of the request that lies on the frame.
  const int x0 = std::max(left, 0), y0 = std::max(top, 0);
  const int x1 = std::min(left + width, frame.pixels ? frame.size.width : 0);
  const int y1 = std::min(top + height, frame.pixels ? frame.size.height : 0);
  const bool whole = x0 == left && y0 == top && x1 == left + width && y1 == top + height;
  if (!whole) std::memset(out.Pixels().data(), 0, out.Pixels().size());
  if (x0 >= x1 || y0 >= y1) return true;
  const std::uint8_t* first = frame.pixels + std::size_t(y0) * frame.stride + std::size_t(x0) * 4;
  x11::ConvertPixels(LayoutOf(frame.format), first, frame.stride, x1 - x0, y1 - y0, out, x0 - left, y0 - top);
  return true;
}

}  // namespace zelbo::wayland
