#include "play/ReasonProbe.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "play/GameGeometry.h"

namespace zelbo {
namespace {

using Px = std::array<float, 3>;  // red, green, blue

// An anchor's body is the part of the template coloured like its centre (a stripe's
// orange edge is left out: it blends into the button around it).
constexpr int BodyTolerance = 40;
// A pixel belongs to a body's run when it is this much further from the body's colour
// than the body's own farthest pixel; a half-and-half blend with an orange or dark
// neighbour still does.
constexpr int RunSlack = 24;
// Every other row is looked at for the start of a body: the shortest, the patch's 11
// rows at a third, spans more than three.
constexpr int SeedRowStep = 2;
// An end is measured only against a neighbour at least this different.
constexpr float EndContrast = 30.0f;
// Beyond an end, the outside has settled where two neighbours differ by no more.
constexpr float SettledStep = 6.0f;
// How far a pixel at an end may be from a blend of the colours on either side.
constexpr float BlendTolerance = 20.0f;
// A body shorter than this either way gives too rough a length to tell levels apart.
constexpr int SmallestBody = 8;
// Runs shorter than this are too blended to measure across.
constexpr int MeasurableRun = 3;
// How far a measured length may be from a body's scaled length: a nearest-pixel copy
// is within a pixel; a smoothed one within a fraction.
constexpr double SharpSlack = 0.95;
constexpr double BlendedSlack = 0.45;
// The drawn template agrees with the picture: few pixels further apart than this,
// and close on average. (Drawn at half its size the patch is a plain dark square:
// the navy inside a letter of the game's own labels, 20 levels off on average, passed
// for it.)
constexpr int AgreeTolerance = 40;
constexpr double MostlyAgree = 0.9;
constexpr double MostMeanError = 10.0;
constexpr int FewestCompared = 6;

float Distance(const Px& a, const Px& b) {
  return std::max({std::fabs(a[0] - b[0]), std::fabs(a[1] - b[1]), std::fabs(a[2] - b[2])});
}

// Read access to a 24-bit picture, as captures are; other depths are converted first.
class PictureView {
 public:
  explicit PictureView(const PlatformBitmap& picture) {
    source_ = &picture;
    if (picture.BitsPerPixel() != 24) {
      converted_ = PlatformBitmap::Create(picture.Width(), picture.Height(), 24);
      for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) converted_.SetPixel(x, y, picture.GetPixel(x, y));
      source_ = &converted_;
    }
    width = source_->Width();
    height = source_->Height();
  }
  PictureView(const PictureView&) = delete;
  PictureView& operator=(const PictureView&) = delete;

  [[nodiscard]] bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  // Blue, green, red.
  [[nodiscard]] const std::uint8_t* Row(int y) const { return source_->RowFromTop(y); }
  [[nodiscard]] Px At(int x, int y) const {
    const std::uint8_t* p = Row(y) + std::size_t(x) * 3;
    return {float(p[2]), float(p[1]), float(p[0])};
  }

  int width = 0;
  int height = 0;

 private:
  const PlatformBitmap* source_ = nullptr;
  PlatformBitmap converted_;
};

// Which factors to try besides the levels: the unscaled game itself.
std::vector<std::pair<double, int>> Factors() {
  std::vector<std::pair<double, int>> factors{{1.0, 100}};
  for (const ScaleLevel& level : ScaleLevels) factors.emplace_back(level.factor, level.percent);
  return factors;
}

enum class Drawing { Averaged, Interpolated, Nearest };

// Whether any of the anchor drawn for a match, and the pixel around it its ends were
// measured against, lies in one of the rectangles.
bool Hidden(const ScaleMatch& match, const ScaleProbe::Anchor& anchor, const std::vector<Rect>& hidden);

std::size_t SeedCell(int blue, int green, int red) {
  return std::size_t((blue >> 3) << 10 | (green >> 3) << 5 | (red >> 3));
}

}  // namespace

struct ScaleProbe::Anchor {
  int resource = 0;
  int width = 0, height = 0;
  std::vector<Px> pixels;  // rows from the top
  Px body{};
  int bodyLeft = 0, bodyTop = 0, bodyWidth = 0, bodyHeight = 0;
  float runTolerance = 0;

  [[nodiscard]] const Px& At(int x, int y) const {
    return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
  }
  [[nodiscard]] bool InBody(const Px& p) const { return Distance(p, body) <= runTolerance; }
};

