/*
 * Implements the desktop interface over a single X connection, which State owns together with the
 * interned atoms, the screen grabber and the key codes that Open prepares. Questions about windows
 * are answered from X properties and the window tree, inside an ErrorTrap, because another
 * program's window can vanish between two requests. State's helpers set no trap of their own and
 * rely on the calling method's. With a window manager running, its root properties decide the
 * window list and the active window; without one, the root's children and the input focus do.
 * Simulated input goes through XTest, and a button release leaves a time stamp that delays the
 * next pointer move.
 */
#include "platform/x11/X11Desktop.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>
#include <utility>

#include "platform/x11/ScreenGrabber.h"
#include "platform/x11/XResources.h"

#include <unistd.h>

// Xlib after the project's headers: its macros would clash with them.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace zelbo {

using x11::ErrorTrap;
using x11::ReadProperty;

namespace {

// The values index both AtomNames and State::atoms, so the two lists must keep the same order. The
// shell types must stay together at the end: IsShellWindow searches from FirstShellType to the end
// of the array. Another shell type needs its name appended below and the 11 raised; any other atom
// goes before FirstShellType in both lists.
enum AtomIndex {
  NetClientListStacking,
  NetSupportingWmCheck,
  NetWmName,
  Utf8String,
  CompoundText,
  NetWmState,
  NetWmStateHidden,
  WmState,
  NetFrameExtents,
  NetWmWindowType,
  NetActiveWindow,
  NetWmWindowTypeDialog,
  // The window types that belong to the desktop shell, up to AtomCount.
  FirstShellType,
  AtomCount = FirstShellType + 11,
};

// One name for each AtomIndex value, 12 ordinary ones and then 11 shell types. A name too many
// does not compile, but one too few leaves a null pointer at the end, which Open would hand to
// XInternAtoms.
constexpr std::array<const char*, AtomCount> AtomNames = {
    "_NET_CLIENT_LIST_STACKING",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_WM_NAME",
    "UTF8_STRING",
    "COMPOUND_TEXT",
    "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN",
    "WM_STATE",
    "_NET_FRAME_EXTENTS",
    "_NET_WM_WINDOW_TYPE",
    "_NET_ACTIVE_WINDOW",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_DESKTOP",
    "_NET_WM_WINDOW_TYPE_DOCK",
    "_NET_WM_WINDOW_TYPE_TOOLBAR",
    "_NET_WM_WINDOW_TYPE_MENU",
    "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
    "_NET_WM_WINDOW_TYPE_POPUP_MENU",
    "_NET_WM_WINDOW_TYPE_TOOLTIP",
    "_NET_WM_WINDOW_TYPE_COMBO",
    "_NET_WM_WINDOW_TYPE_SPLASH",
    "_NET_WM_WINDOW_TYPE_NOTIFICATION",
    "_NET_WM_WINDOW_TYPE_DND",
};

// ICCCM's WM_STATE values.
constexpr unsigned long WmStateIconic = 3;

// Latin-1 codes equal the first 256 Unicode code points, so a byte from 0x80 up becomes exactly
// two UTF-8 bytes: 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
std::string Latin1ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (c < 0x80) {
      out += char(c);
    } else {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Some programs store the terminating NUL as part of a property's text. Only NULs at the end go;
// one in the middle stays.
std::string TrimNuls(std::string text) {
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

// Scales an 8-bit channel to the width of its mask, rounded to nearest, and moves it into place.
// For value 128 and mask 0xF800 the shift is 11 and the range 31: (128 * 31 + 127) / 255 = 16, and
// 16 << 11 = 0x8000. The mask's bits must be contiguous.
std::uint32_t Channel(std::uint8_t value, unsigned long mask) {
  // Counting the trailing zeros of 0 is undefined, so an empty mask has to leave first.
  if (mask == 0) return 0;
  const int shift = __builtin_ctzl(mask);
  const unsigned long range = mask >> shift;
  return std::uint32_t(((value * range + 127) / 255) << shift);
}

// Xlib's own handler calls exit(), whose clean-up runs beside threads that still use
// the connection and can hang or crash there. Nothing of the program is worth saving
// once the display is gone.
int EndOnLostDisplay(Display* display) {
  // _exit does not flush stdio's buffers, so output still waiting in stdout would be lost without
  // this.
  std::fflush(stdout);
  std::fprintf(stderr, "zelbo: the X display %s went away; ending\n", DisplayString(display));
  ::_exit(1);
}

}  // namespace

// The connection and what was looked up on it at opening, plus the helpers the public methods
// share. Members are destroyed in reverse order, which is why the display has to stay first.
struct X11Desktop::State {
  x11::DisplayPtr display;  // first: everything below goes before the connection closes
  // The same connection as `display`, borrowed for passing to Xlib; it is never closed through
  // this pointer.
  Display* d = nullptr;
  Window root = 0;
  int screen = 0;
  X11Options options;
  std::array<Atom, AtomCount> atoms{};
  std::unique_ptr<x11::ScreenGrabber> grabber;
  // A code of 0 means that the keyboard has no such key; SendKey then fails and IsKeyDown counts
  // the key as up.
  KeyCode controlLeft = 0, controlRight = 0, digit0 = 0;
  // When the last simulated button release reached the server. SendMouseButton sets it, and
  // WaitForSettle clears it at the next pointer move.
  std::optional<std::chrono::steady_clock::time_point> lastRelease;

  [[nodiscard]] Atom A(AtomIndex index) const { return atoms[std::size_t(index)]; }

  // All of the helpers below expect to run inside an ErrorTrap.

  [[nodiscard]] bool Exists(Window w) const {
    XWindowAttributes attributes;
    return w != 0 && XGetWindowAttributes(d, w, &attributes) != 0;
  }

  [[nodiscard]] bool HasWmState(Window w) const { return !ReadProperty(d, w, A(WmState), A(WmState)).Empty(); }

  // The direct children, bottom of the stack first, as XQueryTree lists them. Empty both for a
  // window without children and for one that is gone; only the caller's trap tells the two apart.
  [[nodiscard]] std::vector<Window> Children(Window w) const {
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, w, &rootReturn, &parent, &children, &count)) return {};
    // Xlib allocates the list and the caller must free it. Taking ownership before the copy frees
    // it even if the vector throws.
    x11::XDataPtr<Window> owner(children);
    return std::vector<Window>(children, children + count);
  }

