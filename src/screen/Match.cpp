#include "screen/Match.h"

namespace zelbo {
namespace {

bool MatchPaletted(const CxImage& image, const CxImage& templ, Point& out) {
  const int W = image.Width(), H = image.Height(), w = templ.Width(), h = templ.Height();
  for (int oy = 0; oy <= H - h; ++oy) {
    for (int ox = 0; ox <= W - w; ++ox) {
      bool agree = true;
      for (int k = 0; k < h && agree; ++k) {
        for (int j = 0; j < w; ++j) {
          const RgbQuad p = image.ReadPixel(ox + j, H - 1 - (oy + k));
          const RgbQuad t = templ.ReadPixel(j, h - 1 - k);
          if (p.blue != t.blue || p.green != t.green || p.red != t.red) {
            agree = false;
            break;
          }
        }
      }
      if (agree) {
        out = {ox + w / 2, oy + h / 2};
        return true;
      }
    }
  }
  return false;
}

}  // namespace

bool MatchTemplatePlain(const CxImage& image, const CxImage& templ, int tolerance, Point& out) {
  if (!image.IsValid() || !templ.IsValid()) return false;
  const int W = image.Width(), H = image.Height(), w = templ.Width(), h = templ.Height();
  if (w > W || h > H) return false;
  if (image.IsPaletted() || templ.IsPaletted()) return MatchPaletted(image, templ, out);

  const std::uint8_t* imageRows = image.PixelRows();
  const std::uint8_t* templRows = templ.PixelRows();
  const std::size_t imageStride = image.RowStride(), templStride = templ.RowStride();
  for (int oy = 0; oy <= H - h; ++oy) {
    for (int ox = 0; ox <= W - w; ++ox) {
      bool agree = true;
      for (int k = 0; k < h && agree; ++k) {
        const std::uint8_t* p = imageRows + std::size_t(H - 1 - (oy + k)) * imageStride + std::size_t(ox) * 3;
        const std::uint8_t* t = templRows + std::size_t(h - 1 - k) * templStride;
        for (int j = 0; j < w; ++j, p += 3, t += 3) {
          if (!Near(p[0], p[1], p[2], t[0], t[1], t[2], tolerance)) {
            agree = false;
            break;
          }
        }
      }
      if (agree) {
        out = {ox + w / 2, oy + h / 2};
        return true;
      }
    }
  }
  return false;
}

}  // namespace zelbo