namespace {

using Anchor = ScaleProbe::Anchor;

std::optional<Anchor> Prepare(int resource, const PlatformBitmap& bitmap) {
  if (bitmap.IsNull()) return std::nullopt;
  Anchor s;
  s.resource = resource;
  s.width = bitmap.Width();
  s.height = bitmap.Height();
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      const Colour c = bitmap.GetPixel(x, y);
      s.pixels.push_back({float(RedOf(c)), float(GreenOf(c)), float(BlueOf(c))});
    }
  // The body: pixels like the centre, connected to it; its colour is their mean.
  const Px centre = s.At(s.width / 2, s.height / 2);
  std::vector<char> inBody(s.pixels.size(), 0);
  std::vector<Point> stack{{s.width / 2, s.height / 2}}, body;
  int left = s.width, top = s.height, right = -1, bottom = -1;
  Px sum{};
  while (!stack.empty()) {
    const Point p = stack.back();
    stack.pop_back();
    if (p.x < 0 || p.y < 0 || p.x >= s.width || p.y >= s.height) continue;
    char& seen = inBody[std::size_t(p.y) * std::size_t(s.width) + std::size_t(p.x)];
    if (seen || Distance(s.At(p.x, p.y), centre) > float(BodyTolerance)) continue;
    seen = 1;
    body.push_back(p);
    for (int c = 0; c < 3; ++c) sum[std::size_t(c)] += s.At(p.x, p.y)[std::size_t(c)];
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
    stack.insert(stack.end(), {{p.x + 1, p.y}, {p.x - 1, p.y}, {p.x, p.y + 1}, {p.x, p.y - 1}});
  }
  s.bodyLeft = left;
  s.bodyTop = top;
  s.bodyWidth = right - left + 1;
  s.bodyHeight = bottom - top + 1;
  if (std::max(s.bodyWidth, s.bodyHeight) < SmallestBody) return std::nullopt;
  for (int c = 0; c < 3; ++c) s.body[std::size_t(c)] = sum[std::size_t(c)] / float(body.size());
  float farthest = 0;
  for (Point p : body) farthest = std::max(farthest, Distance(s.At(p.x, p.y), s.body));
  s.runTolerance = farthest + float(RunSlack);
  return s;
}

// One end of a body's run along a line, found to a fraction of a pixel: each pixel
// between a reference inside the run and one outside it counts for how far its colour
// has moved from the outside towards the inside. Where the pixels between are not
// blends of those two colours (a third colour lies just outside), the end is unknown.
struct End {
  float edge = 0;        // in pixel-edge coordinates along the line
  bool blended = false;  // a pixel at it is a blend, as smoothing leaves
};

template <typename Line>
std::optional<End> EndOf(const Line& line, int end, int inward, int depth, int farthest, int deepest) {
  // The outside reference is the first pixel out from the run where the colour settles:
  // a smoothed end is a ramp as wide as a scaled pixel.
  int reach = 1;
  for (; reach < farthest; ++reach) {
    const auto p = line(end - inward * reach), next = line(end - inward * (reach + 1));
    if (!p || !next || Distance(*p, *next) <= SettledStep) break;
  }
  const auto outside = line(end - inward * reach);
  if (!outside) return std::nullopt;
  // The inside reference is the pixel deeper in that is least unlike the outside: the
  // body may have bands or a gradient, and pixels beyond the reference count as whole.
  std::optional<Px> inside;
  for (int i = depth; i <= std::max(depth, deepest); ++i) {
    const auto p = line(end + inward * i);
    if (p && (!inside || Distance(*p, *outside) < Distance(*inside, *outside))) inside = p;
  }
  if (!inside) return std::nullopt;
  if (Distance(*inside, *outside) < EndContrast) return std::nullopt;
  const Px span{(*inside)[0] - (*outside)[0], (*inside)[1] - (*outside)[1], (*inside)[2] - (*outside)[2]};
  const float length2 = span[0] * span[0] + span[1] * span[1] + span[2] * span[2];
  float covered = 0;
  bool blended = false;
  for (int i = -reach + 1; i < depth; ++i) {
    const auto p = line(end + inward * i);
    if (!p) return std::nullopt;
    const Px from{(*p)[0] - (*outside)[0], (*p)[1] - (*outside)[1], (*p)[2] - (*outside)[2]};
    const float share = std::clamp((from[0] * span[0] + from[1] * span[1] + from[2] * span[2]) / length2, 0.0f, 1.0f);
    const Px blend{(*outside)[0] + share * span[0], (*outside)[1] + share * span[1], (*outside)[2] + share * span[2]};
    if (Distance(*p, blend) > BlendTolerance) return std::nullopt;
    covered += share;
    blended = blended || (share > 0.1f && share < 0.9f);
  }
  const float reference = float(end + inward * depth);
  return End{inward > 0 ? reference - covered : reference + 1.0f + covered, blended};
}

