#pragma once
// Screen capture, the snapshot of the game window, template matching, colour counting
// and two-colour conversion. Rectangles here include their right column and bottom
// row; points inside a captured picture count from its top-left pixel.

#include <map>
#include <span>

#include "platform/Platform.h"
#include "platform/PlatformBitmap.h"
#include "platform/Types.h"
#include "screen/FastMatch.h"
#include "screen/PageGrid.h"
#include "screen/PixelView.h"

namespace zelbo {

// Pens of the debugging frames.
inline constexpr Colour RegionPen = Rgb(0, 255, 0);
inline constexpr Colour FoundPen = Rgb(255, 0, 0);

// FindColourPixel modes and directions.
enum : int { ColourPixelOutermost = 0, ColourPixelFirst = 1 };
enum : int { ColourPixelForward = 0, ColourPixelBackward = 1 };

[[nodiscard]] Size BitmapSize(const PlatformBitmap& bitmap);

// A new bitmap of the rectangle's size in the source's format holding the source's
// pixels from (left, top); pixels beyond the source are black. False (and `out` null)
// for a null source or an empty rectangle.
bool CropBitmap(const PlatformBitmap& source, int left, int top, int right, int bottom, PlatformBitmap& out);

// Every pixel near `kept` within the tolerance becomes exactly `kept`, every other one
// exactly `other`; the result replaces `slot`, which may be `source` itself. True when
// at least one pixel was kept.
bool BinariseBitmap(const PlatformBitmap& source, Colour kept, Colour other, PlatformBitmap& slot, int tolerance);

// The snapshot of the game window and the matching tolerance, with the operations
// that read them. One per game locator.
class ScreenReader {
 public:
  explicit ScreenReader(Platform& platform) : platform_(platform) {}

  // The last snapshot of the game window: its outer rectangle as the screen showed it,
  // or the part of it that one pass reads, whose top-left pixel is SnapshotOrigin in
  // window coordinates.
  PlatformBitmap SnapshotBitmap;
  Point SnapshotOrigin{};
  // Per-channel tolerance of template and colour-pixel searches; 0 unless a search
  // raises it for its own duration (see ToleranceScope).
  int ColourTolerance = 0;

  [[nodiscard]] Platform& Desktop() const { return platform_; }

  [[nodiscard]] PlatformBitmap LoadTemplateBitmap(int resourceNumber) const {
    return platform_.LoadTemplateBitmap(resourceNumber);
  }
  // The same, loaded and decoded once for the reader's lifetime.
  [[nodiscard]] const PlatformBitmap& Template(int resourceNumber) const;

  // Copies the rectangle from the window's whole area (screen coordinates for the
  // desktop window) into `out`.
  bool CaptureScreenRect(WindowHandle window, int left, int top, int right, int bottom, PlatformBitmap& out,
                         bool drawFrame);
  // Live screen pixels for the desktop window; for any other window a crop of the
  // snapshot, in snapshot coordinates.
  bool CaptureRegion(WindowHandle window, int left, int top, int right, int bottom, PlatformBitmap& out,
                     bool drawFrame);
  // Replaces the snapshot by the window's outer rectangle as the screen shows it now,
  // one pixel wider and taller than the window.
  void TakeSnapshot(WindowHandle window);
  // The same for only a part of it (window coordinates, both ends included). Reads
  // inside the part give what a whole snapshot gives; reads outside it give black.
  // The snapshot's storage is kept from one call to the next where the size allows.
  void TakeSnapshot(WindowHandle window, const Rect& part);
  // The same for a page shown at another size: `part` is in page pixels, and the
  // snapshot holds the page's pixels there (see TakePagePixels), its coordinates page
  // pixels too. Reads then work on the page as if it were shown at its own size.
  void TakeSnapshot(WindowHandle window, const Rect& part, const PageGrid& grid);
  // The page's pixels of `part` again from the window's pixels behind the last
  // snapshot of a scaled page, taken by another grid (a phase a fraction of a pixel
  // off, for a tile of the page drawn apart). False where the snapshot was not of a
  // scaled page.
  bool RetakePagePixels(const Rect& part, const PageGrid& grid, PlatformBitmap& out) const;
  // The window's pixels behind the last snapshot in `part` (window coordinates, both
  // ends included): the snapshot's own for a page at its size, the picture of the
  // screen it was taken from for a scaled page. False where the snapshot holds none.
  bool SnapshotWindowPixels(const Rect& part, PlatformBitmap& out) const;
  // Whether the last snapshot holds the whole window.
  [[nodiscard]] bool SnapshotIsWhole() const { return snapshotWhole_; }
  // The window's outer rectangle as the screen shows it now, as TakeSnapshot(window)
  // takes it, into a bitmap of the caller's: the snapshot and its storage are left
  // alone. False (and `out` null) when the window cannot be read.
  bool CaptureWholeWindow(WindowHandle window, PlatformBitmap& out);

