/*
 * Turns the portal session and its PipeWire frames into the desktop the program sees and drives.
 * Access() moves everything on: each call reads the portal's state, opens the frame stream when
 * the share is ready, restarts it if no first frame comes, and turns the outcome into a
 * DesktopAccess. Until such a call has opened the stream, captures and waits for a picture return
 * false. Input takes the other path, straight to the portal session, with a release time kept
 * between SendMouseButton and MovePointer.
 */
#include "platform/wayland/WaylandDesktop.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/wayland/FrameStream.h"

namespace zelbo {
namespace {

using wayland::PortalSession;

// Linux input codes of the buttons and keys the assistant presses.
constexpr int ButtonLeft = 0x110, ButtonRight = 0x111, ButtonMiddle = 0x112;
constexpr int KeyLeftControl = 29, Key0 = 11;

// A stream's first frame comes within a few frames' time, or not at all.
constexpr std::chrono::milliseconds FirstFrameWait{1500};

// Cut to 32 bits, so the count starts again at 0 after 4294967295 ms, about 49.7 days. TickCount
// and the pointer sightings share this clock, which keeps their times comparable.
std::uint32_t Milliseconds() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return std::uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace

// Member order matters: `portal` is built from `options`, so it comes after it, and `frames` is
// destroyed before the portal session that supplied its connection. The frame callback keeps
// `this`, so a State must stay at one address; the unique_ptr sees to that.
struct WaylandDesktop::State {
  WaylandOptions options;
  PortalSession portal;
  // Opened once the share is allowed.
  std::unique_ptr<wayland::FrameStream> frames;
  PointerWatch& pointer;
  bool streamFailed = false;
  std::chrono::steady_clock::time_point streamStarted;
  bool told = false;
  std::optional<std::chrono::steady_clock::time_point> lastRelease;

  State(WaylandOptions o, PointerWatch& watch) : options(std::move(o)), portal(options.portal), pointer(watch) {}

  // Follows the portal: opens the frames once it is ready, and tells the user once,
  // at length, when the share cannot be had.
  DesktopAccess Update() {
    const PortalSession::State now = portal.Current();
    // The portal hands its connection over once, so there is one attempt only: `streamFailed`
    // stops later calls from trying again with -1.
    if (now == PortalSession::State::Ready && !frames && !streamFailed) {
      frames = wayland::FrameStream::Open(portal.TakePipeWireFd(), portal.Stream().node,
                                          [this](Point at) { pointer.Seen(at, Milliseconds()); });
      streamFailed = !frames;
      streamStarted = std::chrono::steady_clock::now();
    }
    // No first frame after a while on a still screen: the stream starts again.
    if (frames && frames->Frames() == 0 && std::chrono::steady_clock::now() - streamStarted > FirstFrameWait) {
      frames->Reconnect();
      // Each new attempt gets the full wait: started at 0 ms, the stream reconnects at the first
      // call after 1500 ms, and again no sooner than 1500 ms after that.
      streamStarted = std::chrono::steady_clock::now();
    }
    DesktopAccess access = AccessFor(now);
    if (!access.Ready() && access.state == DesktopAccess::State::Denied && !told) {
      told = true;
      std::fprintf(stderr, "zelbo: %s\n", access.detail.c_str());
    }
    return access;
  }

  DesktopAccess AccessFor(PortalSession::State now) const {
    using enum DesktopAccess::State;
    const std::string problem = portal.Problem();
    switch (now) {
      case PortalSession::State::Asking:
        return {Waiting, ShareAskedText, {}};
      case PortalSession::State::Refused:
        return {Denied, ShareRefusedText,
                "the screen share was refused in the desktop's dialog" +
                    (problem.empty() ? std::string() : " (" + problem + ")") +
                    ". On Wayland the assistant sees and plays the game only through that share: start zelbo "
                    "again and choose Share (with the pointer allowed) for the monitor that shows the browser."};
      case PortalSession::State::Missing:
        return {Denied, ShareMissingText,
                "this desktop offers no screen cast and remote desktop portal (" + problem +
                    "). Install xdg-desktop-portal with the desktop's own portal backend "
                    "(xdg-desktop-portal-gnome on GNOME, xdg-desktop-portal-kde on KDE Plasma), log in again and "
                    "start zelbo again; in an X11 session, zelbo --desktop x11 needs no portal."};
      case PortalSession::State::Failed:
        return {Denied, ShareFailedText, "the screen share failed: " + problem + ". Start zelbo again."};
      case PortalSession::State::Ended:
        return {Denied, ShareEndedText,
                "the screen share was stopped. Start zelbo again to share the screen again."};
      case PortalSession::State::Ready:
        break;
    }
    // Only Ready gets here. An ended stream is looked for before the frame count, since one that
    // ended without a frame would otherwise be reported as Waiting for good.
    if (streamFailed || (frames && frames->Ended()))
      return {Denied, ShareEndedText,
              "the shared screen's frames stopped coming (PipeWire). Start zelbo again to share the screen again."};
    if (!frames || frames->Frames() == 0) return {Waiting, ShareStartingText, {}};
    return {};
  }

