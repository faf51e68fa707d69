#pragma once
// The menu bar and the tray menu as data: each item's caption, command id and place,
// separators included, and what each command does. A window builds its menus from
// these tables and hands every chosen id to CommandOf.

#include <span>
#include <string>
#include <string_view>

namespace zelbo::window {

// Command ids of the menu bar and the tray menu.
enum CommandId : int {
  IdProgramOptions = 32771,
  IdRequestFeature = 32772,
  IdAbout = 32774,
  IdWebsite = 32775,
  IdBugReport = 32777,
  IdRoomTopics = 32778,
  IdRoomTeens = 32779,
  IdInstructions = 32781,
  IdRoom20s = 32782,
  IdRoom30s = 32783,
  IdRoom40s = 32784,
  IdRoom50Plus = 32785,
  IdTrayRestore = 32789,
  IdTrayOptions = 32791,
  IdAppExit = 57665,
};

// One item; a separator has id 0 and no caption.
struct MenuItem {
  const char* caption;
  int id;
  [[nodiscard]] constexpr bool IsSeparator() const { return id == 0; }
};
inline constexpr MenuItem Separator{"", 0};

struct Menu {
  const char* title;
  std::span<const MenuItem> items;
};

// Options, Rooms and Help, left to right.
[[nodiscard]] std::span<const Menu> MenuBar();
// Restore, Options and Exit, with separators between.
[[nodiscard]] std::span<const MenuItem> TrayMenu();

// What a command does.
enum class Command {
  None,            // an id of no menu
  Options,         // the options dialog; after OK, the settings again and always-on-top
  About,           // the About box
  RequestFeature,  // the support component's pages and windows
  Website,
  Instructions,
  BugReport,
  Room,            // a room of the game on the game site (RoomTab says which)
  Restore,         // the window back from the tray, without asking for the foreground
  Exit,            // ends the window, also from the tray
};
[[nodiscard]] Command CommandOf(int id);

// The value of the game site's `tab` key for a Rooms command; empty for other ids.
[[nodiscard]] std::string_view RoomTab(int id);
// The room page a Rooms command opens; empty for other ids.
[[nodiscard]] std::string RoomAddress(int id);
// What the bug report is told it was opened from.
inline constexpr char BugReportContext[] = "hlpmenu";

}  // namespace zelbo::window
