#pragma once
// Which desktop the Linux program plays on: Wayland (through the desktop portals) where
// the session is a Wayland one, X11 otherwise; `--desktop x11|wayland` decides instead.
// Qt's own `-platform` stays Qt's: the window follows the desktop chosen here.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

namespace zelbo {

enum class DesktopKind { X11, Wayland };

// "x11" or "wayland"; nothing for anything else.
[[nodiscard]] std::optional<DesktopKind> ParseDesktopName(std::string_view name);
[[nodiscard]] const char* DesktopName(DesktopKind kind);

// Takes `--desktop NAME` and `--desktop=NAME` out of the arguments (the program's name
// first, which stays), wherever they are. False, with `error` set, for a missing or
// unknown name.
bool TakeDesktopOption(std::vector<std::string>& arguments, std::optional<DesktopKind>& asked, std::string& error);

// The desktop asked for, else the session's: Wayland when WAYLAND_DISPLAY is set and
// XDG_SESSION_TYPE is "wayland" (either may be null), X11 otherwise.
[[nodiscard]] DesktopKind ChooseDesktop(std::optional<DesktopKind> asked, const char* waylandDisplay,
                                        const char* sessionType);

// The choice the program made at its start, from the command line and the environment.
void SetDesktopChoice(DesktopKind kind);
[[nodiscard]] DesktopKind ChosenDesktop();

// Opens the chosen desktop for `who` ("zelbo run", ...), or says on standard error why
// it cannot and gives null. On Wayland the share is only being asked for when this
// returns (DesktopAccess).
[[nodiscard]] std::unique_ptr<Platform> OpenChosenDesktop(const char* who);

}  // namespace zelbo