  // Sleeps until the release time plus clickSettle, then forgets the release, so only the first
  // move after it can wait. Released at 100 ms with a settle of 30, a move at 110 goes out at 130,
  // and one at 200 goes at once.
  void WaitForSettle() {
    if (!lastRelease) return;
    const auto due = *lastRelease + options.clickSettle;
    lastRelease.reset();
    std::this_thread::sleep_until(due);
  }
};

WaylandDesktop::WaylandDesktop(WaylandOptions options)
    : state_(std::make_unique<State>(std::move(options), pointer_)) {}
WaylandDesktop::~WaylandDesktop() = default;

// Const to the caller, yet it changes the state behind the pointer: it may open or reconnect the
// stream and print the refusal.
DesktopAccess WaylandDesktop::Access() const { return state_->Update(); }

Point WaylandDesktop::CursorPos() const {
  Point at;
  state_->pointer.Last(at);
  return at;
}

bool WaylandDesktop::MovePointer(Point screen) {
  state_->WaitForSettle();
  return state_->portal.PointerMotionAbsolute(screen.x, screen.y);
}

bool WaylandDesktop::SendMouseButton(MouseButton button, bool down) {
  State& s = *state_;
  const int code = button == MouseButton::Left ? ButtonLeft : button == MouseButton::Right ? ButtonRight : ButtonMiddle;
  const bool sent = s.portal.PointerButton(code, down);
  // Noted after the event is handed over, so the settle time counts from the sending, and noted
  // even when the portal did not take it.
  if (!down) s.lastRelease = std::chrono::steady_clock::now();
  return sent;
}

bool WaylandDesktop::SendKey(Key key, bool down) {
  return state_->portal.KeyboardKeycode(key == Key::Control ? KeyLeftControl : Key0, down);
}

Size WaylandDesktop::ScreenSize() const {
  const State& s = *state_;
  if (s.frames) {
    const Size size = s.frames->FrameSize();
    // Until a frame has given a width, the size the portal reported stands in.
    if (size.width > 0) return size;
  }
  return s.portal.Stream().size;
}

bool WaylandDesktop::CaptureScreen(int left, int top, int width, int height, PlatformBitmap& out) {
  return state_->frames && state_->frames->Copy(left, top, width, height, out);
}

std::uint32_t WaylandDesktop::TickCount() const { return Milliseconds(); }

void WaylandDesktop::Sleep(std::uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::chrono::system_clock::time_point WaylandDesktop::LocalTime() const { return std::chrono::system_clock::now(); }

// Polls about every 20 ms, because the stream is opened inside Access(). The state is read before
// the deadline is checked, so a limit of 0 still gives one true answer; when time runs out the
// result is still Waiting.
DesktopAccess WaylandDesktop::WaitUntilAnswered(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const DesktopAccess access = Access();
    if (access.state != DesktopAccess::State::Waiting || std::chrono::steady_clock::now() >= deadline) return access;
    if (state_->frames)
      state_->frames->WaitForFrame(0, std::chrono::milliseconds(20));
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool WaylandDesktop::WaitForNextPicture(std::uint32_t milliseconds) {
  return state_->frames &&
         state_->frames->WaitForFrame(state_->frames->Frames(), std::chrono::milliseconds(milliseconds));
}

std::uint64_t WaylandDesktop::Frames() const { return state_->frames ? state_->frames->Frames() : 0; }

bool WaylandDesktop::UsesDmaBuf() const { return state_->frames && state_->frames->UsesDmaBuf(); }

bool WaylandDesktop::RemembersShare() const { return state_->portal.Remembers(); }

wayland::SharedStream WaylandDesktop::Stream() const { return state_->portal.Stream(); }

// Both variables must agree; an empty WAYLAND_DISPLAY counts as unset.
bool IsWaylandSession() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  const char* type = std::getenv("XDG_SESSION_TYPE");
  return display && *display && type && std::string_view(type) == "wayland";
}

std::filesystem::path ShareTokenFile() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && *state) return std::filesystem::path(state) / "murkwell-zelbo" / "screen-share-token";
  const char* home = std::getenv("HOME");
  // With neither variable set the path is empty, which PortalOptions takes as keeping no token.
  if (!home || !*home) return {};
  return std::filesystem::path(home) / ".local" / "state" / "murkwell-zelbo" / "screen-share-token";
}

}  // namespace zelbo
