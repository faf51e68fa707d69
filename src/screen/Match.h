#pragma once
// Template matching over image buffers.

#include "platform/Types.h"
#include "screen/CxImage.h"
#include "screen/PixelView.h"

namespace zelbo {

// Whether two pixels agree: each of blue, green and red differs by at most the
// tolerance.
constexpr bool Near(std::uint8_t b1, std::uint8_t g1, std::uint8_t r1, std::uint8_t b2, std::uint8_t g2,
                    std::uint8_t r2, int tolerance) {
  auto close = [tolerance](int a, int b) { return (a > b ? a - b : b - a) <= tolerance; };
  return close(b1, b2) && close(g1, g2) && close(r1, r2);
}

constexpr bool Near(Colour pixel, Colour colour, int tolerance) {
  return Near(BlueOf(pixel), GreenOf(pixel), RedOf(pixel), BlueOf(colour), GreenOf(colour), RedOf(colour),
              tolerance);
}

// The plain exhaustive scan: placements in raster order from the top-left, each
// abandoned at its first disagreeing pixel; the first full agreement wins and `out`
// becomes its centre (halves rounded toward zero). Palette images compare exactly.
// Without a match `out` is left alone. This is the reference every faster matcher
// must agree with.
bool MatchTemplatePlain(const CxImage& image, const CxImage& templ, int tolerance, Point& out);
// The same over 24-bit views, `out` relative to the image view's top-left pixel.
bool MatchTemplatePlain(const PixelView& image, const PixelView& templ, int tolerance, Point& out);

}  // namespace zelbo
