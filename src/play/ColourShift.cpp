#include "play/ColourShift.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "play/GameGeometry.h"
#include "screen/FastMatch.h"
#include "screen/PixelView.h"

namespace zelbo {
namespace {

// A colour profile moves a saturated colour by up to about 50 per channel (sRGB
// orange on a Display P3 monitor); unrelated pictures rarely come this close to every
// pixel of a stripe.
constexpr int WideTolerance = 80;
// Within the stripe, the picture's differences from the template vary smoothly with
// the template's colour, as a profile's do: after the mean shift of each channel is
// taken away, what is left stays small.
constexpr double LeftAfterShift = 24.0;
// Pictures that come near a stripe but are not one are passed over, a few at most.
constexpr int MostCandidates = 8;

// How much the stripe at `at` (its centre) differs from the template beyond one shift
// per channel: the root mean square of what is left.
double Unexplained(const PixelView& picture, const PixelView& stripe, Point centre) {
  const int left = centre.x - stripe.width / 2, top = centre.y - stripe.height / 2;
  double mean[3] = {0, 0, 0};
  const double n = double(stripe.width) * stripe.height;
  for (int y = 0; y < stripe.height; ++y)
    for (int x = 0; x < stripe.width; ++x)
      for (int c = 0; c < 3; ++c) mean[c] += double(picture.At(left + x, top + y)[c]) - stripe.At(x, y)[c];
  for (double& m : mean) m /= n;
  double sum = 0;
  for (int y = 0; y < stripe.height; ++y)
    for (int x = 0; x < stripe.width; ++x)
      for (int c = 0; c < 3; ++c) {
        const double d = double(picture.At(left + x, top + y)[c]) - stripe.At(x, y)[c] - mean[c];
        sum += d * d;
      }
  return std::sqrt(sum / (3 * n));
}

// Whether every pixel of the stripe centred at `centre` is within the tolerance of the
// template's.
bool WithinTolerance(const PixelView& picture, const PixelView& stripe, Point centre, int tolerance) {
  const int left = centre.x - stripe.width / 2, top = centre.y - stripe.height / 2;
  for (int y = 0; y < stripe.height; ++y)
    for (int x = 0; x < stripe.width; ++x)
      for (int c = 0; c < 3; ++c)
        if (std::abs(int(picture.At(left + x, top + y)[c]) - int(stripe.At(x, y)[c])) > tolerance) return false;
  return true;
}

}  // namespace

ColourShiftProbe::ColourShiftProbe(const std::function<PlatformBitmap(int)>& load) {
  for (const int number : game::AnchorStripes) {
    PlatformBitmap stripe = load(number);
    if (PixelView::Of(stripe).IsValid()) stripes_.push_back(std::move(stripe));
  }
}

bool ColourShiftProbe::Shifted(const PlatformBitmap& picture) const {
  const PixelView image = PixelView::Of(picture);
  if (!image.IsValid()) return false;
  std::vector<PixelView> stripes;
  for (const PlatformBitmap& bitmap : stripes_) {
    const PixelView stripe = PixelView::Of(bitmap);
    if (stripe.width <= image.width && stripe.height <= image.height) stripes.push_back(stripe);
  }
  // A stripe in its own colours anywhere: nothing is shifted. (The stripes run from one
  // colour to another down their height, so a stripe seen a few rows off its place
  // differs from the template by nearly one shift, as a profile's colours do.)
  Point at;
  if (MatchFirstTemplate(image, stripes, game::AnchorTolerance, at) >= 0) return false;
  // Each pass reads the picture once for every stripe at the wide tolerance, from a
  // row on; a match found is held against the search's own tolerance where it lies,
  // and the next pass starts a row below a match that is neither.
  int top = 0;
  for (int pass = 0; pass < MostCandidates; ++pass) {
    if (image.height - top < 1) return false;
    const PixelView rest = image.Part(0, top, image.width - 1, image.height - 1);
    std::vector<PixelView> fitting;
    for (const PixelView& stripe : stripes)
      if (stripe.height <= rest.height) fitting.push_back(stripe);
    const int found = MatchFirstTemplate(rest, fitting, WideTolerance, at);
    if (found < 0) return false;
    const PixelView& stripe = fitting[std::size_t(found)];
    at.y += top;  // `at` is the centre, halves rounded toward zero
    if (WithinTolerance(image, stripe, at, game::AnchorTolerance)) return false;  // not shifted at all
    if (Unexplained(image, stripe, at) <= LeftAfterShift) return true;
    top = at.y - stripe.height / 2 + 1;
  }
  return false;
}

}  // namespace zelbo
