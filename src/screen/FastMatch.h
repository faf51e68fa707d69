#pragma once
// A template matcher that gives exactly the answer of the plain scan (the first
// placement in raster order whose every pixel agrees within the tolerance, reported
// by its centre), quickly: it first looks for the template pixels that are rarest in
// the searched image, sixteen placements at a time, and checks the rest of the
// template only where those agree.

#include "platform/Types.h"
#include "screen/CxImage.h"

namespace zelbo {

bool MatchTemplateFast(const CxImage& image, const CxImage& templ, int tolerance, Point& out);

}  // namespace zelbo