  // The direct parent in the window tree, frames included. 0 for the root, which has none, and for
  // a window that is gone, so loops that climb with it end in both cases.
  [[nodiscard]] Window XParent(Window w) const {
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, w, &rootReturn, &parent, &children, &count)) return 0;
    x11::XDataPtr<Window> owner(children);
    return parent;
  }

  // The client window managed inside a frame: the frame itself when it has WM_STATE,
  // else the nearest descendant that has it; 0 when there is none.
  [[nodiscard]] Window ClientOf(Window frame) const {
    // Searches breadth first, one level of the tree at a time, so a client near the frame wins
    // over a deeper window that also has WM_STATE. Each window looked at costs requests to the
    // server.
    std::vector<Window> level{frame};
    while (!level.empty()) {
      std::vector<Window> next;
      for (Window w : level) {
        if (HasWmState(w)) return w;
        for (Window child : Children(w)) next.push_back(child);
      }
      level = std::move(next);
    }
    return 0;
  }

  // A running window manager names a window of its own in a property of the root, and that window
  // carries the same property naming itself. Both reads must agree; an id left behind by a manager
  // that has ended fails the second.
  [[nodiscard]] bool WindowManagerRuns() const {
    auto check = [this](Window w) {
      const auto ids = ReadProperty(d, w, A(NetSupportingWmCheck), XA_WINDOW).Longs();
      return ids.empty() ? Window(0) : Window(ids[0]);
    };
    const Window child = check(root);
    // A window manager that went away leaves a stale id behind.
    return child != 0 && check(child) == child;
  }

  [[nodiscard]] bool HasAtom(Window w, AtomIndex property, Atom wanted) const {
    const auto items = ReadProperty(d, w, A(property), XA_ATOM).Longs();
    return std::find(items.begin(), items.end(), wanted) != items.end();
  }

  [[nodiscard]] bool Hidden(Window w) const { return HasAtom(w, NetWmState, A(NetWmStateHidden)); }

  // Top-level: managed (WM_STATE) or a direct child of the root.
  [[nodiscard]] Window Parent(Window w) const {
    // A failed query also gives 0, which looks like a top-level window. Callers therefore check
    // the trap afterwards, or Exists beforehand.
    if (w == root || HasWmState(w)) return 0;
    const Window parent = XParent(w);
    return parent == root ? 0 : parent;
  }

  // The instance name, then the class name. WM_CLASS holds both, each ended by a NUL: the bytes
  // "one", NUL, "Two", NUL give {"one", "Two"}. Without a NUL the whole text counts as the
  // instance and the class is empty; a missing property leaves both empty.
  [[nodiscard]] std::pair<std::string, std::string> ClassHint(Window w) const {
    const std::string bytes = ReadProperty(d, w, XA_WM_CLASS, XA_STRING).Bytes();
    const std::size_t split = bytes.find('\0');
    if (split == std::string::npos) return {TrimNuls(bytes), {}};
    return {bytes.substr(0, split), TrimNuls(bytes.substr(split + 1))};
  }

  // The window's rectangle on the screen with its border and the window manager's frame, right and
  // bottom exclusive. A 200 x 100 client at (100, 50) without a border and with extents 1, 1, 20,
  // 1 gives (99, 30, 301, 151).
  std::optional<Rect> OuterRect(Window w) const {
    Window rootReturn = 0, child = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(d, w, &rootReturn, &x, &y, &width, &height, &border, &depth)) return std::nullopt;
    if (w == root) return Rect{0, 0, int(width), int(height)};
    // XGetGeometry gives a position relative to the parent, which may be a frame. This overwrites
    // it with the root position of the window's inner corner, just inside the border, hence the
    // subtraction of the border below.
    if (!XTranslateCoordinates(d, w, root, 0, 0, &x, &y, &child)) return std::nullopt;
    const int b = int(border);
    Rect rect{x - b, y - b, x + int(width) + b, y + int(height) + b};
    // left, right, top, bottom: the window manager's decorations around a client.
    const auto extents = ReadProperty(d, w, A(NetFrameExtents), XA_CARDINAL).Longs();
    if (extents.size() == 4) {
      rect.left -= int(extents[0]);
      rect.right += int(extents[1]);
      rect.top -= int(extents[2]);
      rect.bottom += int(extents[3]);
    }
    return rect;
  }

  // Before a pointer move: lets a click just released settle.
  void WaitForSettle() {
    // The stamp is cleared before sleeping, so only the first move after a release waits. If the
    // settle time has already passed, sleep_until returns at once.
    if (!lastRelease) return;
    const auto due = *lastRelease + options.clickSettle;
    lastRelease.reset();
    std::this_thread::sleep_until(due);
  }

  // Entry i holds the logical number of physical button i + 1, or 0 for a disabled button. The
  // list is cut to the number of buttons the server reports.
  [[nodiscard]] std::vector<unsigned char> PointerMapping() const {
    std::vector<unsigned char> map(256);
    const int count = XGetPointerMapping(d, map.data(), int(map.size()));
    map.resize(std::size_t(std::max(count, 0)));
    return map;
  }

  [[nodiscard]] unsigned long PixelOf(Colour colour) const {
    const Visual* visual = DefaultVisual(d, screen);
    return Channel(RedOf(colour), visual->red_mask) | Channel(GreenOf(colour), visual->green_mask) |
           Channel(BlueOf(colour), visual->blue_mask);
  }
};

