/*
 * Keeps a whole desktop in memory: a map from handle to window, a top-first list of top-level
 * windows and, in each window, a child list whose last entry is on top. Queries and captures walk
 * those lists, while input calls change the pointer, button or key state and then log an event to
 * the listeners. One virtual clock, now_, drives everything timed: Advance runs world events,
 * PumpMessages runs posted messages and due timers, and RunUntil alternates the two. Callbacks may
 * call back into the desktop, so the loops that run them work on copies or look entries up again.
 */
#include "platform/sim/SimDesktop.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "platform/WindowsRules.h"

namespace zelbo {

namespace {

// Rectangles that do not meet give an inverted result: columns 0-10 and 20-30 give left 20, right
// 10. Further intersections keep it empty, so testing IsEmpty once at the end is enough.
Rect Intersect(const Rect& a, const Rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

bool IsEmpty(const Rect& r) { return r.left >= r.right || r.top >= r.bottom; }

Rect Placed(Point origin, const PlatformBitmap& bitmap) {
  return {origin.x, origin.y, origin.x + bitmap.Width(), origin.y + bitmap.Height()};
}

// 24 bits per pixel, the depth CaptureScreen also uses, so Blit can copy whole rows between them.
PlatformBitmap Filled(const Rect& rect, Colour colour) {
  PlatformBitmap pixels = PlatformBitmap::Create(rect.Width(), rect.Height(), 24);
  pixels.Fill(colour);
  return pixels;
}

// Copies the part of `source` (its top-left at screen point `sourceOrigin`) that lies
// inside `clip` into `out` (its top-left at `outOrigin`). PlatformBitmap::Draw has no
// source clipping, and children are clipped to their parents.
void Blit(PlatformBitmap& out, Point outOrigin, const PlatformBitmap& source, Point sourceOrigin,
          const Rect& clip) {
  // Clipping to both bitmaps as well as to `clip` keeps every row and column index below inside
  // both buffers. With the source at x 100 and the output at x 90, an unclipped copy reads from
  // column 0 and writes from column 10.
  const Rect area = Intersect(Intersect(clip, Placed(sourceOrigin, source)), Placed(outOrigin, out));
  if (IsEmpty(area)) return;
  if (out.BitsPerPixel() == 24 && source.BitsPerPixel() == 24) {
    const auto bytes = std::size_t(area.Width()) * 3;
    for (int y = area.top; y < area.bottom; ++y) {
      std::copy_n(source.RowFromTop(y - sourceOrigin.y) + std::size_t(area.left - sourceOrigin.x) * 3,
                  bytes, out.RowFromTop(y - outOrigin.y) + std::size_t(area.left - outOrigin.x) * 3);
    }
    return;
  }
  // Reached when either bitmap has another depth, for instance after a caller assigned a different
  // bitmap through Pixels().
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      out.SetPixel(x - outOrigin.x, y - outOrigin.y, source.GetPixel(x - sourceOrigin.x, y - sourceOrigin.y));
}

}  // namespace

SimDesktop::SimDesktop(Size screen)
    : screen_(screen),
      localBase_(std::chrono::sys_days{std::chrono::year{2024} / std::chrono::January / 1}) {
  // The desktop has an entry in windows_ but none in stacking_, so TopLevelWindows leaves it out
  // and CaptureScreen paints it on its own, beneath the rest.
  desktop_ = nextHandle_++;
  Window& desktop = windows_[desktop_];
  desktop.className = "#32769";
  desktop.rect = {0, 0, screen.width, screen.height};
  desktop.shell = true;
  desktop.fill = Rgb(0, 0x80, 0x80);
  desktop.pixels = Filled(desktop.rect, desktop.fill);
}

// ---- Windows ---------------------------------------------------------------------

const SimDesktop::Window* SimDesktop::Find(WindowHandle window) const {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : &it->second;
}

// The pointer survives adding or closing other windows, because unordered_map does not move its
// elements; it dies when this window is erased. NoWindow is never a key, so it gives null.
SimDesktop::Window* SimDesktop::Find(WindowHandle window) {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : &it->second;
}

SimDesktop::Window& SimDesktop::Get(WindowHandle window) {
  Window* w = Find(window);
  if (!w) throw std::out_of_range("SimDesktop: not a window");
  return *w;
}

// The desktop's parent is NoWindow too, which would give stacking_, where it is not listed.
// Callers that search the list for the window must turn the desktop away first.
std::vector<WindowHandle>& SimDesktop::SiblingsOf(const Window& window) {
  return window.parent == NoWindow ? stacking_ : Get(window.parent).children;
}

std::vector<WindowHandle> SimDesktop::TopLevelWindows() const { return stacking_; }

// Lists each child directly before its own descendants, in painting order. The unchecked Find
// relies on child lists naming only existing windows, which AddWindow and Close maintain.
void SimDesktop::AppendDescendants(const Window& window, std::vector<WindowHandle>& out) const {
  for (WindowHandle child : window.children) {
    out.push_back(child);
    AppendDescendants(*Find(child), out);
  }
}

std::vector<WindowHandle> SimDesktop::DescendantWindows(WindowHandle parent) const {
  std::vector<WindowHandle> out;
  if (parent == desktop_) {
    // Every window descends from the desktop.
    for (WindowHandle top : stacking_) {
      out.push_back(top);
      AppendDescendants(*Find(top), out);
    }
  } else if (const Window* w = Find(parent)) {
    AppendDescendants(*w, out);
  }
  return out;
}

bool SimDesktop::IsWindow(WindowHandle window) const { return Find(window) != nullptr; }

bool SimDesktop::IsWindowVisible(WindowHandle window) const {
  // As on a real desktop, a child of a hidden window is not visible either.
  for (const Window* w = Find(window); w; w = Find(w->parent))
    if (!w->visible) return false;
  // An unknown handle never enters the loop, so it is this test that makes the answer false.
  return IsWindow(window);
}

bool SimDesktop::IsMinimised(WindowHandle window) const {
  const Window* w = Find(window);
  return w && w->minimised;
}

std::string SimDesktop::WindowTitle(WindowHandle window) const {
  const Window* w = Find(window);
  return w ? w->title : std::string();
}

std::string SimDesktop::WindowClass(WindowHandle window) const {
  const Window* w = Find(window);
  return w ? w->className : std::string();
}

bool SimDesktop::GetWindowRect(WindowHandle window, Rect& rect) const {
  const Window* w = Find(window);
  if (!w) return false;
  rect = w->rect;
  return true;
}

WindowHandle SimDesktop::ParentWindow(WindowHandle window) const {
  const Window* w = Find(window);
  return w ? w->parent : NoWindow;
}

// The window must exist. A child is reached only through a parent that contains the point, so
// parts sticking out of the parent are not hit, matching the clipping in Paint. A hidden or
// minimised child is skipped with its whole subtree.
WindowHandle SimDesktop::DeepestAt(WindowHandle window, Point screen) const {
  const Window& w = *Find(window);
  // The last child is painted last, so it is the one seen.
  for (auto it = w.children.rbegin(); it != w.children.rend(); ++it) {
    const Window& child = *Find(*it);
    if (Shown(child) && child.rect.Contains(screen)) return DeepestAt(*it, screen);
  }
  return window;
}

WindowHandle SimDesktop::WindowFromPoint(Point screen) const {
  for (WindowHandle top : stacking_) {
    const Window& w = *Find(top);
    if (Shown(w) && w.rect.Contains(screen)) return DeepestAt(top, screen);
  }
  // Also the answer for a point off the screen that no window covers.
  return desktop_;
}

// A minimised window is accepted and stays minimised; a child, a hidden window or the desktop is
// refused and nothing changes.
bool SimDesktop::SetForegroundWindow(WindowHandle window) {
  const Window* w = Find(window);
  if (!w || window == desktop_ || w->parent != NoWindow || !w->visible) return false;
  foreground_ = window;
  Raise(window);
  return true;
}

// Both strings must match exactly, case included. Among several matches the topmost wins, and
// children are not searched.
WindowHandle SimDesktop::FindWindow(std::string_view className, std::string_view title) const {
  for (WindowHandle top : stacking_) {
    const Window& w = *Find(top);
    if (w.className == className && w.title == title) return top;
  }
  return NoWindow;
}

bool SimDesktop::IsBrowserWindow(WindowHandle window) const { return IsWindowsBrowser(*this, window); }

bool SimDesktop::IsShellWindow(WindowHandle window) const {
  const Window* w = Find(window);
  return w && w->shell;
}

bool SimDesktop::IsDialogWindow(WindowHandle window) const {
  const Window* w = Find(window);
  return w && w->dialog;
}

WindowHandle SimDesktop::AddWindow(SimWindowSpec request) {
  // Top-level windows are stored with NoWindow as parent, which is what SiblingsOf, Raise and
  // SetForegroundWindow test for.
  if (request.parent == desktop_) request.parent = NoWindow;
  if (request.parent != NoWindow && !IsWindow(request.parent))
    throw std::invalid_argument("SimDesktop::AddWindow: parent is not a window");
  // Taken after the parent check, so a refused request uses up no handle. The counter only rises,
  // which keeps closed handles from naming a new window.
  const WindowHandle handle = nextHandle_++;
  Window w;
  w.className = std::move(request.className);
  w.title = std::move(request.title);
  w.rect = request.rect;
  w.visible = request.visible;
  w.minimised = request.minimised;
  w.shell = request.shell;
  w.dialog = request.dialog;
  w.parent = request.parent;
  w.fill = request.fill;
  w.pixels = Filled(request.rect, request.fill);
  if (w.parent == NoWindow)
    stacking_.insert(stacking_.begin(), handle);
  else
    Get(w.parent).children.push_back(handle);
  windows_.emplace(handle, std::move(w));
  return handle;
}

bool SimDesktop::Close(WindowHandle window) {
  Window* w = Find(window);
  if (!w || window == desktop_) return false;
  // Only the closed window has to leave a sibling list that lives on; its descendants' lists
  // disappear with their parents.
  std::vector<WindowHandle>& siblings = SiblingsOf(*w);
  siblings.erase(std::find(siblings.begin(), siblings.end(), window));
  std::vector<WindowHandle> gone{window};
  // Collected before anything is erased, since the walk needs the child lists of the windows about
  // to go.
  AppendDescendants(*w, gone);
  for (WindowHandle h : gone) {
    // The foreground does not pass to another window; it stays NoWindow until someone sets it.
    if (foreground_ == h) foreground_ = NoWindow;
    windows_.erase(h);
  }
  return true;
}

void SimDesktop::SetTitle(WindowHandle window, std::string title) { Get(window).title = std::move(title); }

void SimDesktop::SetClassName(WindowHandle window, std::string className) {
  Get(window).className = std::move(className);
}

// Rectangles are in screen coordinates and children are not touched here, so moving a parent
// leaves its children where they were on the screen.
void SimDesktop::SetRect(WindowHandle window, const Rect& rect) {
  Window& w = Get(window);
  // Compared before w.rect is overwritten, as the old size is needed to tell a move from a resize.
  if (rect.Width() != w.rect.Width() || rect.Height() != w.rect.Height()) w.pixels = Filled(rect, w.fill);
  w.rect = rect;
}

void SimDesktop::SetVisible(WindowHandle window, bool visible) { Get(window).visible = visible; }
void SimDesktop::SetMinimised(WindowHandle window, bool minimised) { Get(window).minimised = minimised; }
void SimDesktop::SetShell(WindowHandle window, bool shell) { Get(window).shell = shell; }

// The reference lasts until the window is closed. A resize through SetRect replaces the bitmap's
// contents but not the object.
PlatformBitmap& SimDesktop::Pixels(WindowHandle window) { return Get(window).pixels; }

void SimDesktop::SetBackground(Colour colour) {
  Window& desktop = Get(desktop_);
  desktop.fill = colour;
  // Covers the whole background, including whatever was drawn on it through Pixels().
  desktop.pixels.Fill(colour);
}

void SimDesktop::Raise(WindowHandle window) {
  Window& w = Get(window);
  if (window == desktop_) return;
  std::vector<WindowHandle>& siblings = SiblingsOf(w);
  // Rotating moves this one window and keeps the order of the others: raising C in the top-first
  // {A, B, C} gives {C, A, B}, while raising A in a child list {A, B, C} gives {B, C, A}.
  auto it = std::find(siblings.begin(), siblings.end(), window);
  // The stacking order keeps its top first; a child list keeps its top last.
  if (w.parent == NoWindow)
    std::rotate(siblings.begin(), it, it + 1);
  else
    std::rotate(it, it + 1, siblings.end());
}

void SimDesktop::Lower(WindowHandle window) {
  Window& w = Get(window);
  if (window == desktop_) return;
  std::vector<WindowHandle>& siblings = SiblingsOf(w);
  auto it = std::find(siblings.begin(), siblings.end(), window);
  // The ends are the reverse of those in Raise: lowering A in the top-first {A, B, C} gives {B, C,
  // A}.
  if (w.parent == NoWindow)
    std::rotate(it, it + 1, siblings.end());
  else
    std::rotate(siblings.begin(), it, it + 1);
}

// ---- Pointer and keyboard ----------------------------------------------------------

Point SimDesktop::Clamp(Point screen) const {
  // A width of 1920 allows x from 0 to 1919. The inner max keeps the upper bound at 0 for an empty
  // screen, since std::clamp is undefined when its bounds are reversed.
  return {std::clamp(screen.x, 0, std::max(screen_.width - 1, 0)),
          std::clamp(screen.y, 0, std::max(screen_.height - 1, 0))};
}

void SimDesktop::Log(SimEvent event) {
  event.time = now_;
  events_.push_back(event);
  // By index: a listener may add another listener.
  for (std::size_t i = 0; i < listeners_.size(); ++i) {
    // Copied because a listener that adds another may make the vector reallocate, which would
    // destroy the function while it runs.
    auto listener = listeners_[i];
    listener(event);
  }
}

void SimDesktop::AddInputListener(std::function<void(const SimEvent&)> listener) {
  listeners_.push_back(std::move(listener));
}

void SimDesktop::SetCursorPos(Point screen) {
  cursor_ = Clamp(screen);
  SimEvent event;
  event.kind = SimEventKind::CursorSet;
  event.position = cursor_;
  Log(event);
}

bool SimDesktop::SendMouseMove(Point screen) {
  cursor_ = Clamp(screen);
  SimEvent event;
  event.kind = SimEventKind::Move;
  event.position = cursor_;
  Log(event);
  return true;
}

bool SimDesktop::SendMouseButton(MouseButton button, bool down) {
  // Set before logging, so a listener asking IsButtonDown sees the new state. The enum value is
  // the index: buttons_ has three places and keys_ two, and a new enumerator needs a longer array.
  buttons_[int(button)] = down;
  SimEvent event;
  event.kind = SimEventKind::Button;
  event.position = cursor_;
  event.button = button;
  event.down = down;
  Log(event);
  return true;
}

bool SimDesktop::SendKey(Key key, bool down) {
  keys_[int(key)] = down;
  SimEvent event;
  event.kind = SimEventKind::Key;
  event.position = cursor_;
  event.key = key;
  event.down = down;
  Log(event);
  return true;
}

bool SimDesktop::IsButtonDown(MouseButton button) const { return buttons_[int(button)]; }
bool SimDesktop::IsKeyDown(Key key) const { return keys_[int(key)]; }
// Shares its state with SendMouseButton, so IsButtonDown does not tell a button the user holds
// from a synthetic press.
void SimDesktop::HoldButton(MouseButton button, bool down) { buttons_[int(button)] = down; }
void SimDesktop::HoldKey(Key key, bool down) { keys_[int(key)] = down; }

// ---- Screen ------------------------------------------------------------------------

void SimDesktop::Paint(const Window& window, const Rect& clip, PlatformBitmap& out, Point outOrigin) const {
  // The window's own picture goes first so that its children cover it.
  Blit(out, outOrigin, window.pixels, {window.rect.left, window.rect.top}, clip);
  for (WindowHandle h : window.children) {
    const Window& child = *Find(h);
    if (!Shown(child)) continue;
    // The clip narrows at each level, so a grandchild is cut to all its ancestors.
    const Rect childClip = Intersect(clip, child.rect);
    if (!IsEmpty(childClip)) Paint(child, childClip, out, outOrigin);
  }
}

bool SimDesktop::CaptureScreen(int left, int top, int width, int height, PlatformBitmap& out) {
  if (width <= 0 || height <= 0) return false;
  // A bitmap of the right size and depth is reused, so repeated captures of one size allocate
  // nothing here.
  if (out.Width() != width || out.Height() != height || out.BitsPerPixel() != 24)
    out = PlatformBitmap::Create(width, height, 24);

  const Rect screen{0, 0, screen_.width, screen_.height};
  const Rect region{left, top, left + width, top + height};
  const Window& desktop = *Find(desktop_);
  // When the region lies on the screen and the background fills the screen, every pixel gets
  // overwritten and clearing can be skipped. Otherwise old contents would show: 100 columns
  // captured from x 1900 on a 1920-wide screen have 20 real columns and 80 that must be cleared to
  // black.
  const bool covered = Intersect(region, screen) == region && desktop.pixels.Width() == screen_.width &&
                       desktop.pixels.Height() == screen_.height;
  if (!covered) out.Fill(0);

  const Point origin{left, top};
  Blit(out, origin, desktop.pixels, {0, 0}, screen);
  // Bottom window first, so higher ones paint over it.
  for (auto it = stacking_.rbegin(); it != stacking_.rend(); ++it) {
    const Window& w = *Find(*it);
    if (!Shown(w)) continue;
    const Rect clip = Intersect(Intersect(screen, region), w.rect);
    if (!IsEmpty(clip)) Paint(w, clip, out, origin);
  }
  return true;
}

// Only records the request; no pixels change, so later captures do not show the frame.
void SimDesktop::DrawFrame(WindowHandle window, const Rect& inclusive, Colour pen) {
  SimEvent event;
  event.kind = SimEventKind::Frame;
  event.position = cursor_;
  event.window = window;
  event.rect = inclusive;
  event.colour = pen;
  Log(event);
}

// ---- Time --------------------------------------------------------------------------

std::uint32_t SimDesktop::TickCount() const { return std::uint32_t(tickBase_ + now_); }

void SimDesktop::Sleep(std::uint32_t milliseconds) { Advance(milliseconds); }

std::chrono::system_clock::time_point SimDesktop::LocalTime() const {
  return localBase_ + std::chrono::milliseconds(now_);
}

void SimDesktop::At(std::uint64_t time, std::function<void()> event) { world_.emplace(time, std::move(event)); }

void SimDesktop::Advance(std::uint64_t milliseconds) {
  // Fixed before any event runs. From 100, Advance(50) aims for 150; if an event at 120 sleeps
  // 100, the clock reaches 220 and stays there.
  const std::uint64_t target = now_ + milliseconds;
  while (!world_.empty() && world_.begin()->first <= target) {
    // Taken out before it runs, so an event that sleeps cannot run itself again, and one that
    // schedules another inside the span has it run in this same call.
    auto node = world_.extract(world_.begin());
    // An event scheduled in the past must not turn the clock back.
    now_ = std::max(now_, node.key());
    node.mapped()();
  }
  // An event that slept may already have taken the clock past the target.
  now_ = std::max(now_, target);
}

void SimDesktop::SetTimer(int id, std::uint32_t periodMs, std::function<void()> callback) {
  // A zero period would be due forever and stall RunFor.
  const std::uint32_t period = std::max<std::uint32_t>(periodMs, 1);
  timers_[id] = Timer{period, now_ + period, std::move(callback)};
}

void SimDesktop::KillTimer(int id) { timers_.erase(id); }

void SimDesktop::Post(std::function<void()> message) { posted_.push_back(std::move(message)); }

void SimDesktop::PumpMessages() {
  // Messages posted while these run wait for the next pump.
  for (auto& message : std::exchange(posted_, {})) message();

  // Collected first because callbacks may change timers_. Sorting the pairs runs the earliest due
  // first, and equal times by id.
  std::vector<std::pair<std::uint64_t, int>> due;
  for (const auto& [id, timer] : timers_)
    if (timer.due <= now_) due.emplace_back(timer.due, id);
  std::sort(due.begin(), due.end());
  for (const auto& [when, id] : due) {
    // An earlier callback may have killed or replaced this timer.
    auto it = timers_.find(id);
    if (it == timers_.end() || it->second.due > now_) continue;
    // Counted from now, so missed periods are not made up: a timer of period 10 due at 10 and
    // pumped at 35 fires once and is next due at 45. Setting it before the callback also keeps a
    // nested pump from firing it again at the same time.
    it->second.due = now_ + it->second.period;
    // Copied so that the callback may kill or replace its own timer while it runs.
    auto callback = it->second.callback;
    callback();
  }
}

// Can lie in the past for an overdue timer, or be the largest value when nothing is waiting;
// RunUntil clamps both into its span.
std::uint64_t SimDesktop::NextDue() const {
  std::uint64_t next = std::numeric_limits<std::uint64_t>::max();
  if (!posted_.empty()) next = now_;
  if (!world_.empty()) next = std::min(next, world_.begin()->first);
  for (const auto& [id, timer] : timers_) next = std::min(next, timer.due);
  return next;
}

void SimDesktop::RunFor(std::uint64_t milliseconds) {
  RunUntil([] { return false; }, milliseconds);
}

bool SimDesktop::RunUntil(const std::function<bool()>& done, std::uint64_t limitMs) {
  const std::uint64_t end = now_ + limitMs;
  PumpMessages();
  for (;;) {
    // Asked before the limit is tested, so a condition that comes true exactly at the end still
    // counts.
    if (done()) return true;
    // Past this test now_ + 1 is at most `end`, which the clamp below needs for its bounds to be
    // in order.
    if (now_ >= end) return false;
    // At least a millisecond per step, so a message that posts itself cannot stall.
    const std::uint64_t next = std::clamp(NextDue(), now_ + 1, end);
    Advance(next - now_);
    PumpMessages();
  }
}

}  // namespace zelbo
