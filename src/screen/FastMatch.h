#pragma once
// A template matcher that gives exactly the answer of the plain scan (the first
// placement in raster order whose every pixel agrees within the tolerance, reported
// by its centre), quickly: it tests template pixels sixteen placements at a time,
// the rarest in the searched image first, then the one that turned the last
// placements down, and goes on only while some of the sixteen still agree.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/Types.h"
#include "screen/CxImage.h"
#include "screen/PixelView.h"

namespace zelbo {

bool MatchTemplateFast(const CxImage& image, const CxImage& templ, int tolerance, Point& out);
// A coarse histogram of a sample of a picture's colours (8 levels a channel), which
// puts the template pixels that are rare in the picture first. Taken once for a
// picture that several templates are sought in; it only ever changes how fast an
// answer comes, never the answer.
class ColourSample {
 public:
  void Take(const PixelView& image);
  [[nodiscard]] bool Taken() const { return taken_; }
  // Samples whose bin overlaps the ranges of blue, green and red: an upper estimate of
  // how often a pixel agrees with them.
  [[nodiscard]] int Overlap(const std::array<std::uint8_t, 3>& lo, const std::array<std::uint8_t, 3>& hi) const;

 private:
  static std::size_t Bin(int b, int g, int r) { return std::size_t((b << 6) | (g << 3) | r); }
  std::array<int, 512> bins_{};
  bool taken_ = false;
};

// The same over 24-bit views, `out` relative to the image view's top-left pixel. The
// sample is taken of the image where it is not yet; without one, a sample of its own.
bool MatchTemplateFast(const PixelView& image, const PixelView& templ, int tolerance, Point& out,
                       ColourSample* sample = nullptr);

// The index of the first of the templates, in their order, that matches anywhere in
// the image, with `out` its first match as MatchTemplateFast gives it; -1 (and `out`
// left alone) when none does. The same as matching each in turn, but the picture's
// rows are read for all of them while they are in the cache.
int MatchFirstTemplate(const PixelView& image, std::span<const PixelView> templates, int tolerance, Point& out,
                       ColourSample* sample = nullptr);

}  // namespace zelbo
