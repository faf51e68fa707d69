// The parts of the X11 backend that need no display: pixel conversion and the
// browser class names.

#include <gtest/gtest.h>

#include <vector>

#include "platform/x11/PixelLayout.h"
#include "platform/x11/X11Desktop.h"

namespace zelbo {
namespace {

using x11::PixelLayout;

// Every case encodes the same two colours, so one set of expected pixels serves all layouts. In
// the layout, the flag after the bits per pixel is true for big-endian, and the masks follow as
// red, green, blue.
struct LayoutCase {
  const char* name;
  PixelLayout layout;
  // Red (10, 20, 30) followed by (200, 100, 50), in the server's bytes.
  std::vector<std::uint8_t> bytes;
};

TEST(X11PixelLayout, ConvertsEachServerLayoutToBottomUpBgr) {
  const LayoutCase cases[] = {
      {"BGRX, little-endian", {32, false, 0xFF0000, 0xFF00, 0xFF}, {30, 20, 10, 0, 50, 100, 200, 0}},
      {"XRGB, big-endian", {32, true, 0xFF0000, 0xFF00, 0xFF}, {0, 10, 20, 30, 0, 200, 100, 50}},
      {"RGBX masks, little-endian", {32, false, 0xFF, 0xFF00, 0xFF0000}, {10, 20, 30, 0, 200, 100, 50, 0}},
      {"high byte red", {32, false, 0xFF000000, 0xFF0000, 0xFF00}, {0, 30, 20, 10, 0, 50, 100, 200}},
      {"packed 24-bit, little-endian", {24, false, 0xFF0000, 0xFF00, 0xFF}, {30, 20, 10, 50, 100, 200}},
      {"packed 24-bit, big-endian", {24, true, 0xFF0000, 0xFF00, 0xFF}, {10, 20, 30, 200, 100, 50}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(x11::CanConvert(c.layout));
    // Two source rows: the pair, then the pair swapped, with padding after each row.
    const std::size_t rowBytes = c.bytes.size(), stride = rowBytes + 5;
    // The stride is 13 for the 8-byte rows and 11 for the 6-byte ones, never a whole number of
    // pixels. A converter that took the rows as tightly packed would read 0xEE filler into the
    // second row.
    std::vector<std::uint8_t> source(stride * 2, 0xEE);
    std::copy(c.bytes.begin(), c.bytes.end(), source.begin());
    // Half a row is one pixel, 4 bytes or 3, so the second row holds the pair swapped and a mix-up
    // of rows shows.
    const std::size_t half = rowBytes / 2;
    std::copy(c.bytes.begin() + long(half), c.bytes.end(), source.begin() + long(stride));
    std::copy(c.bytes.begin(), c.bytes.begin() + long(half), source.begin() + long(stride + half));

    PlatformBitmap out = PlatformBitmap::Create(5, 4, 24);
    out.Fill(Rgb(1, 2, 3));
    x11::ConvertPixels(c.layout, source.data(), stride, 2, 2, out, 2, 1);
    EXPECT_EQ(out.GetPixel(2, 1), Rgb(10, 20, 30));
    EXPECT_EQ(out.GetPixel(3, 1), Rgb(200, 100, 50));
    EXPECT_EQ(out.GetPixel(2, 2), Rgb(200, 100, 50));
    EXPECT_EQ(out.GetPixel(3, 2), Rgb(10, 20, 30));
    // The block fills columns 2 to 3 and rows 1 to 2, so these points lie just left, right, above
    // and below it.
    for (const Point untouched : {Point{1, 1}, Point{4, 1}, Point{2, 0}, Point{3, 3}})
      EXPECT_EQ(out.GetPixel(untouched.x, untouched.y), Rgb(1, 2, 3));
  }
}

// Rows of every width up to a few vector blocks, converted into the middle of a wider
// bitmap: every pixel lands right and nothing beside the rows is touched.
TEST(X11PixelLayout, ConvertsRowsOfAnyWidthWithoutTouchingTheirNeighbours) {
  const PixelLayout bgrx{32, false, 0xFF0000, 0xFF00, 0xFF};
  for (int width = 1; width <= 40; ++width) {
    const int height = 3;
    std::vector<std::uint8_t> source(std::size_t(width) * 4 * height);
    // The step of 7 is odd, so byte values repeat only after 256 bytes, or 64 pixels. Within a row
    // of up to 40 pixels no two are equal, and a shifted pixel cannot pass unnoticed.
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = std::uint8_t(i * 7 + 3);
    PlatformBitmap out = PlatformBitmap::Create(width + 4, height + 2, 24);
    out.Fill(Rgb(1, 2, 3));
    x11::ConvertPixels(bgrx, source.data(), std::size_t(width) * 4, width, height, out, 2, 1);
    for (int y = 0; y < height + 2; ++y)
      for (int x = 0; x < width + 4; ++x) {
        const bool inside = x >= 2 && x < width + 2 && y >= 1 && y <= height;
        Colour expected = Rgb(1, 2, 3);
        if (inside) {
          // Undoes the offset (2, 1): at width 3, the output pixel (4, 2) comes from source pixel
          // 1 * 3 + 2 = 5, at byte 20.
          const std::uint8_t* p = source.data() + std::size_t((y - 1) * width + (x - 2)) * 4;
          // In little-endian order the mask 0xFF0000 is the third byte, so red is p[2]. The fourth
          // byte is in no mask and must not affect the result.
          expected = Rgb(p[2], p[1], p[0]);
        }
        ASSERT_EQ(out.GetPixel(x, y), expected) << "width " << width << " at " << x << "," << y;
      }
  }
}

TEST(X11PixelLayout, RefusesLayoutsItCannotConvert) {
  // The broken green mask has eight bits set, but in two runs, so counting bits is not enough to
  // accept a channel.
  const PixelLayout refused[] = {
      {16, false, 0xF800, 0x7E0, 0x1F},        // 5-6-5
      {32, false, 0x3FF00000, 0xFFC00, 0x3FF},  // 10 bits a channel
      {32, false, 0xFF0000, 0xF0F0, 0xFF},      // broken green
      {8, false, 0xE0, 0x1C, 0x3},
  };
  for (const PixelLayout& layout : refused) EXPECT_FALSE(x11::CanConvert(layout));
}

TEST(X11BrowserClass, KnowsTheCommonBrowsersInAnyCase) {
  for (const char* name : {"Chromium", "chromium", "chromium-browser", "Google-chrome", "google-chrome-beta",
                           "firefox", "firefox-esr", "Navigator", "Microsoft-edge", "microsoft-edge-dev",
                           "Brave-browser", "Vivaldi-stable", "Opera"})
    EXPECT_TRUE(IsBrowserClassName(name)) << name;
  // A known name matches whole or followed by a hyphen and suffix. "firefoxish" and "operator"
  // only begin like one, and "-esr" has a suffix with no name before it.
  for (const char* name : {"", "XTerm", "Thunderbird", "firefoxish", "chromiumos", "Code", "operator", "-esr"})
    EXPECT_FALSE(IsBrowserClassName(name)) << name;
}

}  // namespace
}  // namespace zelbo
