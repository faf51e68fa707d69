#pragma once
// The machine Wine runs on, from a Windows test program: Wine starts a Unix program
// named by its path as it starts a Windows one, so a test can run the X tools it needs
// (xdotool, xwininfo) and a program of the desktop (a tray host) on its display.

#include <chrono>
#include <optional>
#include <string>

namespace zelbo::win32test {

// Whether this program runs under Wine.
[[nodiscard]] bool UnderWine();
// Whether the host has this program, by its Unix path.
[[nodiscard]] bool HostHas(const std::string& path);
// Runs `script` with the host's /bin/sh and gives what it printed to stdout and stderr,
// or nothing when it did not end within `limit`. The script runs with PATH=/usr/bin:/bin
// and the display of this program.
[[nodiscard]] std::optional<std::string> HostShell(const std::string& script,
                                                   std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace zelbo::win32test
