/*
 * Holds the process's one choice of desktop and opens the platform it names. The choice begins
 * with what the environment suggests, and SetDesktopChoice replaces it. OpenChosenDesktop uses
 * whatever is stored when it is called, so a choice from the command line has to be set before
 * that.
 */
#include "app/DesktopChoice.h"

#include <cstdio>
#include <cstdlib>

#include "platform/wayland/WaylandDesktop.h"
#include "platform/x11/X11Desktop.h"

namespace zelbo {
namespace {

DesktopKind& Chosen() {
  // Initialised on the first call, whichever function makes it, so the environment is read once
  // and later changes to it do not alter the choice.
  static DesktopKind kind =
      ChooseDesktop(std::nullopt, std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE"));
  return kind;
}

}  // namespace

std::optional<DesktopKind> ParseDesktopName(std::string_view name) {
  if (name == "x11") return DesktopKind::X11;
  if (name == "wayland") return DesktopKind::Wayland;
  return std::nullopt;
}

const char* DesktopName(DesktopKind kind) { return kind == DesktopKind::Wayland ? "wayland" : "x11"; }

bool TakeDesktopOption(std::vector<std::string>& arguments, std::optional<DesktopKind>& asked, std::string& error) {
  constexpr std::string_view Option = "--desktop";
  // The index moves on only past arguments that stay; after an erase the next argument already
  // stands at i.
  for (std::size_t i = 1; i < arguments.size();) {
    const std::string& arg = arguments[i];
    std::optional<std::string> value;
    std::size_t taken = 1;
    if (arg == Option) {
      if (i + 1 >= arguments.size()) {
        error = "--desktop needs x11 or wayland";
        return false;
      }
      value = arguments[i + 1];
      taken = 2;
    } else if (arg.starts_with(std::string(Option) + "=")) {
      value = arg.substr(Option.size() + 1);
    }
    if (!value) {
      ++i;
      continue;
    }
    // An unknown name leaves asked empty, even if an earlier option had filled it.
    asked = ParseDesktopName(*value);
    if (!asked) {
      error = "--desktop must be x11 or wayland, not '" + *value + "'";
      return false;
    }
    // With `zelbo --desktop x11 -v`, i is 1 and taken is 2, which leaves `zelbo -v`. The scan then
    // goes on, so a repeated option is removed too and the last one counts.
    arguments.erase(arguments.begin() + std::ptrdiff_t(i), arguments.begin() + std::ptrdiff_t(i + taken));
  }
  return true;
}

DesktopKind ChooseDesktop(std::optional<DesktopKind> asked, const char* waylandDisplay, const char* sessionType) {
  if (asked) return *asked;
  const bool wayland = waylandDisplay && *waylandDisplay && sessionType && std::string_view(sessionType) == "wayland";
  return wayland ? DesktopKind::Wayland : DesktopKind::X11;
}

void SetDesktopChoice(DesktopKind kind) { Chosen() = kind; }

DesktopKind ChosenDesktop() { return Chosen(); }

std::unique_ptr<Platform> OpenChosenDesktop(const char* who) {
  if (Chosen() == DesktopKind::Wayland) {
    // The environment alone leads to Wayland only where this variable is set, so this catches a
    // choice made explicitly in another kind of session.
    if (!std::getenv("WAYLAND_DISPLAY")) {
      std::fprintf(stderr, "%s: no Wayland display (WAYLAND_DISPLAY is not set)\n", who);
      return nullptr;
    }
    WaylandOptions options;
    options.portal.tokenFile = ShareTokenFile();
    return std::make_unique<WaylandDesktop>(options);
  }
  std::unique_ptr<Platform> desktop = CreateX11Desktop();
  if (!desktop) std::fprintf(stderr, "%s: cannot open the X display (is DISPLAY set?)\n", who);
  return desktop;
}

}  // namespace zelbo