  // First match in raster order within ColourTolerance; `out` is its centre.
  bool MatchTemplate(const PlatformBitmap& image, const PlatformBitmap& templ, Point& out) const;
  // Looks for a template resource in a rectangle; `out` is the match centre in the
  // rectangle's own coordinate space. A rectangle inside the snapshot is matched where
  // it lies, without a copy.
  bool FindTemplate(WindowHandle window, int resourceNumber, Point& out, int left, int top, int right, int bottom,
                    bool showFound = false, bool showRegion = false);
  // The index of the first of the template resources, in their order, found in the
  // rectangle, with `out` where FindTemplate finds it; -1 when none is. One read of the
  // rectangle serves them all.
  int FindFirstTemplate(WindowHandle window, std::span<const int> resourceNumbers, Point& out, int left, int top,
                        int right, int bottom);
  bool FindTemplateInBitmap(const PlatformBitmap& image, int resourceNumber, Point& out) const;
  // For a page the browser smoothed as it scaled it, where the edges of what is drawn
  // are blends: the index of the first of the templates found in the rectangle, where a
  // placement is found when nearly all its pixels (MostlyAgreeShare) lie within the
  // tolerance of the template's and they differ by a third of it on average; `out` is
  // the centre of the closest such placement; a small template is found too where its
  // mean colour and its pattern, at a lower contrast, are there. -1 when none is found.
  int FindFirstTemplateLoose(WindowHandle window, std::span<const int> resourceNumbers, Point& out, int left,
                             int top, int right, int bottom, int tolerance);
  // Pixels of the rectangle near the colour within the given tolerance.
  int CountColourPixels(WindowHandle window, Colour colour, int left, int top, int right, int bottom,
                        int tolerance);
  // The first or outermost pixel near the colour within ColourTolerance.
  bool FindColourPixel(const PlatformBitmap& bitmap, Colour colour, Point& out, int left, int top, int right,
                       int bottom, int mode, int direction, bool inclusive) const;

 private:
  // The rectangle of the snapshot, for a window other than the desktop, when it lies
  // inside the snapshot; an invalid view otherwise (the caller copies, padding with
  // black, as CaptureRegion does).
  [[nodiscard]] PixelView SnapshotPart(WindowHandle window, int left, int top, int right, int bottom) const;
  // Reads the part of the window (window coordinates, both ends included, clipped to
  // the window) into `out`; `origin` is where its top-left pixel lies in the window.
  // Whether the part read is the whole window.
  bool CaptureWindowPart(WindowHandle window, const Rect& part, PlatformBitmap& out, Point& origin);

  Platform& platform_;
  bool snapshotWhole_ = false;
  // The window's pixels behind a snapshot of a scaled page.
  PlatformBitmap windowPixels_;
  Point windowPixelsAt_{};
  bool scaledSnapshot_ = false;
  // The colours of the rectangle of the snapshot last searched, for the next template
  // sought in the same rectangle of the same snapshot.
  std::uint64_t snapshotCount_ = 0;
  std::uint64_t sampleSnapshot_ = 0;
  Rect sampleRect_{};
  ColourSample sample_;
  mutable std::map<int, PlatformBitmap> templates_;
};

// The share of a template's pixels that must agree for a loose match.
inline constexpr double MostlyAgreeShare = 0.85;
// Templates of at most this many pixels are also found loosely where the browser's
// smoothing left their pattern at a lower contrast.
inline constexpr int SmallTemplatePixels = 25;

// Raises ColourTolerance for one search and puts the old value back however the
// search ends.
class ToleranceScope {
 public:
  ToleranceScope(ScreenReader& reader, int tolerance) : reader_(reader), saved_(reader.ColourTolerance) {
    reader.ColourTolerance = tolerance;
  }
  ~ToleranceScope() { reader_.ColourTolerance = saved_; }
  ToleranceScope(const ToleranceScope&) = delete;
  ToleranceScope& operator=(const ToleranceScope&) = delete;

 private:
  ScreenReader& reader_;
  int saved_;
};

}  // namespace zelbo
