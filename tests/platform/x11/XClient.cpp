/*
 * Gives the tests a second connection to the X server, through which they make real windows and
 * ask the server about them. Xlib buffers requests, so creating, destroying and painting each end
 * in a round trip, and the server has handled the request before the test looks at its effect.
 * Top-level windows are kept in a list that the destructor works through before it closes the
 * connection. Colours are converted to pixel values with the channel masks of the default visual.
 */
#include "tests/platform/x11/XClient.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <thread>

namespace zelbo::x11test {

namespace {

// The default handler exits the process; a test's stray request must not.
int ReportError(Display* display, XErrorEvent* event) {
  char text[256] = {};
  XGetErrorText(display, event->error_code, text, sizeof text);
  std::fprintf(stderr, "X error on the test connection: %s (request %d)\n", text, int(event->request_code));
  // Xlib ignores the value; returning at all is what lets the test go on.
  return 0;
}

// Scales 0..255 to the width of the mask, rounding to nearest, and moves it into place. With mask
// 0xF800 the maximum is 31, so 90 becomes (90 * 31 + 127) / 255 = 11, then is shifted by 11. The
// mask must not be 0, for which __builtin_ctzl is undefined.
unsigned long Channel(std::uint8_t value, unsigned long mask) {
  const int shift = __builtin_ctzl(mask);
  return ((value * (mask >> shift) + 127) / 255) << shift;
}

}  // namespace

std::unique_ptr<XClient> XClient::Open() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return nullptr;
  // The handler belongs to the process, not to this display, so it also receives errors from other
  // connections.
  XSetErrorHandler(&ReportError);
  return std::unique_ptr<XClient>(new XClient(display));
}

XClient::~XClient() {
  for (Window w : windows_) XDestroyWindow(display_, w);
  XCloseDisplay(display_);
}

unsigned long XClient::PixelOf(Colour colour) const {
  const Visual* visual = DefaultVisual(display_, DefaultScreen(display_));
  return Channel(RedOf(colour), visual->red_mask) | Channel(GreenOf(colour), visual->green_mask) |
         Channel(BlueOf(colour), visual->blue_mask);
}

Window XClient::Create(const WindowSpec& spec) {
  const bool topLevel = spec.parent == 0;
  const Window w = XCreateSimpleWindow(display_, topLevel ? Root() : spec.parent, spec.rect.left, spec.rect.top,
                                       unsigned(spec.rect.Width()), unsigned(spec.rect.Height()), 0, 0,
                                       PixelOf(spec.colour));
  if (!spec.title.empty()) {
    XChangeProperty(display_, w, AtomOf("_NET_WM_NAME"), AtomOf("UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(spec.title.data()), int(spec.title.size()));
  }
  if (!spec.legacyTitle.empty()) {
    XChangeProperty(display_, w, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(spec.legacyTitle.data()), int(spec.legacyTitle.size()));
  }
  // XClassHint wants writable char pointers, hence the copies of the const spec's strings.
  std::string instance = spec.instance, className = spec.className;
  XClassHint hint{instance.data(), className.data()};
  XSetClassHint(display_, w, &hint);
  if (!spec.type.empty()) {
    // Format 32 data is passed to Xlib as an array of longs, whatever their size; Atom is an
    // unsigned long, so its address will do.
    const Atom type = AtomOf(spec.type.c_str());
    XChangeProperty(display_, w, AtomOf("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&type), 1);
  }
  if (spec.transientFor != 0) XSetTransientForHint(display_, w, spec.transientFor);
  if (topLevel) {
    // Placed where asked: a window manager otherwise picks the place itself.
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = spec.rect.left;
    hints.y = spec.rect.top;
    hints.width = spec.rect.Width();
    hints.height = spec.rect.Height();
    XSetWMNormalHints(display_, w, &hints);
    // Child windows are not listed, because the server destroys them along with their parent.
    windows_.push_back(w);
  }
  if (spec.eventMask) XSelectInput(display_, w, spec.eventMask);
  // Mapped last, since a window manager reads the title, class, type and size hints when it
  // handles the map request.
  XMapWindow(display_, w);
  Sync();
  return w;
}

void XClient::Destroy(Window window) {
  XDestroyWindow(display_, window);
  // Taken off the list so that the destructor does not destroy it a second time.
  windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
  Sync();
}

void XClient::Fill(Window window, const Rect& area, Colour colour) {
  GC gc = XCreateGC(display_, window, 0, nullptr);
  XSetForeground(display_, gc, PixelOf(colour));
  XFillRectangle(display_, window, gc, area.left, area.top, unsigned(area.Width()), unsigned(area.Height()));
  XFreeGC(display_, gc);
  Sync();
}

Rect XClient::ClientArea(Window window) const {
  XWindowAttributes attributes{};
  XGetWindowAttributes(display_, window, &attributes);
  int x = 0, y = 0;
  Window child = 0;
  // The attributes give a position relative to the parent, which may be a window manager's frame,
  // so the inside corner is translated to the root instead.
  XTranslateCoordinates(display_, window, Root(), 0, 0, &x, &y, &child);
  return {x, y, x + attributes.width, y + attributes.height};
}

std::optional<std::array<long, 4>> XClient::FrameExtents(Window window) const {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(display_, window, AtomOf("_NET_FRAME_EXTENTS"), 0, 4, False, XA_CARDINAL, &type, &format,
                     &count, &remaining, &data);
  std::optional<std::array<long, 4>> extents;
  if (data && format == 32 && count == 4) {
    const auto* items = reinterpret_cast<const long*>(data);
    extents = std::array<long, 4>{items[0], items[1], items[2], items[3]};
  }
  if (data) XFree(data);
  return extents;
}

std::optional<XButtonEvent> XClient::NextButtonEvent(Window window, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  XEvent event;
  for (;;) {
    // This check does not block, and it comes before the deadline test, so even a limit of 0 looks
    // once. The window must have selected button events through its eventMask.
    if (XCheckWindowEvent(display_, window, ButtonPressMask | ButtonReleaseMask, &event)) return event.xbutton;
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void XClient::DrainEvents() {
  XSync(display_, True);
}

}  // namespace zelbo::x11test
