#pragma once
// Owners for the X resources the backend holds, and the error trap. Private to the
// x11 backend: it pulls in Xlib, whose macros (None, Bool, Status, ...) must stay out
// of every header the core or the UI includes.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zelbo::x11 {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// Anything Xlib hands back to be released with XFree: property data, child lists,
// class hint strings.
struct XFreeDeleter {
  void operator()(void* data) const { XFree(data); }
};
template <class T>
using XDataPtr = std::unique_ptr<T, XFreeDeleter>;

// An image whose pixels live in a shared-memory segment must not free them: the
// segment's owner does.
struct ImageDestroyer {
  bool ownsPixels = true;
  void operator()(XImage* image) const {
    if (!ownsPixels) image->data = nullptr;
    XDestroyImage(image);
  }
};
using ImagePtr = std::unique_ptr<XImage, ImageDestroyer>;

// A shared-memory segment attached to the server and to this process.
struct ShmSegmentDetacher {
  Display* display = nullptr;
  void operator()(XShmSegmentInfo* segment) const;
};
using ShmSegmentPtr = std::unique_ptr<XShmSegmentInfo, ShmSegmentDetacher>;

// A new segment of `bytes` bytes, attached on both sides and already marked for
// removal, so that nothing outlives the two attachments. Null when the server cannot
// attach it (a display on another machine, or no MIT-SHM).
ShmSegmentPtr CreateShmSegment(Display* display, std::size_t bytes);

struct GcFreer {
  Display* display = nullptr;
  void operator()(GC gc) const { XFreeGC(display, gc); }
};
using GcPtr = std::unique_ptr<std::remove_pointer_t<GC>, GcFreer>;

// Turns X protocol errors into a flag for its scope: a window may vanish between
// two requests, and that must be an ordinary "no", never the default handler's exit.
// Syncs on entry (earlier errors are not ours) and on exit (ours have all arrived).
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display);
  ~ErrorTrap();
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

  // Whether an error has arrived so far; syncs first so that it is up to date.
  [[nodiscard]] bool Failed();
  [[nodiscard]] int FirstErrorCode() const { return firstError_; }

 private:
  static int Handle(Display* display, XErrorEvent* event);

  Display* display_;
  int firstError_ = 0;
  int (*previousHandler_)(Display*, XErrorEvent*) = nullptr;
  ErrorTrap* outer_ = nullptr;
};

// A window property as Xlib returns it. Format-32 items arrive as longs.
struct Property {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  XDataPtr<unsigned char> data;

  [[nodiscard]] bool Empty() const { return count == 0 || !data; }
  [[nodiscard]] std::string Bytes() const;
  [[nodiscard]] std::vector<unsigned long> Longs() const;
};

// Reads the whole property (any type when `type` is AnyPropertyType); empty when the
// window or the property does not exist. Call inside an ErrorTrap.
Property ReadProperty(Display* display, Window window, Atom name, Atom type);

}  // namespace zelbo::x11
