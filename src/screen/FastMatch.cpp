#include "screen/FastMatch.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <optional>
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
};

// Searches with at most this many placements use the plain scan.
constexpr std::int64_t SmallSearch = 256;

// How many template pixels have their rarity estimated; the others follow in raster
// order, and the order adapts while scanning anyway.
constexpr std::size_t RatedPixels = 24;

std::vector<TemplatePixel> PrepareTemplate(const PixelView& templ, int tolerance, const ColourSample& sample) {
  const int w = templ.width, h = templ.height;
  std::vector<TemplatePixel> pixels;
  pixels.reserve(std::size_t(w) * std::size_t(h));
  for (int k = 0; k < h; ++k) {
    const std::uint8_t* row = templ.Row(k);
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
  for (std::size_t i = 0; i < pixels.size(); i += step) pixels[i].rarity = sample.Overlap(pixels[i].lo, pixels[i].hi);
  std::stable_sort(pixels.begin(), pixels.end(),
                   [](const TemplatePixel& a, const TemplatePixel& b) { return a.rarity < b.rarity; });
  return pixels;
}

bool Agrees(const std::uint8_t* p, const TemplatePixel& t) {
  return p[0] >= t.lo[0] && p[0] <= t.hi[0] && p[1] >= t.lo[1] && p[1] <= t.hi[1] && p[2] >= t.lo[2] &&
         p[2] <= t.hi[2];
}

// Tests template pixels at placements, in an order that learns: the pixel that turned
// the last placements down is tried first next time. Neighbouring placements tend to
// be turned down by the same pixel (the row of the picture that spoils a whole line of
// placements, a colour absent from a stretch of the page), so most placements cost
// one test, whatever the picture. The answer never depends on the order.
class Scanner {
 public:
  Scanner(const PixelView& image, std::vector<TemplatePixel> pixels) : image_(image), pixels_(std::move(pixels)) {
    order_.resize(pixels_.size());
    for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = std::uint32_t(i);
#if defined(__SSE2__)
    // Laid out when first needed: most searches only ever use a few.
    tests_.resize(pixels_.size());
    made_.assign(pixels_.size(), 0);
#endif
  }

  // Whether every template pixel agrees at placement (ox, oy).
  [[nodiscard]] bool Verify(int ox, int oy) {
    for (std::size_t i = 0; i < order_.size(); ++i) {
      const TemplatePixel& t = pixels_[order_[i]];
      if (!Agrees(image_.At(ox + t.j, oy + t.k), t)) {
        Promote(i);
        return false;
      }
    }
    return true;
  }

#if defined(__SSE2__)
  // The first placement from `ox` on in row `oy` at which every template pixel agrees,
  // taking sixteen at a time while they fit before `end` (exclusive); where the search
  // stopped when none does.
  [[nodiscard]] int Scan16(int& ox, int oy, int end) {
    while (ox + 16 <= end) {
      // While the first pixel turns down all sixteen, nothing else is looked at.
      const Test& lead = Made(order_[0]);
      const std::uint8_t* p = image_.At(lead.j, oy + lead.k);
      std::uint64_t candidates = 0;
      for (; ox + 16 <= end; ox += 16)
        if ((candidates = Agreeing16(p + std::size_t(ox) * 3, lead))) break;
      if (!candidates) break;
      for (std::size_t i = 1; i < order_.size() && candidates; ++i) {
        const Test& t = Made(order_[i]);
        candidates &= Agreeing16(image_.At(ox + t.j, oy + t.k), t);
        if (!candidates) Promote(i);
      }
      if (candidates) return ox + __builtin_ctzll(candidates) / 3;
      ox += 16;
    }
    return -1;
  }
#endif

 private:
  void Promote(std::size_t position) {
    if (position != 0)
      std::rotate(order_.begin(), order_.begin() + std::ptrdiff_t(position),
                  order_.begin() + std::ptrdiff_t(position) + 1);
  }

#if defined(__SSE2__)
  // A template pixel's accepted ranges laid out as sixteen pixels' bytes.
  struct Test {
    int j = 0, k = 0;
    __m128i lo[3], hi[3];
  };

  static Test MakeTest(const TemplatePixel& t) {
    Test a;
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

  const Test& Made(std::uint32_t index) {
    if (!made_[index]) {
      tests_[index] = MakeTest(pixels_[index]);
      made_[index] = 1;
    }
    return tests_[index];
  }

  // Bits 0, 3, 6, ... 45 set for each of the sixteen pixels from `p` on that agree
  // with the template pixel.
  [[nodiscard]] static std::uint64_t Agreeing16(const std::uint8_t* p, const Test& a) {
    std::uint64_t bits = 0;
    for (int part = 0; part < 3; ++part) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
      const __m128i inside = _mm_cmpeq_epi8(_mm_min_epu8(_mm_max_epu8(x, a.lo[part]), a.hi[part]), x);
      bits |= std::uint64_t(std::uint32_t(_mm_movemask_epi8(inside))) << (16 * part);
    }
    // A pixel agrees when all three of its bytes do.
    return bits & (bits >> 1) & (bits >> 2) & 0x249249249249ull;
  }

  std::vector<Test> tests_;
  std::vector<std::uint8_t> made_;
#endif

  PixelView image_;
  std::vector<TemplatePixel> pixels_;
  std::vector<std::uint32_t> order_;
};

}  // namespace

