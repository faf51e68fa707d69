/*
 * Takes pictures of a window from the screen and searches them for template images and colours.
 * TakeSnapshot stores one picture and the point where its top left corner lies in the caller's
 * coordinates; window searches read that picture until the next snapshot, so a series of them sees
 * the same moment. Searches on the desktop capture the screen afresh. Pixels are viewed in place
 * where format and region allow, and otherwise a copied region is searched. Rectangles include
 * their right and bottom edges, except in FindColourPixel, where the caller chooses.
 */
#include "screen/Capture.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "screen/CxImage.h"
#include "screen/FastMatch.h"
#include "screen/Match.h"

namespace zelbo {

Size BitmapSize(const PlatformBitmap& bitmap) { return {bitmap.Width(), bitmap.Height()}; }

// The result has the size asked for even where the region reaches outside the source; those pixels
// are not written here. With left -2 and right 3 it is 6 wide, and source column 0 lands in column
// 2. `out` is replaced before the source is read, so the two must be different objects.
bool CropBitmap(const PlatformBitmap& source, int left, int top, int right, int bottom, PlatformBitmap& out) {
  out = PlatformBitmap::Create(right - left + 1, bottom - top + 1, source.BitsPerPixel());
  if (source.IsNull() || out.IsNull()) {
    out.Reset();
    return false;
  }
  // Paletted pixels are copied as indexes, which keep their colours only if the table comes along.
  std::copy(source.ColourTable().begin(), source.ColourTable().end(), out.ColourTable().begin());
  const int bytesPerPixel = source.BitsPerPixel() / 8;
  const int x0 = std::max(left, 0), x1 = std::min(right + 1, source.Width());
  const int y0 = std::max(top, 0), y1 = std::min(bottom + 1, source.Height());
  for (int y = y0; y < y1; ++y) {
    if (bytesPerPixel > 0) {
      // A region entirely beside the source gives x0 >= x1. Without this test the negative width
      // would turn into a huge unsigned count.
      if (x0 < x1)
        std::copy_n(source.RowFromTop(y) + std::size_t(x0) * std::size_t(bytesPerPixel),
                    std::size_t(x1 - x0) * std::size_t(bytesPerPixel),
                    out.RowFromTop(y - top) + std::size_t(x0 - left) * std::size_t(bytesPerPixel));
    } else {
      // Below 8 bits several pixels share a byte, so a row cannot be copied from an arbitrary
      // column by bytes and goes pixel by pixel.
      for (int x = x0; x < x1; ++x) out.SetPixel(x - left, y - top, source.GetPixel(x, y));
    }
  }
  return true;
}

// Pixels near `kept` become exactly `kept` and the rest become `other`. The result says whether
// any pixel was kept; when none was, `slot` still receives the picture, now all `other`. It is
// emptied only when the source cannot be converted.
bool BinariseBitmap(const PlatformBitmap& source, Colour kept, Colour other, PlatformBitmap& slot, int tolerance) {
  CxImage image;
  if (!image.CreateFromPlatformBitmap(source)) {
    slot.Reset();
    return false;
  }
  long keptCount = 0;
  const int width = image.Width(), height = image.Height();
  if (!image.IsPaletted()) {
    for (int y = 0; y < height; ++y) {
      // Each row starts at a multiple of the stride, since rows may be wider in memory than three
      // bytes per pixel. The bytes run blue, green, red.
      std::uint8_t* p = image.PixelRows() + std::size_t(y) * image.RowStride();
      for (int x = 0; x < width; ++x, p += 3) {
        const bool keep = Near(p[0], p[1], p[2], BlueOf(kept), GreenOf(kept), RedOf(kept), tolerance);
        const Colour c = keep ? kept : other;
        keptCount += keep;
        p[0] = BlueOf(c);
        p[1] = GreenOf(c);
        p[2] = RedOf(c);
      }
    }
  } else {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const bool keep = Near(ToColour(image.ReadPixel(x, y)), kept, tolerance);
        keptCount += keep;
        image.WritePixel(x, y, keep ? kept : other);
      }
    }
  }
  slot = image.ToPlatformBitmap();
  return keptCount > 0;
}

