#pragma once
// A frame of the shared screen as PipeWire hands it over, and the copy of a part of it
// into the 24-bit bitmap the core reads. Free of PipeWire so that it can be tested alone.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/PlatformBitmap.h"
#include "platform/Types.h"

namespace zelbo::wayland {

// The pixel layouts the stream is asked for: four bytes a pixel, named by their order
// in memory.
enum class FrameFormat { BGRx, BGRA, RGBx, RGBA };

// Pixels somewhere in memory: rows `stride` bytes apart from the top.
struct FrameView {
  const std::uint8_t* pixels = nullptr;
  std::size_t stride = 0;
  Size size;
  FrameFormat format = FrameFormat::BGRx;
};

// Copies width x height pixels from (left, top) of the frame into `out`, reshaped to that
// size at 24 bits; pixels off the frame are black. False (and `out` untouched) for an
// empty size.
bool CopyFramePart(const FrameView& frame, int left, int top, int width, int height, PlatformBitmap& out);

}  // namespace zelbo::wayland