struct Ends {
  std::optional<End> low, high;  // before the first and after the last pixel
  [[nodiscard]] std::optional<float> Length() const {
    if (!low || !high) return std::nullopt;
    return high->edge - low->edge;
  }
  [[nodiscard]] bool Sharp() const { return low && high && !low->blended && !high->blended; }
};

template <typename Line>
Ends MeasureRun(const Line& line, int first, int last, float roughScale) {
  const int run = last - first + 1;
  if (run < MeasurableRun) return {};
  const int depth = std::clamp(int(std::ceil(roughScale / 2)) + 1, 1, (run - 1) / 2);
  const int farthest = int(std::ceil(roughScale)) + 2;
  // A few of the template's pixels in from each end, but no further than the middle.
  const int deepest = std::min(depth + int(std::ceil(3 * roughScale)), (run - 1) / 2);
  return {EndOf(line, first, +1, depth, farthest, deepest), EndOf(line, last, -1, depth, farthest, deepest)};
}

// How well the anchor, drawn at a scale with its top-left corner at (left, top) in the
// picture, agrees with the picture. Only pixels the anchor covers entirely count.
struct Agreement {
  double error = std::numeric_limits<double>::infinity();
  double agreeing = 0;
  int compared = 0;
  [[nodiscard]] bool Good() const {
    return compared >= FewestCompared && agreeing >= MostlyAgree && error <= MostMeanError;
  }
};

// Source samples (index, weight) for one picture column or row.
struct Taps {
  int first = 0;
  std::array<float, 8> weights{};
  int count = 0;
};

bool SourceTaps(Drawing drawing, double position, double scale, int size, Taps& taps) {
  taps = {};
  switch (drawing) {
    case Drawing::Nearest: {
      const double u = (position + 0.5) / scale;
      if (u < 0 || u >= size) return false;
      taps.first = int(std::floor(u));
      taps.weights[0] = 1;
      taps.count = 1;
      return true;
    }
    case Drawing::Interpolated: {
      const double u = (position + 0.5) / scale - 0.5;
      if (u < 0 || u > size - 1) return false;
      taps.first = std::min(int(std::floor(u)), size - 1);
      const float t = float(u - taps.first);
      taps.weights[0] = 1 - t;
      taps.weights[1] = t;
      taps.count = taps.first + 1 < size ? 2 : 1;
      return true;
    }
    case Drawing::Averaged: {
      const double a = position / scale, b = (position + 1) / scale;
      if (a < -1e-6 || b > size + 1e-6) return false;
      taps.first = std::max(0, int(std::floor(a)));
      const int last = std::min(size - 1, int(std::ceil(b)) - 1);
      if (last - taps.first + 1 > int(taps.weights.size())) return false;
      for (int i = taps.first; i <= last; ++i) {
        const double overlap = std::min(b, double(i + 1)) - std::max(a, double(i));
        taps.weights[std::size_t(i - taps.first)] = float(std::max(0.0, overlap) * scale);
      }
      taps.count = last - taps.first + 1;
      return true;
    }
  }
  return false;
}

