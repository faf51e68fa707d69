#include "screen/Match.h"

namespace zelbo {
namespace {

// Tries placements in raster order; `agreeRow(ox, oy + k, k)` compares template row k
// with the picture row it covers. Picture rows are counted from the top.
template <typename AgreeRow>
bool ScanPlacements(int W, int H, int w, int h, Point& out, AgreeRow agreeRow) {
  for (int oy = 0; oy <= H - h; ++oy) {
    for (int ox = 0; ox <= W - w; ++ox) {
      int k = 0;
      while (k < h && agreeRow(ox, oy + k, k)) ++k;
      if (k == h) {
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
  const int H = image.Height(), w = templ.Width(), h = templ.Height();
  if (w > image.Width() || h > H) return false;

  // Rows are stored bottom-up: picture row r from the top is stored row height - 1 - r.
  if (image.IsPaletted() || templ.IsPaletted()) {
    return ScanPlacements(image.Width(), H, w, h, out, [&](int ox, int row, int k) {
      for (int j = 0; j < w; ++j) {
        const RgbQuad p = image.ReadPixel(ox + j, H - 1 - row);
        const RgbQuad t = templ.ReadPixel(j, h - 1 - k);
        if (p.blue != t.blue || p.green != t.green || p.red != t.red) return false;
      }
      return true;
    });
  }
  return MatchTemplatePlain(PixelView::Of(image), PixelView::Of(templ), tolerance, out);
}

bool MatchTemplatePlain(const PixelView& image, const PixelView& templ, int tolerance, Point& out) {
  if (!image.IsValid() || !templ.IsValid()) return false;
  const int w = templ.width, h = templ.height;
  if (w > image.width || h > image.height) return false;
  return ScanPlacements(image.width, image.height, w, h, out, [&](int ox, int row, int k) {
    const std::uint8_t* p = image.At(ox, row);
    const std::uint8_t* t = templ.Row(k);
    for (int j = 0; j < w; ++j, p += 3, t += 3)
      if (!Near(p[0], p[1], p[2], t[0], t[1], t[2], tolerance)) return false;
    return true;
  });
}

}  // namespace zelbo