// Coordinates count from the window's top left corner, or from the screen's origin for the
// desktop. For a window at x 100, left 10 and right 19 capture 10 columns starting at screen x
// 110.
bool ScreenReader::CaptureScreenRect(WindowHandle window, int left, int top, int right, int bottom,
                                     PlatformBitmap& out, bool drawFrame) {
  int originX = 0, originY = 0;
  if (window != platform_.DesktopWindow()) {
    Rect rect;
    if (!platform_.GetWindowRect(window, rect)) {
      out.Reset();
      return false;
    }
    originX = rect.left;
    originY = rect.top;
  }
  const bool ok = platform_.CaptureScreen(originX + left, originY + top, right - left + 1, bottom - top + 1, out);
  if (!ok) out.Reset();
  // Drawn after the capture, so that the frame does not end up in the captured pixels.
  if (drawFrame) platform_.DrawFrame(window, {left, top, right, bottom}, RegionPen);
  return ok;
}

// Only the desktop is read from the screen here. For any other window the region is cut from the
// last snapshot, whichever window that was taken of, so TakeSnapshot must come first; `drawFrame`
// then has no effect.
bool ScreenReader::CaptureRegion(WindowHandle window, int left, int top, int right, int bottom, PlatformBitmap& out,
                                 bool drawFrame) {
  if (window == platform_.DesktopWindow()) return CaptureScreenRect(window, left, top, right, bottom, out, drawFrame);
  return CropBitmap(SnapshotBitmap, left - SnapshotOrigin.x, top - SnapshotOrigin.y, right - SnapshotOrigin.x,
                    bottom - SnapshotOrigin.y, out);
}

namespace {
// The part of a window that is all of it, whatever its size.
constexpr Rect WholeWindow{0, 0, INT_MAX, INT_MAX};
}  // namespace

void ScreenReader::TakeSnapshot(WindowHandle window) {
  // The window's right and bottom are taken as inclusive, so the snapshot is one
  // pixel wider and taller than the window.
  TakeSnapshot(window, WholeWindow);
}

void ScreenReader::TakeSnapshot(WindowHandle window, const Rect& part) {
  // The new number makes the sample kept by FindTemplate and FindFirstTemplate stale, as it
  // belongs to the previous picture.
  ++snapshotCount_;
  scaledSnapshot_ = false;
  snapshotWhole_ = CaptureWindowPart(window, part, SnapshotBitmap, SnapshotOrigin);
}

// Takes the snapshot in page coordinates: the part is clipped to the page, the window pixels under
// it are captured, and the grid converts them into SnapshotBitmap. The window pixels are kept as
// well, so that RetakePagePixels and SnapshotWindowPixels can go back to them without a new
// capture.
void ScreenReader::TakeSnapshot(WindowHandle window, const Rect& part, const PageGrid& grid) {
  ++snapshotCount_;
  snapshotWhole_ = false;
  Rect rect;
  if (!platform_.GetWindowRect(window, rect)) {
    SnapshotBitmap.Reset();
    return;
  }
  // As for the window's own pixels, one past its right and bottom edges.
  const Size page = grid.PageSize(rect.Width() + 1, rect.Height() + 1);
  const Rect clipped{std::max(part.left, 0), std::max(part.top, 0), std::min(part.right, page.width - 1),
                     std::min(part.bottom, page.height - 1)};
  SnapshotOrigin = {clipped.left, clipped.top};
  if (clipped.right < clipped.left || clipped.bottom < clipped.top) {
    SnapshotBitmap.Reset();
    return;
  }
  CaptureWindowPart(window, grid.ToWindow(clipped), windowPixels_, windowPixelsAt_);
  TakePagePixels(windowPixels_, windowPixelsAt_, grid, clipped, SnapshotBitmap);
  scaledSnapshot_ = true;
}

// Converts again from the stored window pixels, so the result shows the same moment as the
// snapshot. It fails when the last snapshot was not made through a grid.
bool ScreenReader::RetakePagePixels(const Rect& part, const PageGrid& grid, PlatformBitmap& out) const {
  return scaledSnapshot_ && TakePagePixels(windowPixels_, windowPixelsAt_, grid, part, out);
}

// After a snapshot through a grid SnapshotBitmap holds page pixels, so the window's own pixels
// come from windowPixels_, with their own origin. Otherwise the snapshot already is in window
// pixels.
bool ScreenReader::SnapshotWindowPixels(const Rect& part, PlatformBitmap& out) const {
  const PlatformBitmap& pixels = scaledSnapshot_ ? windowPixels_ : SnapshotBitmap;
  const Point at = scaledSnapshot_ ? windowPixelsAt_ : SnapshotOrigin;
  if (pixels.IsNull()) return false;
  return CropBitmap(pixels, part.left - at.x, part.top - at.y, part.right - at.x, part.bottom - at.y, out);
}