Agreement Compare(const PictureView& picture, const Anchor& anchor, double scale, Drawing drawing, double left,
                  double top) {
  Agreement result;
  const int x0 = int(std::floor(left)), x1 = int(std::ceil(left + anchor.width * scale));
  const int y0 = int(std::floor(top)), y1 = int(std::ceil(top + anchor.height * scale));
  std::vector<Taps> columns;
  std::vector<int> columnAt;
  for (int x = x0; x <= x1; ++x) {
    Taps t;
    if (x < 0 || x >= picture.width || !SourceTaps(drawing, x - left, scale, anchor.width, t)) continue;
    columns.push_back(t);
    columnAt.push_back(x);
  }
  if (columns.empty()) return result;
  double total = 0;
  int agreeing = 0, compared = 0;
  std::vector<Px> rowMix(std::size_t(anchor.width));
  for (int y = y0; y <= y1; ++y) {
    Taps rows;
    if (y < 0 || y >= picture.height || !SourceTaps(drawing, y - top, scale, anchor.height, rows)) continue;
    for (int i = 0; i < anchor.width; ++i) {
      Px mix{};
      for (int k = 0; k < rows.count; ++k) {
        const Px& p = anchor.At(i, rows.first + k);
        for (int c = 0; c < 3; ++c) mix[std::size_t(c)] += rows.weights[std::size_t(k)] * p[std::size_t(c)];
      }
      rowMix[std::size_t(i)] = mix;
    }
    for (std::size_t n = 0; n < columns.size(); ++n) {
      const Taps& t = columns[n];
      Px expected{};
      for (int k = 0; k < t.count; ++k) {
        const Px& p = rowMix[std::size_t(t.first + k)];
        for (int c = 0; c < 3; ++c) expected[std::size_t(c)] += t.weights[std::size_t(k)] * p[std::size_t(c)];
      }
      const Px seen = picture.At(columnAt[n], y);
      const float d = Distance(seen, expected);
      total += (std::fabs(seen[0] - expected[0]) + std::fabs(seen[1] - expected[1]) +
                std::fabs(seen[2] - expected[2])) / 3.0;
      agreeing += d <= float(AgreeTolerance);
      ++compared;
    }
  }
  if (compared == 0) return result;
  result.error = total / compared;
  result.agreeing = double(agreeing) / compared;
  result.compared = compared;
  return result;
}

// The best placement near (left, top), whose error along each axis is at most the
// slack given: every quarter pixel for the smooth drawings; for nearest pixels, where a
// sixteenth can change which rows are copied, a finer search of each axis in turn.
Agreement BestPlacement(const PictureView& picture, const Anchor& anchor, double scale, Drawing drawing, double left,
                        double top, double xSlack, double ySlack) {
  Agreement best;
  auto consider = [&](double x, double y) {
    const Agreement a = Compare(picture, anchor, scale, drawing, x, y);
    if (a.compared < FewestCompared || a.error >= best.error) return false;
    best = a;
    return true;
  };
  if (drawing != Drawing::Nearest) {
    for (double dy = -ySlack; dy <= ySlack + 1e-9; dy += 0.25)
      for (double dx = -xSlack; dx <= xSlack + 1e-9; dx += 0.25) consider(left + dx, top + dy);
    return best;
  }
  constexpr double Step = 1.0 / 16;
  double dx = 0, dy = 0;
  for (int pass = 0; pass < 3; ++pass) {
    const bool vertical = pass != 1;
    const double slack = vertical ? ySlack : xSlack;
    double chosen = vertical ? dy : dx;
    for (double d = -slack + Step / 2; d < slack; d += Step)
      if (vertical ? consider(left + dx, top + d) : consider(left + d, top + dy)) chosen = d;
    (vertical ? dy : dx) = chosen;
  }
  return best;
}

