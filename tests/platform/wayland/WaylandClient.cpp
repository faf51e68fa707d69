/*
 * Opens a fullscreen window on the compositor, paints it through shared memory and records the
 * input it receives. Open binds the globals, waits for the configure that gives the size, then
 * maps a buffer and shows it. The C listeners get the State as their data pointer and write what
 * arrives into its flags and queues. They run inside Dispatch or the round trips of Open, so state
 * changes during those calls and not between them. The waiting methods go through Until, which
 * repeats Dispatch until a flag or queue satisfies them.
 */
#include "tests/platform/wayland/WaylandClient.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <wayland-client.h>

#include "xdg-shell-client-protocol.h"

namespace zelbo::wltest {

using Clock = std::chrono::steady_clock;

// The listeners keep this object's raw address, so it must stay where it was allocated. A pointer
// that is still null marks something Open had not created yet when it gave up.
struct WaylandClient::State {
  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  wl_seat* seat = nullptr;
  wl_pointer* pointer = nullptr;
  wl_keyboard* keyboard = nullptr;
  xdg_wm_base* wmBase = nullptr;
  wl_surface* surface = nullptr;
  xdg_surface* xdgSurface = nullptr;
  xdg_toplevel* toplevel = nullptr;
  wl_buffer* buffer = nullptr;
  std::uint32_t* pixels = nullptr;
  std::size_t bytes = 0;

  Size size;
  bool configured = false;
  std::uint32_t configureSerial = 0;
  bool frameDone = true;
  std::optional<Point> pointerAt;
  bool keyboardFocus = false;
  std::deque<ButtonEvent> buttons;
  std::deque<KeyEvent> keys;

  // Objects go before what they were made from: the toplevel before its xdg_surface, that before
  // the wl_surface, and the connection last, since destroying a proxy needs its display.
  ~State() {
    if (buffer) wl_buffer_destroy(buffer);
    if (pixels) munmap(pixels, bytes);
    if (toplevel) xdg_toplevel_destroy(toplevel);
    if (xdgSurface) xdg_surface_destroy(xdgSurface);
    if (surface) wl_surface_destroy(surface);
    if (pointer) wl_pointer_destroy(pointer);
    if (keyboard) wl_keyboard_destroy(keyboard);
    if (seat) wl_seat_destroy(seat);
    if (wmBase) xdg_wm_base_destroy(wmBase);
    if (shm) wl_shm_destroy(shm);
    if (compositor) wl_compositor_destroy(compositor);
    if (registry) wl_registry_destroy(registry);
    if (display) wl_display_disconnect(display);
  }

  static Point At(wl_fixed_t x, wl_fixed_t y) { return {wl_fixed_to_int(x), wl_fixed_to_int(y)}; }

  bool MakeBuffer() {
    const int stride = size.width * 4;
    // At 1280 x 800 the stride is 5120 bytes and the buffer 4,096,000.
    bytes = std::size_t(stride) * std::size_t(size.height);
    const int fd = memfd_create("zelbo-test-window", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, off_t(bytes)) != 0) return false;
    pixels = static_cast<std::uint32_t*>(mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int(bytes));
    buffer = wl_shm_pool_create_buffer(pool, 0, size.width, size.height, stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive and the mapping outlasts the descriptor, so both
    // the pool and the descriptor can go as soon as the buffer exists.
    wl_shm_pool_destroy(pool);
    close(fd);
    return pixels != MAP_FAILED;
  }

  void Show() {
    wl_surface_attach(surface, buffer, 0, 0);
    wl_surface_damage_buffer(surface, 0, 0, size.width, size.height);
    // Cleared before the commit, so that a later wait on it ends with this picture's callback and
    // not an earlier one's.
    frameDone = false;
    wl_callback* frame = wl_surface_frame(surface);
    static const wl_callback_listener listener = {
        [](void* data, wl_callback* callback, std::uint32_t) {
          static_cast<State*>(data)->frameDone = true;
          wl_callback_destroy(callback);
        }};
    wl_callback_add_listener(frame, &listener, this);
    // The buffer, the damage and the frame request are pending state until this commit applies
    // them together.
    wl_surface_commit(surface);
  }

  // Reads and dispatches events for up to `limit`; returns at once when some came.
  void Dispatch(std::chrono::milliseconds limit) {
    while (wl_display_prepare_read(display) != 0) wl_display_dispatch_pending(display);
    // Requests still in the outgoing buffer must leave before the poll, or the wait would be for
    // answers to questions the compositor has not received.
    wl_display_flush(display);
    pollfd fd{wl_display_get_fd(display), POLLIN, 0};
    // A successful prepare_read must be matched by a read or a cancel, so the timeout branch
    // cancels.
    if (poll(&fd, 1, int(limit.count())) > 0)
      wl_display_read_events(display);
    else
      wl_display_cancel_read(display);
    // Reading only queues the events; the listeners run here.
    wl_display_dispatch_pending(display);
  }