bool ScreenReader::CaptureWholeWindow(WindowHandle window, PlatformBitmap& out) {
  Point origin;
  CaptureWindowPart(window, WholeWindow, out, origin);
  // The bitmap is what tells whether the capture worked; CaptureWindowPart's result answers a
  // different question.
  return !out.IsNull();
}

// The result says whether the part covers the whole window, not whether the capture succeeded; a
// failed capture leaves `out` empty. The right and bottom limits are the width and height
// themselves, so a window 800 wide gives columns 0 to 800, which is 801 pixels.
bool ScreenReader::CaptureWindowPart(WindowHandle window, const Rect& part, PlatformBitmap& out, Point& origin) {
  Rect rect;
  if (!platform_.GetWindowRect(window, rect)) {
    out.Reset();
    return false;
  }
  const Rect clipped{std::max(part.left, 0), std::max(part.top, 0), std::min(part.right, rect.Width()),
                     std::min(part.bottom, rect.Height())};
  origin = {clipped.left, clipped.top};
  if (clipped.right < clipped.left || clipped.bottom < clipped.top) {
    out.Reset();
    return false;
  }
  // Passed as desktop coordinates, so the window's rectangle is read once, and the clipping and
  // the position on the screen agree even if the window moves meanwhile.
  CaptureScreenRect(platform_.DesktopWindow(), rect.left + clipped.left, rect.top + clipped.top,
                    rect.left + clipped.right, rect.top + clipped.bottom, out, false);
  return clipped.left == 0 && clipped.top == 0 && clipped.right == rect.Width() && clipped.bottom == rect.Height();
}

// Each template is loaded at its first use and kept. Whatever the load gave is kept, so a load
// that gave an empty bitmap is not tried again.
const PlatformBitmap& ScreenReader::Template(int resourceNumber) const {
  auto found = templates_.find(resourceNumber);
  if (found == templates_.end()) found = templates_.emplace(resourceNumber, LoadTemplateBitmap(resourceNumber)).first;
  return found->second;
}

// A view into the snapshot without copying, or an empty view for the desktop, for pixels that
// cannot be viewed, or for a region not wholly inside the snapshot. Callers take an empty view as
// the sign to use CaptureRegion instead.
PixelView ScreenReader::SnapshotPart(WindowHandle window, int left, int top, int right, int bottom) const {
  if (window == platform_.DesktopWindow()) return {};
  const PixelView snapshot = PixelView::Of(SnapshotBitmap);
  left -= SnapshotOrigin.x;
  right -= SnapshotOrigin.x;
  top -= SnapshotOrigin.y;
  bottom -= SnapshotOrigin.y;
  if (!snapshot.IsValid() || !snapshot.Contains(left, top, right, bottom)) return {};
  return snapshot.Part(left, top, right, bottom);
}

// The point found is relative to `image`. Pictures that cannot be viewed in place are first
// converted through CxImage, and the same tolerance applies either way.
bool ScreenReader::MatchTemplate(const PlatformBitmap& image, const PlatformBitmap& templ, Point& out) const {
  const PixelView imageView = PixelView::Of(image), templView = PixelView::Of(templ);
  if (imageView.IsValid() && templView.IsValid()) return MatchTemplateFast(imageView, templView, ColourTolerance, out);
  CxImage imageBuffer, templBuffer;
  if (!imageBuffer.CreateFromPlatformBitmap(image) || !templBuffer.CreateFromPlatformBitmap(templ)) return false;
  return MatchTemplateFast(imageBuffer, templBuffer, ColourTolerance, out);
}

