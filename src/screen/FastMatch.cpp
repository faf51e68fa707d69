#include "screen/FastMatch.h"

#include <algorithm>
#include <climits>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "screen/Match.h"

namespace zelbo {
namespace {

// One template pixel: where it sits and the byte range each of its channels accepts.
struct TemplatePixel {
  int j = 0, k = 0;                  // column and row from the top of the template
  std::array<std::uint8_t, 3> lo{};  // blue, green, red
  std::array<std::uint8_t, 3> hi{};
  int rarity = 0;                    // estimated share of the image it agrees with
  std::uint32_t rejections = 0;      // placements it turned down lately
};

// How many anchor pixels are tested sixteen placements at a time before the rest of
// the template is checked one placement at a time.
constexpr std::size_t MaxAnchors = 4;

// Searches with at most this many placements use the plain scan.
constexpr std::int64_t SmallSearch = 256;

// A coarse colour histogram of a sample of the image: 8 levels a channel.
class Histogram {
 public:
  Histogram(const CxImage& image) {
    const int W = image.Width(), H = image.Height();
    // Every second pixel of every second row, and no more than about 16,000 samples:
    // enough to tell common colours from rare ones.
    int step = 2;
    while (std::int64_t(W / step + 1) * (H / step + 1) > 16000) ++step;
    for (int y = 0; y < H; y += step) {
      const std::uint8_t* row = image.PixelRows() + std::size_t(y) * image.RowStride();
      for (int x = 0; x < W; x += step) {
        const std::uint8_t* p = row + std::size_t(x) * 3;
        ++bins_[Bin(p[0] >> 5, p[1] >> 5, p[2] >> 5)];
      }
    }
  }

  // Samples whose bin overlaps the pixel's accepted ranges: an upper estimate of how
  // often the pixel agrees.
  [[nodiscard]] int Overlap(const TemplatePixel& p) const {
    int sum = 0;
    for (int b = p.lo[0] >> 5; b <= p.hi[0] >> 5; ++b)
      for (int g = p.lo[1] >> 5; g <= p.hi[1] >> 5; ++g)
        for (int r = p.lo[2] >> 5; r <= p.hi[2] >> 5; ++r) sum += bins_[Bin(b, g, r)];
    return sum;
  }

 private:
  static std::size_t Bin(int b, int g, int r) { return std::size_t((b << 6) | (g << 3) | r); }
  std::array<int, 512> bins_{};
};

// How many template pixels have their rarity estimated; the others follow in raster
// order, and the order adapts while scanning anyway.
constexpr std::size_t RatedPixels = 24;

std::vector<TemplatePixel> PrepareTemplate(const CxImage& templ, int tolerance, const Histogram& histogram) {
  const int w = templ.Width(), h = templ.Height();
  std::vector<TemplatePixel> pixels;
  pixels.reserve(std::size_t(w) * std::size_t(h));
  for (int k = 0; k < h; ++k) {
    const std::uint8_t* row = templ.PixelRows() + std::size_t(h - 1 - k) * templ.RowStride();
    for (int j = 0; j < w; ++j) {
      TemplatePixel p;
      p.j = j;
      p.k = k;
      for (int c = 0; c < 3; ++c) {
        const int v = row[j * 3 + c];
        p.lo[std::size_t(c)] = std::uint8_t(std::max(0, v - tolerance));
        p.hi[std::size_t(c)] = std::uint8_t(std::min(255, v + tolerance));
      }
      p.rarity = INT_MAX;
      pixels.push_back(p);
    }
  }
  // Rate an even spread of pixels; rarest first, the unrated after them.
  const std::size_t step = std::max<std::size_t>(1, pixels.size() / RatedPixels);
  for (std::size_t i = 0; i < pixels.size(); i += step) pixels[i].rarity = histogram.Overlap(pixels[i]);
  std::stable_sort(pixels.begin(), pixels.end(),
                   [](const TemplatePixel& a, const TemplatePixel& b) { return a.rarity < b.rarity; });
  return pixels;
}

bool Agrees(const std::uint8_t* p, const TemplatePixel& t) {
  return p[0] >= t.lo[0] && p[0] <= t.hi[0] && p[1] >= t.lo[1] && p[1] <= t.hi[1] && p[2] >= t.lo[2] &&
         p[2] <= t.hi[2];
}

class Scanner {
 public:
  Scanner(const CxImage& image, std::vector<TemplatePixel>& pixels)
      : rows_(image.PixelRows()), stride_(image.RowStride()), height_(image.Height()), pixels_(pixels) {}

  // Start of the pixel (x, y), y counted from the top of the picture.
  [[nodiscard]] const std::uint8_t* At(int x, int y) const {
    return rows_ + std::size_t(height_ - 1 - y) * stride_ + std::size_t(x) * 3;
  }

  // Whether every template pixel from `first` on agrees at placement (ox, oy). The
  // pixel that disagrees is credited, so that the order can learn which pixels tell
  // placements apart in this image.
  [[nodiscard]] bool Verify(int ox, int oy, std::size_t first) {
    for (std::size_t i = first; i < pixels_.size(); ++i) {
      TemplatePixel& t = pixels_[i];
      if (!Agrees(At(ox + t.j, oy + t.k), t)) {
        ++t.rejections;
        ++rejected_;
        return false;
      }
    }
    return true;
  }

