#include "platform/x11/ScreenGrabber.h"

#include <X11/Xutil.h>

#include <algorithm>

#include "platform/x11/PixelLayout.h"

namespace zelbo::x11 {
namespace {

// Catches the errors of the requests made in its scope, told apart from earlier
// requests' by their serial numbers, which are passed on to the handler before. For
// requests that wait for their reply, whose errors have arrived by the time they
// return: no round trips of its own, unlike ErrorTrap's synchronising.
class ReplyErrorTrap {
 public:
  explicit ReplyErrorTrap(Display* display)
      : display_(display), firstSerial_(NextRequest(display)), outer_(active) {
    active = this;
    previous_ = XSetErrorHandler(&ReplyErrorTrap::Handle);
  }
  ~ReplyErrorTrap() {
    XSetErrorHandler(previous_);
    active = outer_;
  }
  ReplyErrorTrap(const ReplyErrorTrap&) = delete;
  ReplyErrorTrap& operator=(const ReplyErrorTrap&) = delete;

  [[nodiscard]] bool Failed() const { return failed_; }

 private:
  static int Handle(Display* display, XErrorEvent* event) {
    ReplyErrorTrap* trap = active;
    if (trap && trap->display_ == display && event->serial >= trap->firstSerial_) {
      trap->failed_ = true;
      return 0;
    }
    return trap && trap->previous_ ? trap->previous_(display, event) : 0;
  }