// ---- Opening -------------------------------------------------------------------------

X11Desktop::X11Desktop(std::unique_ptr<State> state) : state_(std::move(state)) {}
X11Desktop::~X11Desktop() = default;

// Returns null when the display cannot be opened or the server lacks the XTest extension, without
// which no input could be simulated. The lost-display handler is set before the first request of
// this function, so that a connection dying during the set-up is handled too.
std::unique_ptr<X11Desktop> X11Desktop::Open(const X11Options& options) {
  x11::DisplayPtr display(XOpenDisplay(options.displayName.empty() ? nullptr : options.displayName.c_str()));
  if (!display) return nullptr;
  EndProgramWhenDisplayGoes();
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display.get(), &eventBase, &errorBase, &major, &minor)) return nullptr;

  auto state = std::make_unique<State>();
  state->d = display.get();
  state->display = std::move(display);
  state->screen = DefaultScreen(state->d);
  state->root = RootWindow(state->d, state->screen);
  state->options = options;
  std::array<char*, AtomCount> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = const_cast<char*>(AtomNames[i]);
  // False asks the server to create atoms it does not know yet, so comparisons never meet a 0
  // standing for a missing name. Interning them all in one call saves a wait for each name.
  XInternAtoms(state->d, names.data(), int(names.size()), False, state->atoms.data());

  // Setting this variable to exactly "1" turns shared memory off whatever the options say; any
  // other value changes nothing.
  const char* noShm = std::getenv("ZELBO_NO_SHM");
  const bool allowShm = options.allowShm && !(noShm && std::string_view(noShm) == "1");
  state->grabber = std::make_unique<x11::ScreenGrabber>(state->d, allowShm);

  state->controlLeft = XKeysymToKeycode(state->d, XK_Control_L);
  state->controlRight = XKeysymToKeycode(state->d, XK_Control_R);
  state->digit0 = XKeysymToKeycode(state->d, XK_0);
  return std::unique_ptr<X11Desktop>(new X11Desktop(std::move(state)));
}