bool ScreenReader::FindTemplate(WindowHandle window, int resourceNumber, Point& out, int left, int top, int right,
                                int bottom, bool showFound, bool showRegion) {
  const PlatformBitmap& templ = Template(resourceNumber);
  bool found;
  const PixelView part = SnapshotPart(window, left, top, right, bottom), templView = PixelView::Of(templ);
  if (part.IsValid() && templView.IsValid()) {
    const Rect rect{left, top, right, bottom};
    // sample_ is handed to the matcher and kept between searches, which is valid only for the same
    // pixels. A new snapshot or another rectangle therefore starts an empty one; FindFirstTemplate
    // shares it under the same rule.
    if (sampleSnapshot_ != snapshotCount_ || sampleRect_ != rect) {
      sample_ = {};
      sampleSnapshot_ = snapshotCount_;
      sampleRect_ = rect;
    }
    found = MatchTemplateFast(part, templView, ColourTolerance, out, &sample_);
  } else {
    PlatformBitmap capture;
    CaptureRegion(window, left, top, right, bottom, capture, false);
    found = MatchTemplate(capture, templ, out);
  }
  if (showRegion) platform_.DrawFrame(window, {left, top, right, bottom}, RegionPen);
  if (found) {
    // The match is relative to the region: (12, 8) in a region starting at (100, 200) becomes
    // (112, 208). The point is the middle of the template, hence the half sizes in the frame
    // below.
    out.x += left;
    out.y += top;
    if (showFound) {
      const int w = templ.Width(), h = templ.Height();
      platform_.DrawFrame(window, {out.x - w / 2, out.y - h / 2, out.x + w / 2, out.y + h / 2}, FoundPen);
    }
  }
  return found;
}

// Returns the position in `resourceNumbers`, not the resource number, or -1 when none is found.
int ScreenReader::FindFirstTemplate(WindowHandle window, std::span<const int> resourceNumbers, Point& out, int left,
                                    int top, int right, int bottom) {
  const PixelView part = SnapshotPart(window, left, top, right, bottom);
  std::vector<PixelView> templates;
  // The views refer to bitmaps held in templates_, which may grow during this loop. Its container
  // must therefore leave stored bitmaps in place when it adds one.
  for (int resource : resourceNumbers) templates.push_back(PixelView::Of(Template(resource)));
  const bool views = part.IsValid() && std::all_of(templates.begin(), templates.end(),
                                                   [](const PixelView& t) { return t.IsValid(); });
  // One template that cannot be viewed sends the whole list this way, where FindTemplate converts
  // what it must and the first in list order that is found wins.
  if (!views) {
    for (std::size_t i = 0; i < resourceNumbers.size(); ++i)
      if (FindTemplate(window, resourceNumbers[i], out, left, top, right, bottom)) return int(i);
    return -1;
  }
  const Rect rect{left, top, right, bottom};
  if (sampleSnapshot_ != snapshotCount_ || sampleRect_ != rect) {
    sample_ = {};
    sampleSnapshot_ = snapshotCount_;
    sampleRect_ = rect;
  }
  const int which = MatchFirstTemplate(part, templates, ColourTolerance, out, &sample_);
  if (which >= 0) {
    out.x += left;
    out.y += top;
  }
  return which;
}

namespace {

// A patch a few pixels across loses its contrast where the browser smooths it: its
// pixels are blends with their neighbours. Its mean colour stays, and so does its
// pattern, weaker. The closest placement (by the mean difference of its pixels, -1 for
// none) whose mean colour is within a third of the tolerance of the template's and
// whose pixels follow the template's pattern at a contrast of MostBlurred or more.
long FindBlurred(const PixelView& part, const PixelView& templ, int tolerance, Point& best) {
  constexpr double MostBlurred = 0.35;
  const int n = templ.width * templ.height;
  std::array<double, 3> templMean{};
  for (int y = 0; y < templ.height; ++y)
    for (int x = 0; x < templ.width; ++x)
      for (int c = 0; c < 3; ++c) templMean[std::size_t(c)] += templ.At(x, y)[c];
  for (double& m : templMean) m /= n;
  double pattern = 0;  // the template's own contrast
  for (int y = 0; y < templ.height; ++y)
    for (int x = 0; x < templ.width; ++x)
      for (int c = 0; c < 3; ++c) pattern += std::pow(templ.At(x, y)[c] - templMean[std::size_t(c)], 2);
  // Amounts to a mean squared deviation below 256, or 16 levels per channel. For a patch of 4 x 4
  // the limit is 16 * 3 * 256 = 12288. It also keeps a plain patch from dividing by a pattern of 0
  // below.
  if (pattern < double(n) * 3 * 16 * 16) return -1;  // too plain to have a pattern to follow
  long bestError = -1;
  for (int oy = 0; oy + templ.height <= part.height; ++oy)
    for (int ox = 0; ox + templ.width <= part.width; ++ox) {
      std::array<double, 3> mean{};
      for (int y = 0; y < templ.height; ++y)
        for (int x = 0; x < templ.width; ++x)
          for (int c = 0; c < 3; ++c) mean[std::size_t(c)] += part.At(ox + x, oy + y)[c];
      bool near = true;
      for (int c = 0; c < 3; ++c) {
        mean[std::size_t(c)] /= n;
        near = near && std::fabs(mean[std::size_t(c)] - templMean[std::size_t(c)]) <= tolerance / 3.0;
      }
      if (!near) continue;
      double along = 0;
      for (int y = 0; y < templ.height; ++y)
        for (int x = 0; x < templ.width; ++x)
          for (int c = 0; c < 3; ++c)
            along += (part.At(ox + x, oy + y)[c] - mean[std::size_t(c)]) *
                     (templ.At(x, y)[c] - templMean[std::size_t(c)]);
      // The factor that best scales the template's deviations from its mean onto those of the
      // picture. If the template swings by 80 where the picture swings by 40, it is 0.5; an
      // inverted pattern gives a negative factor and is refused.
      const double contrast = along / pattern;
      if (contrast < MostBlurred || contrast > 1.5) continue;
      double residual = 0;
      long error = 0;
      for (int y = 0; y < templ.height; ++y)
        for (int x = 0; x < templ.width; ++x)
          for (int c = 0; c < 3; ++c) {
            const int p = part.At(ox + x, oy + y)[c], t = templ.At(x, y)[c];
            residual += std::fabs((p - mean[std::size_t(c)]) - contrast * (t - templMean[std::size_t(c)]));
            error += std::abs(p - t);
          }
      // What the scaled pattern leaves unexplained, averaged over all channels, must be small too,
      // or a patch of another shape that partly agrees would pass.
      if (residual / (n * 3) > tolerance / 3.0) continue;
      // The strict comparison keeps the earlier placement on a tie, counting row by row from the
      // top.
      if (bestError < 0 || error < bestError) {
        bestError = error;
        best = {ox + templ.width / 2, oy + templ.height / 2};
      }
    }
  return bestError;
}

}  // namespace