// Measures the body found at (x, y) and finds the scale it is shown at. `looked` grows
// to cover what was looked at, so that each body is measured once.
std::optional<ScaleMatch> MeasureAt(const PictureView& picture, const Anchor& anchor, int x, int y,
                                    const std::vector<std::pair<double, int>>& factors, double largest,
                                    Rect& looked) {
  const auto inBody = [&](int px, int py) { return picture.Inside(px, py) && anchor.InBody(picture.At(px, py)); };
  const int longest = int(std::ceil(std::max(anchor.bodyHeight, anchor.bodyWidth) * largest)) + 4;
  auto runFrom = [&](int px, int py, int dx, int dy, int& first, int& last) {
    first = last = 0;
    while (first > -longest && inBody(px + dx * (first - 1), py + dy * (first - 1))) --first;
    while (last < longest && inBody(px + dx * (last + 1), py + dy * (last + 1))) ++last;
    return last - first + 1 <= longest;
  };
  auto grow = [&looked](int l, int t, int r, int b) {
    looked = {std::min(looked.left, l), std::min(looked.top, t), std::max(looked.right, r),
              std::max(looked.bottom, b)};
  };
  int up = 0, down = 0;
  const bool shortEnough = runFrom(x, y, 0, 1, up, down);
  grow(x, y + up, x, y + down);
  if (!shortEnough) return std::nullopt;
  const int midY = y + (up + down) / 2;
  int leftRun = 0, rightRun = 0;
  const bool narrowEnough = runFrom(x, midY, 1, 0, leftRun, rightRun);
  grow(x + leftRun, y + up, x + rightRun, y + down);
  if (!narrowEnough) return std::nullopt;
  const int left = x + leftRun, right = x + rightRun;
  // Down the column most like the body: in a narrow body every column is a blend.
  int midX = (left + right) / 2;
  for (int i = left; i <= right; ++i)
    if (Distance(picture.At(i, midY), anchor.body) < Distance(picture.At(midX, midY), anchor.body)) midX = i;
  if (!runFrom(midX, midY, 0, 1, up, down)) return std::nullopt;
  const int top = midY + up, bottom = midY + down;
  grow(left, top, right, bottom);

  const float rough = float(bottom - top + 1) / float(anchor.bodyHeight);
  // Along the middle column (row), or failing that along one a third of the way across,
  // in case something else touches the body at one end there.
  auto measure = [&](bool downward, int middle, int low, int high) {
    for (int at : {middle, low + (high - low) / 3, low + 2 * (high - low) / 3}) {
      int first = 0, last = 0;
      const int x0 = downward ? at : midX, y0 = downward ? midY : at;
      if (!inBody(x0, y0) || !runFrom(x0, y0, downward ? 0 : 1, downward ? 1 : 0, first, last)) continue;
      auto line = [&](int i) -> std::optional<Px> {
        const int px = downward ? at : i, py = downward ? i : at;
        if (!picture.Inside(px, py)) return std::nullopt;
        return picture.At(px, py);
      };
      const int start = downward ? y0 : x0;
      const Ends ends = MeasureRun(line, start + first, start + last, rough);
      if (ends.Length()) return ends;
    }
    return Ends{};
  };
  const Ends vertical = measure(true, midX, left, right);
  const Ends horizontal = measure(false, midY, top, bottom);
  const auto height = vertical.Length();
  const auto width = horizontal.Length();
  if (!height) return std::nullopt;

  // A length with sharp ends (nearest pixels) is within a pixel of the body's scaled
  // length; a smoothed one is measured to a fraction, which only its nearest levels fit.
  auto fits = [&factors](int bodyLength, double factor, float measured, bool sharp) {
    const double expected = bodyLength * factor;
    double closest = std::numeric_limits<double>::infinity();
    for (const auto& other : factors)
      if (other.first != factor) closest = std::min(closest, std::fabs(bodyLength * other.first - expected));
    const double slack = sharp ? SharpSlack : std::clamp(closest / 2 - 0.1, BlendedSlack, SharpSlack);
    return std::fabs(expected - measured) < slack;
  };
  std::optional<ScaleMatch> best;
  for (const auto& [factor, percent] : factors) {
    if (!fits(anchor.bodyHeight, factor, *height, vertical.Sharp())) continue;
    if (width && !fits(anchor.bodyWidth, factor, *width, horizontal.Sharp())) continue;
    const double anchorTop = vertical.low->edge - anchor.bodyTop * factor;
    // Across, the run's middle stands for the body's where neither side was measured.
    const bool across = horizontal.low || horizontal.high;
    const double anchorLeft =
        horizontal.low    ? horizontal.low->edge - anchor.bodyLeft * factor
        : horizontal.high ? horizontal.high->edge - (anchor.bodyLeft + anchor.bodyWidth) * factor
                          : (left + right + 1) / 2.0 - (anchor.bodyLeft + anchor.bodyWidth / 2.0) * factor;
    for (Drawing drawing : {Drawing::Averaged, Drawing::Interpolated, Drawing::Nearest}) {
      const bool nearest = drawing == Drawing::Nearest;
      const double slack = nearest ? 0.5 : 0.25;
      const Agreement a = BestPlacement(picture, anchor, factor, drawing, anchorLeft, anchorTop,
                                        across ? slack : slack + 1.0, slack);
      if (!a.Good() || (best && a.error >= best->error)) continue;
      best = ScaleMatch{factor, percent, anchor.resource,
                        {int(std::lround(anchorLeft + anchor.width * factor / 2)),
                         int(std::lround(anchorTop + anchor.height * factor / 2))},
                        a.error};
    }
  }
  return best;
}