std::unique_ptr<Platform> CreateX11Desktop() { return X11Desktop::Open(); }

// Xlib keeps one such handler for the whole process, so this covers every display connection in
// it, not just one desktop's.
void EndProgramWhenDisplayGoes() { XSetIOErrorHandler(&EndOnLostDisplay); }

// Makes a round trip to the server. If the connection is gone, Xlib notices here and calls the
// handler that ends the program.
void X11Desktop::CheckDisplay() const { XSync(state_->d, False); }

bool X11Desktop::UsesShm() const { return state_->grabber->UsesShm(); }
std::size_t X11Desktop::SharedMemoryBytes() const { return state_->grabber->SegmentBytes(); }

bool X11Desktop::HasWindowManager() const {
  ErrorTrap trap(state_->d);
  return state_->WindowManagerRuns();
}

// ---- Windows -------------------------------------------------------------------------

std::vector<WindowHandle> X11Desktop::TopLevelWindows() const {
  // Topmost window first. Under a window manager these are the clients it manages, without their
  // frames; otherwise they are the root's direct children, including those not shown.
  const State& s = *state_;
  ErrorTrap trap(s.d);
  std::vector<WindowHandle> out;
  if (s.WindowManagerRuns()) {
    for (unsigned long w : ReadProperty(s.d, s.root, s.A(NetClientListStacking), XA_WINDOW).Longs())
      out.push_back(w);
  } else {
    for (Window w : s.Children(s.root)) out.push_back(w);
  }
  // Both lists keep the bottom first.
  std::reverse(out.begin(), out.end());
  return out;
}

// Every window below `parent`, each child directly followed by its own descendants, siblings from
// the bottom of the stack up. The lambda receives itself as an argument because it cannot name
// itself. NoWindow gives an empty list.
std::vector<WindowHandle> X11Desktop::DescendantWindows(WindowHandle parent) const {
  const State& s = *state_;
  ErrorTrap trap(s.d);
  std::vector<WindowHandle> out;
  auto walk = [&](auto& self, Window w) -> void {
    for (Window child : s.Children(w)) {
      out.push_back(child);
      self(self, child);
    }
  };
  if (parent != NoWindow) walk(walk, Window(parent));
  return out;
}

bool X11Desktop::IsWindow(WindowHandle window) const {
  ErrorTrap trap(state_->d);
  return state_->Exists(window);
}

bool X11Desktop::IsWindowVisible(WindowHandle window) const {
  const State& s = *state_;
  ErrorTrap trap(s.d);
  XWindowAttributes attributes;
  if (window == NoWindow || !XGetWindowAttributes(s.d, window, &attributes)) return false;
  // IsViewable requires the window and all its ancestors to be mapped. The hidden state is asked
  // as well because a window manager may keep a minimised window mapped.
  return attributes.map_state == IsViewable && !s.Hidden(window);
}