// Templates are tried in list order, and the first with an acceptable placement wins, even if a
// later one would fit better. Within one template the closest placement is taken.
int ScreenReader::FindFirstTemplateLoose(WindowHandle window, std::span<const int> resourceNumbers, Point& out,
                                         int left, int top, int right, int bottom, int tolerance) {
  // Declared out here because `part` may refer to its pixels for the rest of the method.
  PlatformBitmap copy;
  PixelView part = SnapshotPart(window, left, top, right, bottom);
  if (!part.IsValid()) {
    CaptureRegion(window, left, top, right, bottom, copy, false);
    part = PixelView::Of(copy);
  }
  if (!part.IsValid()) return -1;
  for (std::size_t i = 0; i < resourceNumbers.size(); ++i) {
    const PixelView templ = PixelView::Of(Template(resourceNumbers[i]));
    if (!templ.IsValid() || templ.width > part.width || templ.height > part.height) continue;
    const int pixels = templ.width * templ.height;
    // The share of pixels that must agree is rounded up, so the allowed misses are rounded down: a
    // share of 0.75 of 50 pixels needs 38 and allows 12.
    const int mostMisses = pixels - int(std::ceil(pixels * MostlyAgreeShare));
    // Close on average too: a blend stays near both its colours, while a patch of a
    // similar colour everywhere (a dull button's face) is as far at every pixel.
    const long mostError = long(pixels) * tolerance / 3;
    long bestError = -1;
    Point best{};
    for (int oy = 0; oy + templ.height <= part.height; ++oy) {
      for (int ox = 0; ox + templ.width <= part.width; ++ox) {
        // Given up as soon as it cannot be found or is further than the best so far.
        const long limit = bestError < 0 ? mostError : std::min(bestError - 1, mostError);
        int misses = 0;
        long error = 0;
        for (int y = 0; y < templ.height && misses <= mostMisses && error <= limit; ++y) {
          const std::uint8_t* p = part.At(ox, oy + y);
          const std::uint8_t* t = templ.Row(y);
          for (int x = 0; x < templ.width && misses <= mostMisses && error <= limit; ++x, p += 3, t += 3) {
            // A pixel's distance is its largest channel difference, so one channel that is off is
            // enough for a miss.
            const int d = std::max({std::abs(p[0] - t[0]), std::abs(p[1] - t[1]), std::abs(p[2] - t[2])});
            error += d;
            misses += d > tolerance;
          }
        }
        if (misses > mostMisses || error > limit) continue;
        bestError = error;
        best = {ox + templ.width / 2, oy + templ.height / 2};
      }
    }
    // The last resort for small templates, after the ordinary comparison found nothing.
    // FindBlurred adds up all three channels, so its error is on another scale than the one above;
    // only its sign is used from here on.
    if (bestError < 0 && pixels <= SmallTemplatePixels) bestError = FindBlurred(part, templ, tolerance, best);
    if (bestError >= 0) {
      out = {best.x + left, best.y + top};
      return int(i);
    }
  }
  return -1;
}