bool Hidden(const ScaleMatch& match, const ScaleProbe::Anchor& anchor, const std::vector<Rect>& hidden) {
  const int halfWidth = int(std::ceil(anchor.width * match.factor / 2)) + 2;
  const int halfHeight = int(std::ceil(anchor.height * match.factor / 2)) + 2;
  const Rect drawn{match.centre.x - halfWidth, match.centre.y - halfHeight, match.centre.x + halfWidth,
                   match.centre.y + halfHeight};
  return std::any_of(hidden.begin(), hidden.end(), [&](const Rect& r) {
    return r.left < drawn.right && drawn.left < r.right && r.top < drawn.bottom && drawn.top < r.bottom;
  });
}

}  // namespace

ScaleProbe::ScaleProbe(const std::function<PlatformBitmap(int)>& load) {
  // The anchors in the order the locator tries them, but for the shade, too small to
  // measure, and the corner marker, whose body is no rectangle.
  for (int resource : {game::AnchorStripe1, game::AnchorStripe2, game::AnchorStripe3, game::FallbackPatch})
    if (auto anchor = Prepare(resource, load(resource))) anchors_.push_back(std::move(*anchor));
  // Which bodies a colour may belong to, by cells of 8 levels a channel: most pixels of
  // a page are passed over after one look.
  seedCells_.assign(std::size_t(1) << 15, 0);
  for (std::size_t i = 0; i < anchors_.size(); ++i) {
    const Anchor& a = anchors_[i];
    auto cells = [&a](int channel) {
      const float c = a.body[std::size_t(channel)];
      return std::pair{std::clamp(int(c - a.runTolerance), 0, 255) >> 3,
                       std::clamp(int(c + a.runTolerance), 0, 255) >> 3};
    };
    const auto [r0, r1] = cells(0);
    const auto [g0, g1] = cells(1);
    const auto [b0, b1] = cells(2);
    for (int b = b0; b <= b1; ++b)
      for (int g = g0; g <= g1; ++g)
        for (int r = r0; r <= r1; ++r) seedCells_[SeedCell(b << 3, g << 3, r << 3)] |= std::uint8_t(1u << i);
  }
}

ScaleProbe::~ScaleProbe() = default;
ScaleProbe::ScaleProbe(ScaleProbe&&) noexcept = default;
ScaleProbe& ScaleProbe::operator=(ScaleProbe&&) noexcept = default;

std::optional<ScaleMatch> ScaleProbe::Find(const PlatformBitmap& picture, const std::vector<Rect>& hidden) const {
  if (picture.IsNull() || anchors_.empty()) return std::nullopt;
  const PictureView view(picture);
  static const std::vector<std::pair<double, int>> factors = Factors();
  double largest = 1.0;
  for (const auto& f : factors) largest = std::max(largest, f.first);

  // One bit for each anchor (four at most: two pixels a byte): each measures a body
  // once. Only the seed rows are ever asked about, so only they are kept.
  const int seedRows = (view.height + SeedRowStep - 1) / SeedRowStep;
  std::vector<std::uint8_t> visited((std::size_t(view.width) * std::size_t(seedRows) + 1) / 2, 0);
  auto bitsAt = [&](int seedRow, int x) -> std::pair<std::uint8_t&, int> {
    const std::size_t i = std::size_t(seedRow) * std::size_t(view.width) + std::size_t(x);
    return {visited[i / 2], int(i % 2) * 4};
  };
  auto markVisited = [&](const Rect& r, std::uint8_t bit) {
    const int first = (std::max(r.top, 0) + SeedRowStep - 1) / SeedRowStep;
    for (int s = first; s * SeedRowStep <= std::min(r.bottom, view.height - 1); ++s)
      for (int x = std::max(r.left, 0); x <= std::min(r.right, view.width - 1); ++x) {
        const auto [bits, shift] = bitsAt(s, x);
        bits = std::uint8_t(bits | (bit << shift));
      }
  };

  std::optional<ScaleMatch> best;
  for (int y = 0; y < view.height; y += SeedRowStep) {
    const std::uint8_t* row = view.Row(y);
    for (int x = 0; x < view.width; ++x) {
      const std::uint8_t* p = row + std::size_t(x) * 3;
      const std::uint8_t maybe = seedCells_[SeedCell(p[0], p[1], p[2])];
      if (!maybe) continue;
      for (std::size_t i = 0; i < anchors_.size(); ++i) {
        if (!(maybe & (1u << i)) || !anchors_[i].InBody({float(p[2]), float(p[1]), float(p[0])})) continue;
        const std::uint8_t bit = std::uint8_t(1u << i);
        if (const auto [bits, shift] = bitsAt(y / SeedRowStep, x); (bits >> shift) & bit) continue;
        Rect looked{x, y, x, y};
        if (auto match = MeasureAt(view, anchors_[i], x, y, factors, largest, looked))
          if ((!best || match->error < best->error) && !Hidden(*match, anchors_[i], hidden)) best = match;
        markVisited(looked, bit);
      }
    }
  }
  return best;
}