  static thread_local ReplyErrorTrap* active;
  Display* display_;
  unsigned long firstSerial_;
  ReplyErrorTrap* outer_;
  int (*previous_)(Display*, XErrorEvent*) = nullptr;
  bool failed_ = false;
};

thread_local ReplyErrorTrap* ReplyErrorTrap::active = nullptr;

}  // namespace

ScreenGrabber::ScreenGrabber(Display* display, bool allowShm)
    : display_(display),
      root_(DefaultRootWindow(display)),
      visual_(DefaultVisual(display, DefaultScreen(display))),
      depth_(DefaultDepth(display, DefaultScreen(display))),
      trueColour_(visual_->c_class == TrueColor) {
  if (!allowShm || !trueColour_ || !XShmQueryExtension(display_)) return;
  segment_ = CreateShmSegment(display_, 4096);
  if (!segment_) return;
  segmentBytes_ = 4096;
  useShm_ = true;
  // Attaching can succeed and reading still fail (a server that lies about being
  // local); only a pixel read through the segment settles it.
  if (!GrabShm(0, 0, 1, 1)) {
    useShm_ = false;
    shmImage_.reset();
    segment_.reset();
    segmentBytes_ = 0;
  }
}

XImage* ScreenGrabber::GrabShm(int x, int y, int width, int height) {
  // Kept for the size read most of the time: made anew larger when an area needs more,
  // and smaller after many reads in a row needed under a quarter of it (the window read
  // was made smaller).
  const bool shrink = shrink_.Shrink(segmentBytes_, std::size_t(width) * std::size_t(height) * 4);
  if (shrink || !shmImage_ || shmImage_->width != width || shmImage_->height != height) {
    shmImage_.reset();
    // Made without pixels first: it knows the row length the server will use.
    ImagePtr header(XShmCreateImage(display_, visual_, unsigned(depth_), ZPixmap, nullptr, segment_.get(),
                                    unsigned(width), unsigned(height)),
                    ImageDestroyer{false});
    if (!header) return nullptr;
    const std::size_t bytes = std::size_t(header->bytes_per_line) * std::size_t(height);
    if (!segment_ || bytes > segmentBytes_ || shrink) {
      segment_.reset();
      segmentBytes_ = 0;
      segment_ = CreateShmSegment(display_, bytes);
      if (!segment_) {
        // Out of shared memory: plain reads from now on.
        useShm_ = false;
        return nullptr;
      }
      segmentBytes_ = bytes;
      header->obdata = reinterpret_cast<char*>(segment_.get());
    }
    header->data = segment_->shmaddr;
    shmImage_ = std::move(header);
  }
  ReplyErrorTrap trap(display_);
  if (!XShmGetImage(display_, root_, shmImage_.get(), x, y, AllPlanes) || trap.Failed()) return nullptr;
  return shmImage_.get();
}

XImage* ScreenGrabber::GrabPlain(int x, int y, int width, int height, ImagePtr& plain) {
  ReplyErrorTrap trap(display_);
  plain.reset(XGetImage(display_, root_, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap));
  if (trap.Failed()) plain.reset();
  return plain.get();
}

void ScreenGrabber::QueryScreenSize() {
  Window rootReturn = 0;
  int rootX = 0, rootY = 0;
  unsigned border = 0, depth = 0;
  screenWidth_ = screenHeight_ = 0;
  XGetGeometry(display_, root_, &rootReturn, &rootX, &rootY, &screenWidth_, &screenHeight_, &border, &depth);
  screenKnown_ = true;
}

bool ScreenGrabber::Grab(int left, int top, int width, int height, PlatformBitmap& out) {
  if (width <= 0 || height <= 0 || !trueColour_) return false;
  out.Reshape(width, height, 24);

  // The screen's size as last asked: asked again for an area that reaches past it (the
  // screen may have grown) and after a failed read (it may have shrunk).
  const bool inside = screenKnown_ && left >= 0 && top >= 0 && long(left) + width <= long(screenWidth_) &&
                      long(top) + height <= long(screenHeight_);
  if (!inside) QueryScreenSize();
  if (GrabKnownScreen(left, top, width, height, out)) return true;
  if (!inside) return false;
  QueryScreenSize();
  return GrabKnownScreen(left, top, width, height, out);
}

bool ScreenGrabber::GrabKnownScreen(int left, int top, int width, int height, PlatformBitmap& out) {
  const unsigned screenWidth = screenWidth_, screenHeight = screenHeight_;

  // The server refuses areas outside the root, so ask for the part on the screen
  // and leave the rest black.
  const long clipLeft = std::max<long>(left, 0), clipTop = std::max<long>(top, 0);
  const long clipRight = std::min<long>(long(left) + width, long(screenWidth));
  const long clipBottom = std::min<long>(long(top) + height, long(screenHeight));
  if (clipLeft >= clipRight || clipTop >= clipBottom) {
    out.Fill(0);
    return true;
  }
  // Black around the part on the screen (the rectangles' right and bottom exclusive).
  const int inLeft = int(clipLeft - left), inTop = int(clipTop - top);
  const int inRight = int(clipRight - left), inBottom = int(clipBottom - top);
  out.FillRect({0, 0, width, inTop}, 0);
  out.FillRect({0, inBottom, width, height}, 0);
  out.FillRect({0, inTop, inLeft, inBottom}, 0);
  out.FillRect({inRight, inTop, width, inBottom}, 0);

  const int x = int(clipLeft), y = int(clipTop), w = int(clipRight - clipLeft), h = int(clipBottom - clipTop);
  // Through shared memory in bands of rows, so that the segment stays small however
  // large the area; plain reads take the area at once. An area read in bands anyway
  // (a whole window, now and then) is read in bands of the segment held where that is
  // of a fair size, so that it is not made larger for the one read.
  const std::size_t bandBytes =
      segmentBytes_ >= MaxSegmentBytes / 4 ? std::min(segmentBytes_, MaxSegmentBytes) : MaxSegmentBytes;
  const int band = useShm_ ? std::clamp(int(bandBytes / (std::size_t(w) * 4)), 1, h) : h;
  for (int top0 = 0; top0 < h; top0 += band) {
    const int rows = std::min(band, h - top0);
    ImagePtr plain;
    XImage* image = useShm_ ? GrabShm(x, y + top0, w, rows) : nullptr;
    if (!image) image = GrabPlain(x, y + top0, w, rows, plain);
    if (!image) return false;

    const PixelLayout layout{image->bits_per_pixel, image->byte_order == MSBFirst, std::uint32_t(image->red_mask),
                             std::uint32_t(image->green_mask), std::uint32_t(image->blue_mask)};
    if (!CanConvert(layout)) return false;
    ConvertPixels(layout, reinterpret_cast<const std::uint8_t*>(image->data), std::size_t(image->bytes_per_line),
                  w, rows, out, x - left, y + top0 - top);
  }
  return true;
}

}  // namespace zelbo::x11