void ColourSample::Take(const PixelView& image) {
  bins_.fill(0);
  taken_ = true;
  const int W = image.width, H = image.height;
  // Every second pixel of every second row, and no more than about 16,000 samples:
  // enough to tell common colours from rare ones.
  int step = 2;
  while (std::int64_t(W / step + 1) * (H / step + 1) > 16000) ++step;
  for (int y = 0; y < H; y += step) {
    const std::uint8_t* row = image.Row(y);
    for (int x = 0; x < W; x += step) {
      const std::uint8_t* p = row + std::size_t(x) * 3;
      ++bins_[Bin(p[0] >> 5, p[1] >> 5, p[2] >> 5)];
    }
  }
}

int ColourSample::Overlap(const std::array<std::uint8_t, 3>& lo, const std::array<std::uint8_t, 3>& hi) const {
  int sum = 0;
  for (int b = lo[0] >> 5; b <= hi[0] >> 5; ++b)
    for (int g = lo[1] >> 5; g <= hi[1] >> 5; ++g)
      for (int r = lo[2] >> 5; r <= hi[2] >> 5; ++r) sum += bins_[Bin(b, g, r)];
  return sum;
}

bool MatchTemplateFast(const CxImage& image, const CxImage& templ, int tolerance, Point& out) {
  if (!image.IsValid() || !templ.IsValid()) return false;
  if (templ.Width() > image.Width() || templ.Height() > image.Height()) return false;
  if (image.IsPaletted() || templ.IsPaletted()) return MatchTemplatePlain(image, templ, tolerance, out);
  return MatchTemplateFast(PixelView::Of(image), PixelView::Of(templ), tolerance, out);
}

namespace {

// A template whose search goes row by row, so that several can share a picture's rows
// while they are in the cache.
struct RowSearch {
  RowSearch(const PixelView& image, const PixelView& templ, int tolerance, const ColourSample& sample)
      : scan(image, PrepareTemplate(templ, tolerance, sample)),
        w(templ.width),
        h(templ.height),
        lastX(image.width - templ.width),
        lastY(image.height - templ.height) {}

  // Whether a placement in row `oy` agrees; `out` is the first one's centre.
  bool Row(int oy, Point& out) {
    int ox = 0;
#if defined(__SSE2__)
    // Sixteen placements at a time while the pixels' bytes stay inside the row.
    if (const int x = scan.Scan16(ox, oy, lastX + 1); x >= 0) {
      out = {x + w / 2, oy + h / 2};
      return true;
    }
#endif
    for (; ox <= lastX; ++ox) {
      if (scan.Verify(ox, oy)) {
        out = {ox + w / 2, oy + h / 2};
        return true;
      }
    }
    return false;
  }

  Scanner scan;
  int w, h, lastX, lastY;
};

// Whether the template is searched row by row; otherwise it is cheap (a handful of
// placements) or answered at once.
bool SearchedByRows(const PixelView& image, const PixelView& templ, int tolerance) {
  return image.IsValid() && templ.IsValid() && templ.width <= image.width && templ.height <= image.height &&
         tolerance >= 0 &&
         std::int64_t(image.width - templ.width + 1) * (image.height - templ.height + 1) > SmallSearch;
}

}  // namespace

bool MatchTemplateFast(const PixelView& image, const PixelView& templ, int tolerance, Point& out,
                       ColourSample* sample) {
  if (!image.IsValid() || !templ.IsValid()) return false;
  const int W = image.width, H = image.height, w = templ.width, h = templ.height;
  if (w > W || h > H) return false;
  if (tolerance < 0) return false;  // no difference is at most a negative number
  tolerance = std::min(tolerance, 255);
  // For a handful of placements, preparing costs more than it saves.
  if (std::int64_t(W - w + 1) * (H - h + 1) <= SmallSearch) return MatchTemplatePlain(image, templ, tolerance, out);

  ColourSample own;
  if (!sample) sample = &own;
  if (!sample->Taken()) sample->Take(image);
  RowSearch search(image, templ, tolerance, *sample);
  for (int oy = 0; oy <= search.lastY; ++oy)
    if (search.Row(oy, out)) return true;
  return false;
}

int MatchFirstTemplate(const PixelView& image, std::span<const PixelView> templates, int tolerance, Point& out,
                       ColourSample* sample) {
  // The templates searched row by row go together, a row of the picture at a time;
  // the others are answered first, in order, since they are cheap.
  int best = -1;
  Point bestAt{};
  std::vector<std::optional<RowSearch>> searches(templates.size());
  ColourSample own;
  if (!sample) sample = &own;
  for (std::size_t i = 0; i < templates.size(); ++i) {
    if (!SearchedByRows(image, templates[i], tolerance)) {
      Point at;
      if (MatchTemplateFast(image, templates[i], tolerance, at, sample)) {
        best = int(i);
        bestAt = at;
        break;
      }
      continue;
    }
    if (!sample->Taken()) sample->Take(image);
    searches[i].emplace(image, templates[i], std::min(tolerance, 255), *sample);
  }
  // A template can only win while no earlier one has a match.
  const std::size_t limit = best >= 0 ? std::size_t(best) : templates.size();
  int lastRow = -1;
  for (std::size_t i = 0; i < limit; ++i)
    if (searches[i]) lastRow = std::max(lastRow, searches[i]->lastY);
  std::size_t open = limit;  // searches before this index may still win
  for (int oy = 0; oy <= lastRow && open > 0; ++oy) {
    for (std::size_t i = 0; i < open; ++i) {
      if (!searches[i] || oy > searches[i]->lastY) continue;
      Point at;
      if (searches[i]->Row(oy, at)) {
        // The first match of this template; later ones cannot win any more.
        best = int(i);
        bestAt = at;
        searches[i].reset();
        open = i;
        break;
      }
    }
  }
  if (best >= 0) out = bestAt;
  return best;
}

}  // namespace zelbo