bool ScreenReader::FindTemplateInBitmap(const PlatformBitmap& image, int resourceNumber, Point& out) const {
  return MatchTemplate(image, Template(resourceNumber), out);
}

// Counts the pixels near the colour in the region. A region that cannot be converted counts as 0,
// so the caller cannot tell that from a colour that is absent.
int ScreenReader::CountColourPixels(WindowHandle window, Colour colour, int left, int top, int right, int bottom,
                                    int tolerance) {
  if (const PixelView part = SnapshotPart(window, left, top, right, bottom); part.IsValid()) {
    int count = 0;
    for (int y = 0; y < part.height; ++y) {
      const std::uint8_t* p = part.Row(y);
      for (int x = 0; x < part.width; ++x, p += 3)
        count += Near(p[0], p[1], p[2], BlueOf(colour), GreenOf(colour), RedOf(colour), tolerance);
    }
    return count;
  }
  PlatformBitmap capture;
  CaptureRegion(window, left, top, right, bottom, capture, false);
  CxImage image;
  if (!image.CreateFromPlatformBitmap(capture)) return 0;
  int count = 0;
  const int width = image.Width(), height = image.Height();
  for (int y = 0; y < height; ++y) {
    if (image.IsPaletted()) {
      for (int x = 0; x < width; ++x) count += Near(ToColour(image.ReadPixel(x, y)), colour, tolerance);
      continue;
    }
    const std::uint8_t* p = image.PixelRows() + std::size_t(y) * image.RowStride();
    for (int x = 0; x < width; ++x, p += 3)
      count += Near(p[0], p[1], p[2], BlueOf(colour), GreenOf(colour), RedOf(colour), tolerance);
  }
  return count;
}

// Without `inclusive`, `right` and `bottom` lie one past the last pixel searched. The region is
// clipped to the bitmap. When nothing qualifies in it, or the mode or direction is unknown, `out`
// is (-1, -1) and the result false; the earlier returns leave `out` as it was.
bool ScreenReader::FindColourPixel(const PlatformBitmap& bitmap, Colour colour, Point& out, int left, int top,
                                   int right, int bottom, int mode, int direction, bool inclusive) const {
  CxImage image;
  if (!image.CreateFromPlatformBitmap(bitmap)) return false;
  const int W = image.Width(), H = image.Height();
  if (inclusive) {
    ++right;
    ++bottom;
  }
  left = std::clamp(left, 0, W);
  right = std::min(right, W);
  top = std::clamp(top, 0, H);
  bottom = std::min(bottom, H);
  if (left == W || top == H) return false;

  out = {-1, -1};
  // Colours from a palette must match exactly; the usual tolerance is for the other pictures.
  const int tolerance = image.IsPaletted() ? 0 : ColourTolerance;
  auto qualifies = [&](int x, int rowFromTop) {
    // The image counts its rows from the bottom while callers count from the top: in a picture 100
    // high, row 0 from the top is read as row 99.
    return Near(ToColour(image.ReadPixel(x, H - 1 - rowFromTop)), colour, tolerance);
  };
  // Searches the whole region for the leftmost qualifying pixel going forward, or the rightmost
  // going backward. Between pixels in the same column the upper one stays.
  if (mode == ColourPixelOutermost && (direction == ColourPixelForward || direction == ColourPixelBackward)) {
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        if (!qualifies(x, y)) continue;
        const bool better = out.x == -1 || (direction == ColourPixelForward ? x < out.x : x > out.x);
        if (better) out = {x, y};
      }
    }
  } else if (mode == ColourPixelFirst && (direction == ColourPixelForward || direction == ColourPixelBackward)) {
    for (int i = top; i < bottom && out.x == -1; ++i) {
      // Backward visits the rows from the bottom up: for top 2 and bottom 5 the order is 4, 3, 2.
      // Within a row the search runs from the left in both directions.
      const int y = direction == ColourPixelForward ? i : bottom - 1 - (i - top);
      for (int x = left; x < right; ++x) {
        if (qualifies(x, y)) {
          out = {x, y};
          break;
        }
      }
    }
  }
  return out.x != -1;
}

}  // namespace zelbo
