#pragma once
// A template matcher that gives exactly the answer of the plain scan (the first
// placement in raster order whose every pixel agrees within the tolerance, reported
// by its centre), quickly: it tests template pixels sixteen placements at a time,
// the rarest in the searched image first, then the one that turned the last
// placements down, and goes on only while some of the sixteen still agree.

#include "platform/Types.h"
#include "screen/CxImage.h"
#include "screen/PixelView.h"

namespace zelbo {

bool MatchTemplateFast(const CxImage& image, const CxImage& templ, int tolerance, Point& out);
// The same over 24-bit views, `out` relative to the image view's top-left pixel.
bool MatchTemplateFast(const PixelView& image, const PixelView& templ, int tolerance, Point& out);

}  // namespace zelbo