bool ReadSmoothedAt(int percent) {
  const auto level = std::find_if(ScaleLevels.begin(), ScaleLevels.end(),
                                  [&](const ScaleLevel& l) { return l.percent == percent; });
  return PlayedAt(percent) && percent >= SmallestSmoothedPercent &&
         (level == ScaleLevels.end() || !level->scaledTwice);
}

std::span<const int> PlayedScales() {
  static const std::vector<int> percents = [] {
    std::vector<int> above;
    for (const ScaleLevel& level : ScaleLevels)
      if (level.percent > 100 && PlayedAt(level.percent)) above.push_back(level.percent);
    return above;
  }();
  return percents;
}

// ---- Reasons --------------------------------------------------------------------------

std::string ReasonText(const NotFoundReason& reason) {
  switch (reason.cause) {
    case NotFoundCause::None: return {};
    case NotFoundCause::Minimised: return "Game window minimised";
    case NotFoundCause::Covered: return "Game window covered by another window";
    case NotFoundCause::Scaled: {
      const auto level = std::find_if(ScaleLevels.begin(), ScaleLevels.end(),
                                      [&](const ScaleLevel& l) { return l.percent == reason.percent; });
      const std::string percent = std::to_string(reason.percent) + " %";
      // Ctrl+0 is the first thing to try wherever it can be the cause.
      if (level != ScaleLevels.end() && level->pageZoom)
        return "Page zoom " + percent + " - press Ctrl+0 in the browser";
      return "Display scaled " + percent + " - the game must be shown at 100 %";
    }
  }
  return {};
}

std::vector<Rect> WindowsAbove(const Platform& platform, WindowHandle window) {
  std::vector<Rect> above;
  for (WindowHandle w : platform.TopLevelWindows()) {
    if (w == window) break;
    Rect r;
    if (platform.IsWindowVisible(w) && !platform.IsMinimised(w) && platform.GetWindowRect(w, r)) above.push_back(r);
  }
  return above;
}

double CoveredShare(const Platform& platform, WindowHandle window) {
  Rect target;
  if (!platform.GetWindowRect(window, target)) return 0;
  return CoveredShare(platform, window, target);
}

double CoveredShare(const Platform& platform, WindowHandle window, const Rect& target) {
  if (target.Width() <= 0 || target.Height() <= 0) return 0;
  std::vector<Rect> above;
  for (Rect r : WindowsAbove(platform, window)) {
    r = {std::max(r.left, target.left), std::max(r.top, target.top), std::min(r.right, target.right),
         std::min(r.bottom, target.bottom)};
    if (r.left < r.right && r.top < r.bottom) above.push_back(r);
  }
  if (above.empty()) return 0;
  // The union's area, over the grid the rectangles' edges make.
  std::vector<int> xs, ys;
  for (const Rect& r : above) {
    xs.insert(xs.end(), {r.left, r.right});
    ys.insert(ys.end(), {r.top, r.bottom});
  }
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  double covered = 0;
  for (std::size_t i = 0; i + 1 < xs.size(); ++i)
    for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
      const Point cell{xs[i], ys[j]};
      if (std::any_of(above.begin(), above.end(), [&](const Rect& r) { return r.Contains(cell); }))
        covered += double(xs[i + 1] - xs[i]) * double(ys[j + 1] - ys[j]);
    }
  return covered / (double(target.Width()) * double(target.Height()));
}

