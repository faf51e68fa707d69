#pragma once
// Copies rectangles of the root window into 24-bit bitmaps, through a shared-memory
// segment where the server can attach one and through plain GetImage otherwise.

#include <cstddef>

#include "platform/PlatformBitmap.h"
#include "platform/ShrinkRule.h"
#include "platform/x11/XResources.h"

namespace zelbo::x11 {

class ScreenGrabber {
 public:
  // Whether shared memory works is decided here, once, by attaching a small segment
  // and reading a pixel through it.
  ScreenGrabber(Display* display, bool allowShm);

  [[nodiscard]] bool UsesShm() const { return useShm_; }
  // False for an empty size or a visual the conversion does not handle.
  bool Grab(int left, int top, int width, int height, PlatformBitmap& out);
  // The shared-memory segment's size; 0 without one.
  [[nodiscard]] std::size_t SegmentBytes() const { return segmentBytes_; }

 private:
  // Reads the clipped area into an image; null on failure. The image is owned by
  // the grabber (shared memory) or by `plain`.
  XImage* GrabShm(int x, int y, int width, int height);
  XImage* GrabPlain(int x, int y, int width, int height, ImagePtr& plain);
  void QueryScreenSize();
  // Grab for the screen size last asked.
  bool GrabKnownScreen(int left, int top, int width, int height, PlatformBitmap& out);

  Display* display_;
  Window root_;
  Visual* visual_;
  int depth_;
  bool trueColour_;
  bool useShm_ = false;
  bool screenKnown_ = false;
  unsigned screenWidth_ = 0;
  unsigned screenHeight_ = 0;
  // Areas larger than this are read through shared memory in bands of rows (of the
  // segment held, when that is at least a quarter of this).
  static constexpr std::size_t MaxSegmentBytes = std::size_t(2) << 20;
  ShrinkRule shrink_;
  // Kept for the bands asked for (see GrabShm); the image header is remade when the
  // size changes.
  ShmSegmentPtr segment_;
  std::size_t segmentBytes_ = 0;
  ImagePtr shmImage_;
};

}  // namespace zelbo::x11