// Either sign is enough: the hidden state of the newer window manager hints or the iconic value in
// the older WM_STATE.
bool X11Desktop::IsMinimised(WindowHandle window) const {
  const State& s = *state_;
  if (window == NoWindow) return false;
  ErrorTrap trap(s.d);
  if (s.Hidden(window)) return true;
  const auto state = ReadProperty(s.d, window, s.A(WmState), s.A(WmState)).Longs();
  return !state.empty() && state[0] == WmStateIconic;
}

// Prefers the UTF-8 name. Failing that, WM_NAME is converted according to its stored type: Latin-1
// by hand, compound text by Xlib, and any other type, or compound text that Xlib cannot convert,
// is returned as raw bytes.
std::string X11Desktop::WindowTitle(WindowHandle window) const {
  const State& s = *state_;
  if (window == NoWindow) return {};
  ErrorTrap trap(s.d);
  const x11::Property netName = ReadProperty(s.d, window, s.A(NetWmName), s.A(Utf8String));
  if (!netName.Empty()) return TrimNuls(netName.Bytes());

  x11::Property name = ReadProperty(s.d, window, XA_WM_NAME, AnyPropertyType);
  if (name.Empty()) return {};
  if (name.type == XA_STRING) return TrimNuls(Latin1ToUtf8(name.Bytes()));
  if (name.type == s.A(CompoundText)) {
    // Borrows the bytes held by `name`, which must live until the conversion is done.
    XTextProperty text{name.data.get(), name.type, name.format, name.count};
    char** list = nullptr;
    int count = 0;
    // A negative result is an error, while a positive one counts the characters that could not be
    // converted. Accepting everything from Success up keeps a title with a few such characters.
    if (Xutf8TextPropertyToTextList(s.d, &text, &list, &count) >= Success && list) {
      std::string title = count > 0 && list[0] ? list[0] : "";
      XFreeStringList(list);
      return title;
    }
  }
  return TrimNuls(name.Bytes());
}

std::string X11Desktop::WindowClass(WindowHandle window) const {
  if (window == NoWindow) return {};
  ErrorTrap trap(state_->d);
  return state_->ClassHint(window).second;
}

// WM_CLASS is written as a whole, so the present instance name is read first and written back with
// the new class. The local strings exist because XClassHint wants writable, NUL-terminated text.
void X11Desktop::SetWindowClass(WindowHandle window, std::string_view className) {
  if (window == NoWindow) return;
  const State& s = *state_;
  ErrorTrap trap(s.d);
  std::string instance = s.ClassHint(window).first;
  std::string name(className);
  XClassHint hint;
  hint.res_name = instance.data();
  hint.res_class = name.data();
  XSetClassHint(s.d, Window(window), &hint);
  XFlush(s.d);
}

std::string X11Desktop::WindowInstance(WindowHandle window) const {
  if (window == NoWindow) return {};
  ErrorTrap trap(state_->d);
  return state_->ClassHint(window).first;
}

// `rect` is written only on success. The trap is checked too, since the window may vanish after
// its geometry was read.
bool X11Desktop::GetWindowRect(WindowHandle window, Rect& rect) const {
  if (window == NoWindow) return false;
  ErrorTrap trap(state_->d);
  const std::optional<Rect> outer = state_->OuterRect(window);
  if (!outer || trap.Failed()) return false;
  rect = *outer;
  return true;
}

WindowHandle X11Desktop::ParentWindow(WindowHandle window) const {
  if (window == NoWindow) return NoWindow;
  ErrorTrap trap(state_->d);
  const Window parent = state_->Parent(window);
  return trap.Failed() ? NoWindow : parent;
}

WindowHandle X11Desktop::DesktopWindow() const { return state_->root; }

