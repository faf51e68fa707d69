#pragma once
// The tests' own X connection, apart from the backend's: it makes, paints, moves
// and destroys real windows, and reads what the server says about them, so that
// the backend is checked against the server rather than against itself.

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Types.h"

// Xlib last: its macros would clash with the headers above.
#include <X11/Xlib.h>

namespace zelbo::x11test {

struct WindowSpec {
  // Set as _NET_WM_NAME (UTF-8) unless empty.
  std::string title = "zelbo test window";
  // Set as WM_NAME (Latin-1 STRING) unless empty.
  std::string legacyTitle;
  std::string instance = "zelbo-test";
  std::string className = "ZelboTest";
  // The client area asked for, in the parent's coordinates.
  Rect rect{200, 150, 500, 350};
  Colour colour = Rgb(40, 90, 160);
  // A _NET_WM_WINDOW_TYPE atom name, or empty.
  std::string type;
  // Set as WM_TRANSIENT_FOR unless 0.
  Window transientFor = 0;
  // 0 makes a top-level window.
  Window parent = 0;
  long eventMask = 0;
};

class XClient {
 public:
  // Null when no display can be opened.
  static std::unique_ptr<XClient> Open();
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  [[nodiscard]] Display* Dpy() const { return display_; }
  [[nodiscard]] Window Root() const { return DefaultRootWindow(display_); }
  [[nodiscard]] Atom AtomOf(const char* name) const { return XInternAtom(display_, name, False); }
  void Sync() const { XSync(display_, False); }

  // Creates and maps a window; it is destroyed with the client unless destroyed
  // before.
  Window Create(const WindowSpec& spec);
  void Destroy(Window window);
  void Fill(Window window, const Rect& area, Colour colour);

  // The window's inside area in root coordinates, as the server has it.
  [[nodiscard]] Rect ClientArea(Window window) const;
  // _NET_FRAME_EXTENTS as left, right, top, bottom; absent where no window
  // manager has set them.
  [[nodiscard]] std::optional<std::array<long, 4>> FrameExtents(Window window) const;

  // The next button press or release the window receives, if one comes in time.
  std::optional<XButtonEvent> NextButtonEvent(Window window, std::chrono::milliseconds limit);
  // Drops the events already queued.
  void DrainEvents();

 private:
  explicit XClient(Display* display) : display_(display) {}
  [[nodiscard]] unsigned long PixelOf(Colour colour) const;

  Display* display_;
  std::vector<Window> windows_;
};

}  // namespace zelbo::x11test