  // Tests the condition before the clock, so one that already holds succeeds even with a limit of
  // zero. Less than a whole millisecond left is cut to 0 and counts as timed out.
  template <typename Done>
  bool Until(Done done, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!done()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      Dispatch(left);
    }
    return true;
  }
};

namespace {

// The entries follow the protocol's event order: enter, leave, motion, button, axis, frame, axis
// source, axis stop, axis discrete. The unused ones are empty functions because libwayland aborts
// on an event whose entry is null. Leave keeps the last position.
const wl_pointer_listener PointerListener = {
    [](void* data, wl_pointer*, std::uint32_t, wl_surface*, wl_fixed_t x, wl_fixed_t y) {
      static_cast<WaylandClient::State*>(data)->pointerAt = WaylandClient::State::At(x, y);
    },
    [](void*, wl_pointer*, std::uint32_t, wl_surface*) {},
    [](void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
      static_cast<WaylandClient::State*>(data)->pointerAt = WaylandClient::State::At(x, y);
    },
    [](void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button, std::uint32_t state) {
      auto& s = *static_cast<WaylandClient::State*>(data);
      // A button event carries no coordinates, so it takes those of the last enter or motion, or
      // -1, -1 if there was none.
      s.buttons.push_back({button, state == WL_POINTER_BUTTON_STATE_PRESSED, s.pointerAt.value_or(Point{-1, -1})});
    },
    [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},
    [](void*, wl_pointer*) {},
    [](void*, wl_pointer*, std::uint32_t) {},
    [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
    [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
};

// The keymap arrives as a descriptor this process then owns; it is closed unread, because keys are
// noted as raw codes.
const wl_keyboard_listener KeyboardListener = {
    [](void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) { close(fd); },
    [](void* data, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {
      static_cast<WaylandClient::State*>(data)->keyboardFocus = true;
    },
    [](void* data, wl_keyboard*, std::uint32_t, wl_surface*) {
      static_cast<WaylandClient::State*>(data)->keyboardFocus = false;
    },
    [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key, std::uint32_t state) {
      static_cast<WaylandClient::State*>(data)->keys.push_back({key, state == WL_KEYBOARD_KEY_STATE_PRESSED});
    },
    [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {},
    [](void*, wl_keyboard*, std::int32_t, std::int32_t) {},
};

const wl_seat_listener SeatListener = {
    [](void* data, wl_seat* seat, std::uint32_t capabilities) {
      auto& s = *static_cast<WaylandClient::State*>(data);
      // Capabilities can be announced more than once; the null check keeps one pointer object per
      // client, so no click is noted twice.
      if ((capabilities & WL_SEAT_CAPABILITY_POINTER) && !s.pointer) {
        s.pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(s.pointer, &PointerListener, &s);
      }
      if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && !s.keyboard) {
        s.keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(s.keyboard, &KeyboardListener, &s);
      }
    },
    [](void*, wl_seat*, const char*) {},
};

const xdg_wm_base_listener WmBaseListener = {
    [](void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

const wl_registry_listener RegistryListener = {
    [](void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
      auto& s = *static_cast<WaylandClient::State*>(data);
      const std::string what = interface;
      if (what == wl_compositor_interface.name) {
        // Version 4 is the first whose surfaces accept wl_surface_damage_buffer, which Show uses.
        s.compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
      } else if (what == wl_shm_interface.name) {
        s.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
      } else if (what == wl_seat_interface.name && !s.seat) {
        s.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 5));
        wl_seat_add_listener(s.seat, &SeatListener, &s);
      } else if (what == xdg_wm_base_interface.name) {
        s.wmBase = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(s.wmBase, &WmBaseListener, &s);
      }
    },
    [](void*, wl_registry*, std::uint32_t) {},
};

// This event closes a configure sequence, after the toplevel's event has given the size; its
// serial is the one to acknowledge.
const xdg_surface_listener SurfaceListener = {
    [](void* data, xdg_surface*, std::uint32_t serial) {
      auto& s = *static_cast<WaylandClient::State*>(data);
      s.configured = true;
      s.configureSerial = serial;
    },
};

const xdg_toplevel_listener ToplevelListener = {
    [](void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*) {
      auto& s = *static_cast<WaylandClient::State*>(data);
      // A zero dimension leaves the choice to the client; it is ignored, and Open goes on waiting
      // for a real size.
      if (width > 0 && height > 0) s.size = {width, height};
    },
    [](void*, xdg_toplevel*) {},
};

// Rgb(20, 40, 60) becomes 0x0014283C; XRGB8888 ignores the top byte.
std::uint32_t Xrgb(Colour c) {
  return (std::uint32_t(RedOf(c)) << 16) | (std::uint32_t(GreenOf(c)) << 8) | BlueOf(c);
}

}  // namespace

WaylandClient::WaylandClient(std::unique_ptr<State> state) : state_(std::move(state)) {}
WaylandClient::~WaylandClient() = default;

std::unique_ptr<WaylandClient> WaylandClient::Open(Colour colour) {
  auto s = std::make_unique<State>();
  s->display = wl_display_connect(nullptr);
  if (!s->display) return nullptr;
  s->registry = wl_display_get_registry(s->display);
  wl_registry_add_listener(s->registry, &RegistryListener, s.get());
  // The first round trip delivers the globals, which the listener binds; the second delivers what
  // the bound objects send in reply, such as the seat's capabilities.
  wl_display_roundtrip(s->display);
  wl_display_roundtrip(s->display);
  if (!s->compositor || !s->shm || !s->wmBase) return nullptr;

  s->surface = wl_compositor_create_surface(s->compositor);
  s->xdgSurface = xdg_wm_base_get_xdg_surface(s->wmBase, s->surface);
  xdg_surface_add_listener(s->xdgSurface, &SurfaceListener, s.get());
  s->toplevel = xdg_surface_get_toplevel(s->xdgSurface);
  xdg_toplevel_add_listener(s->toplevel, &ToplevelListener, s.get());
  xdg_toplevel_set_title(s->toplevel, "zelbo test window");
  xdg_toplevel_set_fullscreen(s->toplevel, nullptr);
  // A commit without a buffer asks for the first configure; attaching one before that has been
  // acknowledged is a protocol error.
  wl_surface_commit(s->surface);
  // The compositor says the window's size with its first configure: the screen's.
  State& state = *s;
  if (!s->Until([&] { return state.configured && state.size.width > 0; }, std::chrono::seconds(5))) return nullptr;
  xdg_surface_ack_configure(s->xdgSurface, s->configureSerial);
  if (!s->MakeBuffer()) return nullptr;
  for (std::size_t i = 0; i < s->bytes / 4; ++i) s->pixels[i] = Xrgb(colour);
  s->Show();
  s->Until([&] { return state.frameDone; }, std::chrono::seconds(5));
  // The constructor is private, so make_unique cannot reach it. Moving the pointer leaves the
  // State at the address the listeners hold.
  return std::unique_ptr<WaylandClient>(new WaylandClient(std::move(s)));
}

Size WaylandClient::WindowSize() const { return state_->size; }

// The rectangle is clipped to the window: a left edge of -5 starts at column 0. One wholly outside
// writes no pixel, but the picture is still committed and waited for.
void WaylandClient::Fill(const Rect& area, Colour colour) {
  State& s = *state_;
  const std::uint32_t pixel = Xrgb(colour);
  for (int y = std::max(area.top, 0); y < std::min(area.bottom, s.size.height); ++y)
    for (int x = std::max(area.left, 0); x < std::min(area.right, s.size.width); ++x)
      s.pixels[std::size_t(y) * std::size_t(s.size.width) + std::size_t(x)] = pixel;
  s.Show();
  s.Until([&] { return s.frameDone; }, std::chrono::seconds(5));
}

void WaylandClient::Pump(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  do {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // The deadline may pass between the loop's test and this line, and poll takes a negative
    // timeout as no limit, hence the floor of zero. The loop body runs at least once, so a zero
    // limit still takes in what has arrived.
    state_->Dispatch(std::max(left, std::chrono::milliseconds(0)));
  } while (Clock::now() < deadline);
}

// Takes the oldest noted event, so repeated calls give presses and releases in the order they
// came. An event already queued is returned without waiting.
std::optional<ButtonEvent> WaylandClient::NextButton(std::chrono::milliseconds limit) {
  State& s = *state_;
  if (!s.Until([&] { return !s.buttons.empty(); }, limit)) return std::nullopt;
  const ButtonEvent event = s.buttons.front();
  s.buttons.pop_front();
  return event;
}

std::optional<KeyEvent> WaylandClient::NextKey(std::chrono::milliseconds limit) {
  State& s = *state_;
  if (!s.Until([&] { return !s.keys.empty(); }, limit)) return std::nullopt;
  const KeyEvent event = s.keys.front();
  s.keys.pop_front();
  return event;
}

std::optional<Point> WaylandClient::Pointer() const { return state_->pointerAt; }

bool WaylandClient::WaitForKeyboard(std::chrono::milliseconds limit) {
  State& s = *state_;
  return s.Until([&] { return s.keyboardFocus; }, limit);
}

// Takes in what has already arrived before clearing, so that it does not turn up later as a new
// event. The pointer's place and the keyboard focus are kept.
void WaylandClient::Drain() {
  state_->Dispatch(std::chrono::milliseconds(0));
  state_->buttons.clear();
  state_->keys.clear();
}

}  // namespace zelbo::wltest
