// Copying part of a shared screen's frame, in each of the formats the stream is asked
// for, into the core's bitmap: every placement of a rectangle in and around a small
// frame against a plain reference.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/wayland/FramePixels.h"

namespace zelbo::wayland {
namespace {

// A colour for every pixel of the frame, all of them different.
Colour At(int x, int y) { return Rgb(std::uint8_t(17 * x + 3), std::uint8_t(29 * y + 5), std::uint8_t(x * y + 7)); }

// The frame laid out in memory as `format` says, rows `stride` bytes apart.
std::vector<std::uint8_t> Frame(FrameFormat format, Size size, std::size_t stride) {
  std::vector<std::uint8_t> bytes(stride * std::size_t(size.height), 0xEE);
  for (int y = 0; y < size.height; ++y)
    for (int x = 0; x < size.width; ++x) {
      std::uint8_t* p = bytes.data() + std::size_t(y) * stride + std::size_t(x) * 4;
      const Colour c = At(x, y);
      const bool bgr = format == FrameFormat::BGRx || format == FrameFormat::BGRA;
      p[0] = bgr ? BlueOf(c) : RedOf(c);
      p[1] = GreenOf(c);
      p[2] = bgr ? RedOf(c) : BlueOf(c);
      p[3] = 0x5A;  // padding or alpha: never part of the colour
    }
  return bytes;
}

TEST(FramePixels, EveryPartOfAFrameCopiesExactlyInEveryFormatOffTheFrameBlack) {
  const Size size{7, 5};
  const std::size_t stride = 7 * 4 + 12;  // rows padded, as a compositor may pad them
  for (FrameFormat format : {FrameFormat::BGRx, FrameFormat::BGRA, FrameFormat::RGBx, FrameFormat::RGBA}) {
    const std::vector<std::uint8_t> bytes = Frame(format, size, stride);
    const FrameView frame{bytes.data(), stride, size, format};
    PlatformBitmap out;
    for (int top = -3; top <= 6; ++top)
      for (int left = -3; left <= 8; ++left)
        for (const Size part : {Size{1, 1}, Size{3, 2}, Size{7, 5}, Size{13, 9}}) {
          SCOPED_TRACE(::testing::Message() << "format " << int(format) << ", " << part.width << " x "
                                            << part.height << " at " << left << ", " << top);
          ASSERT_TRUE(CopyFramePart(frame, left, top, part.width, part.height, out));
          ASSERT_EQ(out.Width(), part.width);
          ASSERT_EQ(out.Height(), part.height);
          ASSERT_EQ(out.BitsPerPixel(), 24);
          for (int y = 0; y < part.height; ++y)
            for (int x = 0; x < part.width; ++x) {
              const int fx = left + x, fy = top + y;
              const bool on = fx >= 0 && fy >= 0 && fx < size.width && fy < size.height;
              ASSERT_EQ(out.GetPixel(x, y), on ? At(fx, fy) : Rgb(0, 0, 0)) << "at " << x << ", " << y;
            }
        }
  }
}

TEST(FramePixels, AnEmptyPartOrNoFrameGivesNothingOrBlack) {
  const std::vector<std::uint8_t> bytes = Frame(FrameFormat::BGRx, {4, 4}, 16);
  PlatformBitmap out;
  EXPECT_FALSE(CopyFramePart({bytes.data(), 16, {4, 4}, FrameFormat::BGRx}, 0, 0, 0, 3, out));
  EXPECT_TRUE(out.IsNull());
  // A storage reused from a bright picture still reads black where no frame is.
  ASSERT_TRUE(CopyFramePart({bytes.data(), 16, {4, 4}, FrameFormat::BGRx}, 0, 0, 4, 4, out));
  ASSERT_TRUE(CopyFramePart({nullptr, 0, {}, FrameFormat::BGRx}, 0, 0, 4, 4, out));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(out.GetPixel(x, y), Rgb(0, 0, 0));
}

}  // namespace
}  // namespace zelbo::wayland
