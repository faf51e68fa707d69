// Which desktop the program plays on: the session's, unless --desktop says otherwise.

#include "app/DesktopChoice.h"

#include <gtest/gtest.h>

namespace zelbo {
namespace {

// Wayland is chosen by itself only when the display variable is non-empty and the session type is
// "wayland"; every other pair gives X11. A desktop asked for wins over both variables, even when
// they contradict it.
TEST(DesktopChoice, TheSessionDecidesUnlessAsked) {
  struct Case {
    // Null stands for a variable that is not set, as getenv reports it; an empty text is one that
    // is set to nothing.
    const char* waylandDisplay;
    const char* sessionType;
    std::optional<DesktopKind> asked;
    DesktopKind chosen;
  };
  const Case cases[] = {
      {"wayland-0", "wayland", std::nullopt, DesktopKind::Wayland},
      // A Wayland display alone is not a Wayland session: a nested compositor in X11,
      // say, or a variable left over.
      {"wayland-0", "x11", std::nullopt, DesktopKind::X11},
      {"wayland-0", nullptr, std::nullopt, DesktopKind::X11},
      {"", "wayland", std::nullopt, DesktopKind::X11},
      {nullptr, "wayland", std::nullopt, DesktopKind::X11},
      {nullptr, nullptr, std::nullopt, DesktopKind::X11},
      {"wayland-0", "wayland", DesktopKind::X11, DesktopKind::X11},
      {nullptr, "x11", DesktopKind::Wayland, DesktopKind::Wayland},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseDesktop(c.asked, c.waylandDisplay, c.sessionType), c.chosen)
        << (c.waylandDisplay ? c.waylandDisplay : "(unset)") << ", " << (c.sessionType ? c.sessionType : "(unset)");
}

// The option is recognised as two arguments or as one with an equals sign, before or after a
// command, and the remaining arguments keep their order.
TEST(DesktopChoice, TheOptionIsTakenOutWhereverItIs) {
  struct Case {
    std::vector<std::string> arguments;
    bool valid;
    std::optional<DesktopKind> asked;
    std::vector<std::string> left;
  };
  // Four arguments with "--desktop wayland" among them leave two, since the value goes with its
  // option; "--desktop=x11" takes out just one. The names are matched with their case, so
  // "Wayland" is refused like an unknown one.
  const Case cases[] = {
      {{"zelbo", "--autoplay"}, true, std::nullopt, {"zelbo", "--autoplay"}},
      {{"zelbo", "--desktop", "wayland", "--verbose"}, true, DesktopKind::Wayland, {"zelbo", "--verbose"}},
      {{"zelbo", "run", "--autoplay", "--desktop=x11"}, true, DesktopKind::X11, {"zelbo", "run", "--autoplay"}},
      {{"zelbo", "screenshot", "--desktop", "x11", "shot.png"}, true, DesktopKind::X11,
       {"zelbo", "screenshot", "shot.png"}},
      // The last one given counts.
      {{"zelbo", "--desktop=x11", "--desktop", "wayland"}, true, DesktopKind::Wayland, {"zelbo"}},
      {{"zelbo", "--desktop"}, false, std::nullopt, {}},
      {{"zelbo", "--desktop", "mir"}, false, std::nullopt, {}},
      {{"zelbo", "--desktop=Wayland"}, false, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    // A copy, because TakeDesktopOption edits the list it is given and the cases are constant.
    std::vector<std::string> arguments = c.arguments;
    std::optional<DesktopKind> asked;
    std::string error;
    const bool valid = TakeDesktopOption(arguments, asked, error);
    SCOPED_TRACE(c.arguments.back());
    ASSERT_EQ(valid, c.valid) << error;
    // After a mistake only the message is checked, which has to name both choices; the rest of the
    // arguments are not compared.
    if (!valid) {
      EXPECT_NE(error.find("x11 or wayland"), std::string::npos) << error;
      continue;
    }
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(arguments, c.left);
  }
}

}  // namespace
}  // namespace zelbo