ReasonProbe::ReasonProbe(Platform& platform)
    : platform_(platform), scales_([&platform](int n) { return platform.LoadTemplateBitmap(n); }) {}

NotFoundReason ReasonProbe::Probe(WindowHandle known, WindowHandle searched, const PlatformBitmap& snapshot,
                                  const Rect& knownArea) {
  ++probes_;
  constexpr double Mostly = 0.5;
  bool knownShown = false;
  if (known != NoWindow && platform_.IsWindow(known)) {
    if (platform_.IsMinimised(known)) return {NotFoundCause::Minimised};
    knownShown = platform_.IsWindowVisible(known);
    if (knownShown && CoveredShare(platform_, known) > Mostly) return {NotFoundCause::Covered};
  } else if (searched == NoWindow) {
    // Never found yet and no window to search: a minimised browser is the likely one.
    for (WindowHandle w : platform_.TopLevelWindows())
      if (platform_.IsBrowserWindow(w) && platform_.IsMinimised(w)) return {NotFoundCause::Minimised};
  } else if (!platform_.IsBrowserWindow(searched)) {
    // Never found yet and the window searched is no browser: the topmost browser
    // under it may be the game's.
    for (WindowHandle w : platform_.TopLevelWindows()) {
      if (!platform_.IsBrowserWindow(w) || !platform_.IsWindowVisible(w) || platform_.IsMinimised(w)) continue;
      if (CoveredShare(platform_, w) > Mostly) return {NotFoundCause::Covered};
      break;
    }
  }
  // The page's own pixels showing the game at another size say most.
  Rect window;
  sawAnchor_ = false;
  if (searched != NoWindow && !snapshot.IsNull() && platform_.GetWindowRect(searched, window))
    if (const auto match = scales_.Find(snapshot, HiddenParts(searched, {window.left, window.top}))) {
      sawAnchor_ = true;
      if (match->percent != 100) {
        lastScaled_ = match;
        return {NotFoundCause::Scaled, match->percent};
      }
    }
  // A shared screen (Wayland) lists no other windows to measure. The game was found on
  // it and no more is, at any size: most likely a window lies over it (the page may also
  // have been scrolled, or the browser closed).
  if (!platform_.SeesOtherWindows() && known != NoWindow && known == searched && knownArea.Width() > 0)
    return {NotFoundCause::Covered};
  // However little of the browser a window covers (a dialog, the assistant's own
  // window), over the part of the page where the game was it hides the game.
  if (knownShown && knownArea.Width() > 0 && platform_.GetWindowRect(known, window)) {
    const Rect area{window.left + knownArea.left, window.top + knownArea.top, window.left + knownArea.right,
                    window.top + knownArea.bottom};
    if (CoveredShare(platform_, known, area) > 0) return {NotFoundCause::Covered};
  }
  return {};
}

std::vector<Rect> ReasonProbe::HiddenParts(WindowHandle window, Point pictureAt) const {
  std::vector<Rect> hidden = WindowsAbove(platform_, window);
  for (Rect& r : hidden) r = {r.left - pictureAt.x, r.top - pictureAt.y, r.right - pictureAt.x, r.bottom - pictureAt.y};
  return hidden;
}

int ReasonProbe::MeasureFoundGame(WindowHandle window, Point origin) {
  const auto match = MeasureAround(window, origin);
  return match ? match->percent : 100;
}

std::optional<ScaleMatch> ReasonProbe::MeasureAround(WindowHandle window, Point origin) {
  // As far around the origin as the anchors reach at the largest level, 300 %.
  constexpr int Reach = 90;
  Rect rect;
  PlatformBitmap around;
  if (!platform_.GetWindowRect(window, rect)) return std::nullopt;
  const Point corner{rect.left + origin.x - Reach, rect.top + origin.y - Reach};
  if (!platform_.CaptureScreen(corner.x, corner.y, 2 * Reach, 2 * Reach, around)) return std::nullopt;
  auto match = scales_.Find(around, HiddenParts(window, corner));
  if (!match) return std::nullopt;
  match->centre = {match->centre.x + origin.x - Reach, match->centre.y + origin.y - Reach};
  if (match->percent != 100) lastScaled_ = match;
  return match;
}

}  // namespace zelbo
