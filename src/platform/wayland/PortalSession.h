#pragma once
// The desktop portals' screen cast and remote desktop, opened together as one session
// over D-Bus (sd-bus): the user approves the share once, in the desktop's own dialog;
// then the portal gives a PipeWire stream of the shared monitor (or window) and takes
// pointer and key events on it. The handshake runs on a thread of its own, so that the
// program shows its window and says what it waits for while the dialog is open:
//
//   RemoteDesktop.CreateSession -> Response (the session)
//   RemoteDesktop.SelectDevices -> Response (pointer and keyboard; remembered where
//                                            the portal can remember the choice)
//   ScreenCast.SelectSources    -> Response (a monitor or a window, the pointer's
//                                            place as metadata)
//   RemoteDesktop.Start         -> Response (the dialog: the stream, or a refusal)
//   ScreenCast.OpenPipeWireRemote           (the connection the frames come over)
//
// sd-bus stays inside the .cpp file.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/Types.h"

namespace zelbo::wayland {

struct PortalOptions {
  // The portal frontend's bus name; another one only for tests.
  std::string service = "org.freedesktop.portal.Desktop";
  // Where the token that lets the portal restore the user's choice is kept between
  // starts, where the portal offers that; empty keeps none.
  std::filesystem::path tokenFile;
};

// What the user shared.
struct SharedStream {
  std::uint32_t node = 0;  // the PipeWire node
  Point position;          // where it lies on the desktop
  Size size;
  std::uint32_t sourceType = 0;  // 1 a monitor, 2 a window
};

class PortalSession {
 public:
  enum class State {
    Asking,   // the handshake runs; the dialog may be open
    Ready,    // shared: the stream and the input work
    Refused,  // the user said no in the dialog
    Missing,  // no portal frontend, or none with a screen cast and remote desktop
    Failed,   // the portal answered with an error
    Ended,    // the share was stopped (from the desktop, or the portal went away)
  };

  // Starts the handshake at once.
  explicit PortalSession(PortalOptions options = {});
  // Closes the session; an open dialog is given up.
  ~PortalSession();
  PortalSession(const PortalSession&) = delete;
  PortalSession& operator=(const PortalSession&) = delete;

  // Where the handshake stands; also takes in what the portal said since (the share
  // stopped from the desktop).
  [[nodiscard]] State Current();
  // For Missing and Failed: what went wrong, as the portal or D-Bus said it.
  [[nodiscard]] std::string Problem() const;
  // Once Ready: what was shared, and whether the pointer's place comes with the frames.
  [[nodiscard]] const SharedStream& Stream() const;
  [[nodiscard]] bool PointerInFrames() const;
  // Whether the portal remembers the user's choice for the next start.
  [[nodiscard]] bool Remembers() const;
  // Once Ready: the PipeWire connection of the stream, handed over once (the caller
  // closes it); -1 otherwise.
  int TakePipeWireFd();

  // Input on the stream, once Ready; false when it was not taken. Positions are in the
  // stream's pixels, buttons and keys Linux input codes.
  bool PointerMotionAbsolute(double x, double y);
  bool PointerButton(int button, bool pressed);
  bool KeyboardKeycode(int key, bool pressed);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace zelbo::wayland