// Finds the root's child under the point, swaps a frame for the client inside it, then goes down
// to the deepest visible child there. A point on the title bar gives the client itself. A pass
// disturbed by an X error is repeated, three in all, and then the root is the answer.
WindowHandle X11Desktop::WindowFromPoint(Point screen) const {
  const State& s = *state_;
  // A window that vanishes half-way spoils the answer: ask again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    ErrorTrap trap(s.d);
    int x = 0, y = 0;
    Window top = 0;
    // Translating from the root to itself leaves the coordinates as they are; it is called for
    // `top`, the root's child at that point, or 0 over the bare background.
    if (!XTranslateCoordinates(s.d, s.root, s.root, screen.x, screen.y, &x, &y, &top)) break;
    if (top == 0) return s.root;
    // The frame (or title bar) stands for the client inside it; an unmanaged window
    // stands for itself.
    Window found = s.ClientOf(top);
    if (found == 0) found = top;
    // Into the client's own children, as deep as the point goes. Children are
    // clipped by their parent, so only a point inside the client can be on one.
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(s.d, found, &attributes)) continue;
    Window child = 0;
    // From here x and y are relative to the client, which the bounds test on the next line needs.
    XTranslateCoordinates(s.d, s.root, found, screen.x, screen.y, &x, &y, &child);
    bool descend = x >= 0 && y >= 0 && x < attributes.width && y < attributes.height;
    Window current = found;
    while (descend && child != 0) {
      // Input-only windows show nothing.
      if (!XGetWindowAttributes(s.d, child, &attributes) || attributes.c_class == InputOnly) break;
      current = child;
      // Asks the window just entered for its own child at the point. A child of 0 ends the loop,
      // with `current` the deepest window reached.
      descend = XTranslateCoordinates(s.d, s.root, current, screen.x, screen.y, &x, &y, &child) != 0;
    }
    if (!trap.Failed()) return current;
  }
  return s.root;
}

// Under a window manager this is the root's active-window property. Otherwise it starts from the
// window with the input focus, often one deep inside a program, and climbs until the next parent
// is the root.
WindowHandle X11Desktop::ForegroundWindow() const {
  const State& s = *state_;
  ErrorTrap trap(s.d);
  if (s.WindowManagerRuns()) {
    const auto active = ReadProperty(s.d, s.root, s.A(NetActiveWindow), XA_WINDOW).Longs();
    return active.empty() ? NoWindow : WindowHandle(active[0]);
  }
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(s.d, &focus, &revert);
  // None and PointerRoot are special focus values and not windows, so they must not reach the
  // climb below.
  if (focus == None || focus == PointerRoot || focus == s.root) return NoWindow;
  for (Window parent = s.XParent(focus); parent != 0 && parent != s.root; parent = s.XParent(focus))
    focus = parent;
  return trap.Failed() ? NoWindow : focus;
}

// Accepts only an existing top-level window that is not minimised. True means that the request
// raised no X error; a window manager may still decline to activate the window.
bool X11Desktop::SetForegroundWindow(WindowHandle window) {
  const State& s = *state_;
  if (window == NoWindow || window == s.root) return false;
  // Asked to activate a minimised window, the window manager restores it; Windows
  // activates it and leaves it minimised. A window the user minimised stays so.
  if (IsMinimised(window)) return false;
  ErrorTrap trap(s.d);
  if (!s.Exists(window) || s.Parent(window) != 0) return false;
  if (s.WindowManagerRuns()) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = s.A(NetActiveWindow);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;  // from a pager: not subject to focus-stealing rules
    event.xclient.data.l[1] = CurrentTime;
    // The message goes to the root with the masks that a window manager listens on there, so the
    // manager receives it and not the target window.
    XSendEvent(s.d, s.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  } else {
    // With no manager to ask, the window is raised and focused directly. The server refuses focus
    // to a window that is not viewable, and the trap turns that into false.
    XRaiseWindow(s.d, window);
    XSetInputFocus(s.d, window, RevertToParent, CurrentTime);
  }
  return !trap.Failed();
}

// Returns the topmost match. Both texts must be equal in full, case included, and an empty one
// matches only an empty class or title. The title is read only for windows whose class fits.
WindowHandle X11Desktop::FindWindow(std::string_view className, std::string_view title) const {
  for (WindowHandle window : TopLevelWindows())
    if (WindowClass(window) == className && WindowTitle(window) == title) return window;
  return NoWindow;
}

// Compares without regard to ASCII case, so the entries of the list must be lower case. A longer
// name counts only if a hyphen follows the entry directly.
bool IsBrowserClassName(std::string_view name) {
  static constexpr std::array<std::string_view, 11> browsers = {
      "chromium", "chromium-browser", "google-chrome", "chrome", "firefox", "navigator",
      "microsoft-edge", "brave", "brave-browser", "vivaldi", "opera"};
  std::string lower(name);
  // tolower is undefined for negative values, which plain char can give for bytes from 0x80 up;
  // hence the cast.
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  return std::any_of(browsers.begin(), browsers.end(), [&](std::string_view browser) {
    // "-beta", "-esr", "-stable" and the like name channels of the same browser.
    return lower == browser || (lower.starts_with(browser) && lower.size() > browser.size() &&
                                lower[browser.size()] == '-');
  });
}

