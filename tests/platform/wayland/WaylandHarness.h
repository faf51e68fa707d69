#pragma once
// The Wayland backend on the headless desktop of scripts/lib/with-wayland, with a
// window of the tests' own filling the screen to check it against.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/wayland/WaylandDesktop.h"
#include "tests/platform/wayland/WaylandClient.h"

namespace zelbo::wltest {

using namespace std::chrono_literals;

// Whether the tests run on a Wayland desktop; otherwise they skip.
inline bool OnWaylandDesktop(std::string& why) {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  if (display && *display) return true;
  why = "no Wayland desktop (scripts/lib/with-wayland starts one)";
  return false;
}

// The backend with the share allowed and its first frame in; a failure where the
// desktop is there.
inline std::unique_ptr<WaylandDesktop> SharedDesktop(WaylandOptions options = {}) {
  auto desktop = std::make_unique<WaylandDesktop>(std::move(options));
  const DesktopAccess access = desktop->WaitUntilAnswered(20s);
  if (!access.Ready()) {
    ADD_FAILURE() << "the screen share: " << access.text << " - " << access.detail;
    return nullptr;
  }
  return desktop;
}

// Lets what was sent reach the window and the window's picture reach the frames: the
// compositor may take a few frames to show a change (a window placed, then made to fill
// the screen), so until no new frame has come for a while.
inline void Settle(WaylandClient& client, WaylandDesktop& desktop) {
  client.Pump(40ms);
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  while (desktop.WaitForNextPicture(150) && std::chrono::steady_clock::now() < deadline) client.Pump(0ms);
  client.Pump(10ms);
}

}  // namespace zelbo::wltest