  // After enough placements got past the anchors and failed later, puts the pixels
  // that turn down the most placements first; true when it did, so that the caller
  // takes new anchors.
  bool Reorder() {
    if (rejected_ < 2048) return false;
    rejected_ = 0;
    std::stable_sort(pixels_.begin(), pixels_.end(),
                     [](const TemplatePixel& a, const TemplatePixel& b) { return a.rejections > b.rejections; });
    for (TemplatePixel& t : pixels_) t.rejections /= 2;  // older evidence counts less
    return true;
  }

  void Credit(std::size_t anchor, std::uint32_t placements) { pixels_[anchor].rejections += placements; }

#if defined(__SSE2__)
  // An anchor pixel's accepted ranges laid out as sixteen pixels' bytes.
  struct Anchor {
    int j = 0, k = 0;
    __m128i lo[3], hi[3];
  };

  static Anchor MakeAnchor(const TemplatePixel& t) {
    Anchor a;
    a.j = t.j;
    a.k = t.k;
    alignas(16) std::uint8_t lo[48], hi[48];
    for (int i = 0; i < 48; ++i) {
      lo[i] = t.lo[std::size_t(i % 3)];
      hi[i] = t.hi[std::size_t(i % 3)];
    }
    for (int part = 0; part < 3; ++part) {
      a.lo[part] = _mm_load_si128(reinterpret_cast<const __m128i*>(lo + 16 * part));
      a.hi[part] = _mm_load_si128(reinterpret_cast<const __m128i*>(hi + 16 * part));
    }
    return a;
  }

  // Bits 0, 3, 6, ... 45 set for each of the sixteen placements ox ... ox + 15 at which
  // the anchor pixel agrees.
  [[nodiscard]] std::uint64_t Agreeing16(int ox, int oy, const Anchor& a) const {
    const std::uint8_t* p = At(ox + a.j, oy + a.k);
    std::uint64_t bits = 0;
    for (int part = 0; part < 3; ++part) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
      const __m128i inside = _mm_cmpeq_epi8(_mm_min_epu8(_mm_max_epu8(x, a.lo[part]), a.hi[part]), x);
      bits |= std::uint64_t(std::uint32_t(_mm_movemask_epi8(inside))) << (16 * part);
    }
    // A pixel agrees when all three of its bytes do.
    return bits & (bits >> 1) & (bits >> 2) & 0x249249249249ull;
  }
#endif

 private:
  const std::uint8_t* rows_;
  std::size_t stride_;
  int height_;
  std::vector<TemplatePixel>& pixels_;
  std::uint32_t rejected_ = 0;
};

}  // namespace

bool MatchTemplateFast(const CxImage& image, const CxImage& templ, int tolerance, Point& out) {
  if (!image.IsValid() || !templ.IsValid()) return false;
  const int W = image.Width(), H = image.Height(), w = templ.Width(), h = templ.Height();
  if (w > W || h > H) return false;
  if (image.IsPaletted() || templ.IsPaletted()) return MatchTemplatePlain(image, templ, tolerance, out);
  if (tolerance < 0) return false;  // no difference is at most a negative number
  tolerance = std::min(tolerance, 255);
  // For a handful of placements, preparing costs more than it saves.
  if (std::int64_t(W - w + 1) * (H - h + 1) <= SmallSearch) return MatchTemplatePlain(image, templ, tolerance, out);

  const Histogram histogram(image);
  std::vector<TemplatePixel> pixels = PrepareTemplate(templ, tolerance, histogram);
  Scanner scan(image, pixels);
  const std::size_t anchors = std::min(MaxAnchors, pixels.size());
  const int lastX = W - w;
#if defined(__SSE2__)
  std::array<Scanner::Anchor, MaxAnchors> anchor{};
  auto takeAnchors = [&] {
    for (std::size_t a = 0; a < anchors; ++a) anchor[a] = Scanner::MakeAnchor(pixels[a]);
  };
  takeAnchors();
#endif

  for (int oy = 0; oy <= H - h; ++oy) {
    int ox = 0;
#if defined(__SSE2__)
    if (scan.Reorder()) takeAnchors();
    // Sixteen placements at a time while the anchors' bytes stay inside the row.
    for (; ox + 16 <= lastX + 1; ox += 16) {
      std::uint64_t candidates = scan.Agreeing16(ox, oy, anchor[0]);
      scan.Credit(0, 16 - std::uint32_t(__builtin_popcountll(candidates)));
      for (std::size_t a = 1; a < anchors && candidates; ++a) {
        const std::uint64_t left = candidates & scan.Agreeing16(ox, oy, anchor[a]);
        scan.Credit(a, std::uint32_t(__builtin_popcountll(candidates) - __builtin_popcountll(left)));
        candidates = left;
      }
      while (candidates) {
        const int x = ox + __builtin_ctzll(candidates) / 3;
        if (scan.Verify(x, oy, anchors)) {
          out = {x + w / 2, oy + h / 2};
          return true;
        }
        candidates &= candidates - 1;
      }
    }
#endif
    for (; ox <= lastX; ++ox) {
      if (scan.Verify(ox, oy, 0)) {
        out = {ox + w / 2, oy + h / 2};
        return true;
      }
    }
  }
  return false;
}

}  // namespace zelbo