bool X11Desktop::IsBrowserWindow(WindowHandle window) const {
  if (window == NoWindow) return false;
  ErrorTrap trap(state_->d);
  const auto [instance, className] = state_->ClassHint(window);
  return IsBrowserClassName(className) || IsBrowserClassName(instance);
}

bool X11Desktop::IsShellWindow(WindowHandle window) const {
  const State& s = *state_;
  if (window == NoWindow) return false;
  if (window == s.root) return true;
  ErrorTrap trap(s.d);
  const auto types = ReadProperty(s.d, window, s.A(NetWmWindowType), XA_ATOM).Longs();
  // A window may list several types in order of preference; one shell type among them is enough.
  return std::any_of(types.begin(), types.end(), [&](unsigned long type) {
    return std::find(s.atoms.begin() + FirstShellType, s.atoms.end(), type) != s.atoms.end();
  });
}

bool X11Desktop::IsDialogWindow(WindowHandle window) const {
  const State& s = *state_;
  if (window == NoWindow || window == s.root) return false;
  ErrorTrap trap(s.d);
  if (s.HasAtom(window, NetWmWindowType, s.A(NetWmWindowTypeDialog))) return true;
  // A window transient for another (or, naming the root, for its whole group) is that
  // program's dialog, whether or not it says so in its type.
  const auto owner = ReadProperty(s.d, window, XA_WM_TRANSIENT_FOR, XA_WINDOW).Longs();
  return !owner.empty() && owner[0] != 0;
}

// ---- Pointer and keyboard ------------------------------------------------------------

Point X11Desktop::CursorPos() const {
  const State& s = *state_;
  Window rootReturn = 0, child = 0;
  int x = 0, y = 0, winX = 0, winY = 0;
  unsigned mask = 0;
  XQueryPointer(s.d, s.root, &rootReturn, &child, &x, &y, &winX, &winY, &mask);
  return {x, y};
}

// Waits out a recent release first, then warps the pointer. Xlib buffers requests, so without the
// flush the move could stay unsent until some later call.
void X11Desktop::SetCursorPos(Point screen) {
  State& s = *state_;
  s.WaitForSettle();
  XWarpPointer(s.d, None, s.root, 0, 0, 0, 0, screen.x, screen.y);
  XFlush(s.d);
}

bool X11Desktop::SendMouseMove(Point screen) {
  State& s = *state_;
  s.WaitForSettle();
  const bool sent = XTestFakeMotionEvent(s.d, s.screen, screen.x, screen.y, CurrentTime) != 0;
  XFlush(s.d);
  return sent;
}

namespace {

// XTest presses physical buttons; the pointer mapping turns them into logical ones.
unsigned PhysicalButton(MouseButton button) {
  switch (button) {
    case MouseButton::Left: return 1;
    case MouseButton::Middle: return 2;
    case MouseButton::Right: return 3;
  }
  // Reached only by a value outside the enumeration, which is treated as the left button.
  return 1;
}

}  // namespace

bool X11Desktop::SendMouseButton(MouseButton button, bool down) {
  State& s = *state_;
  const bool sent = XTestFakeButtonEvent(s.d, PhysicalButton(button), down ? True : False, CurrentTime) != 0;
  // Wait until the server has made the event, so that the settle time after a release
  // counts from when the browser could first see it, however busy the server is.
  XSync(s.d, False);
  if (!down) s.lastRelease = std::chrono::steady_clock::now();
  return sent;
}

bool X11Desktop::SendKey(Key key, bool down) {
  State& s = *state_;
  // Every key but Control is sent as the digit 0, so a new Key value needs its own case here and
  // in IsKeyDown.
  const KeyCode code = key == Key::Control ? s.controlLeft : s.digit0;
  if (code == 0) return false;
  const bool sent = XTestFakeKeyEvent(s.d, code, down ? True : False, CurrentTime) != 0;
  XFlush(s.d);
  return sent;
}

// Answers for the physical button, the same one SendMouseButton presses. With the mapping 3, 2, 1
// the left button is physical 1 and logical 3, so the bit tested is Button1Mask << 2.
bool X11Desktop::IsButtonDown(MouseButton button) const {
  const State& s = *state_;
  Window rootReturn = 0, child = 0;
  int x = 0, y = 0, winX = 0, winY = 0;
  unsigned mask = 0;
  XQueryPointer(s.d, s.root, &rootReturn, &child, &x, &y, &winX, &winY, &mask);
  // The mask holds logical buttons: find the one this physical button stands for.
  const std::vector<unsigned char> map = s.PointerMapping();
  const unsigned physical = PhysicalButton(button);
  if (physical > map.size()) return false;
  const unsigned logical = map[physical - 1];
  // A disabled button maps to 0, which would make the shift negative, and the state mask has bits
  // for buttons 1 to 5 only.
  return logical >= 1 && logical <= 5 && (mask & (Button1Mask << (logical - 1))) != 0;
}

bool X11Desktop::IsKeyDown(Key key) const {
  const State& s = *state_;
  char keys[32] = {};
  XQueryKeymap(s.d, keys);
  // The server returns 256 bits, one for each key code: code 37 is bit 5 of byte 4.
  auto held = [&](KeyCode code) { return code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0; };
  return key == Key::Control ? held(s.controlLeft) || held(s.controlRight) : held(s.digit0);
}

// True only when the outer two buttons are exchanged, physical 1 acting as 3 and physical 3 as 1.
// Other mappings, and mice with fewer than three buttons, count as not swapped.
bool X11Desktop::ButtonsSwapped() const {
  const std::vector<unsigned char> map = state_->PointerMapping();
  return map.size() >= 3 && map[0] == 3 && map[2] == 1;
}

Size X11Desktop::ScreenSize() const {
  const State& s = *state_;
  Window rootReturn = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  // Asked each time: the screen may be resized while the program runs.
  XGetGeometry(s.d, s.root, &rootReturn, &x, &y, &width, &height, &border, &depth);
  return {int(width), int(height)};
}

// ---- Screen --------------------------------------------------------------------------

bool X11Desktop::CaptureScreen(int left, int top, int width, int height, PlatformBitmap& out) {
  return state_->grabber->Grab(left, top, width, height, out);
}

// `inclusive` is relative to the outer corner of the window, decorations included, and its right
// and bottom edges are drawn. The lines go straight onto the screen and nothing here removes them.
void X11Desktop::DrawFrame(WindowHandle window, const Rect& inclusive, Colour pen) {
  State& s = *state_;
  if (inclusive.right < inclusive.left || inclusive.bottom < inclusive.top) return;
  ErrorTrap trap(s.d);
  Point origin;
  if (window != s.root) {
    const std::optional<Rect> rect = s.OuterRect(window);
    if (!rect || trap.Failed()) return;
    origin = {rect->left, rect->top};
  }
  XGCValues values{};
  values.foreground = s.PixelOf(pen);
  // Without this the server clips drawing on the root wherever a child window covers it, and the
  // frame would be hidden by the very window it marks.
  values.subwindow_mode = IncludeInferiors;
  x11::GcPtr gc(XCreateGC(s.d, s.root, GCForeground | GCSubwindowMode, &values), x11::GcFreer{s.d});
  // XDrawRectangle covers one pixel more than the width it is given, which suits inclusive edges:
  // left 10 and right 19 pass a width of 9 and draw columns 10 to 19.
  XDrawRectangle(s.d, s.root, gc.get(), origin.x + inclusive.left, origin.y + inclusive.top,
                 unsigned(inclusive.right - inclusive.left), unsigned(inclusive.bottom - inclusive.top));
  XFlush(s.d);
}

// ---- Time ----------------------------------------------------------------------------

std::uint32_t X11Desktop::TickCount() const {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return std::uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void X11Desktop::Sleep(std::uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The time point carries no time zone, and none is applied here.
std::chrono::system_clock::time_point X11Desktop::LocalTime() const { return std::chrono::system_clock::now(); }

}  // namespace zelbo
