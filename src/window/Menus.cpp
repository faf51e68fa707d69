/*
 * Holds the menus as constant tables and maps the ids in them to actions. A chosen id goes to
 * CommandOf first; when that answers Room, the same id goes to RoomAddress, which builds the page
 * from RoomTab's value. The tables and the two switches share nothing but the ids, so a new item
 * needs its id in each place that applies.
 */
#include "window/Menus.h"

#include "window/Sites.h"

namespace zelbo::window {
namespace {

constexpr MenuItem OptionsItems[] = {{"Program options", IdProgramOptions}, Separator,
                                     {"Request a feature", IdRequestFeature}};
constexpr MenuItem RoomsItems[] = {{"Topics", IdRoomTopics}, {"Teens", IdRoomTeens}, {"20s", IdRoom20s},
                                   {"30s", IdRoom30s},       {"40s", IdRoom40s},     {"50+", IdRoom50Plus}};
constexpr MenuItem HelpItems[] = {{"About Murkwell Zelbo", IdAbout}, Separator, {"Website", IdWebsite},
                                  {"Instructions", IdInstructions}, Separator, {"&Submit a bug report", IdBugReport}};
constexpr Menu Bar[] = {{"Options", OptionsItems}, {"Rooms", RoomsItems}, {"Help", HelpItems}};
constexpr MenuItem TrayItems[] = {{"Restore", IdTrayRestore}, Separator, {"Options", IdTrayOptions}, Separator,
                                  {"Exit", IdAppExit}};

}  // namespace

// The spans point into constant arrays that last for the whole run, so callers may keep them.
std::span<const Menu> MenuBar() { return Bar; }
std::span<const MenuItem> TrayMenu() { return TrayItems; }

Command CommandOf(int id) {
  switch (id) {
    case IdProgramOptions:
    case IdTrayOptions: return Command::Options;
    case IdAbout: return Command::About;
    case IdRequestFeature: return Command::RequestFeature;
    case IdWebsite: return Command::Website;
    case IdInstructions: return Command::Instructions;
    case IdBugReport: return Command::BugReport;
    // The six rooms share one command, so the caller must keep the id to tell them apart.
    case IdRoomTopics:
    case IdRoomTeens:
    case IdRoom20s:
    case IdRoom30s:
    case IdRoom40s:
    case IdRoom50Plus: return Command::Room;
    case IdTrayRestore: return Command::Restore;
    case IdAppExit: return Command::Exit;
    // A separator's id 0 ends here too.
    default: return Command::None;
  }
}

std::string_view RoomTab(int id) {
  switch (id) {
    case IdRoomTopics: return "topics";
    case IdRoomTeens: return "teens";
    case IdRoom20s: return "20s";
    case IdRoom30s: return "30s";
    case IdRoom40s: return "40s";
    case IdRoom50Plus: return "50";  // the item "50+" without its plus sign
    default: return "";
  }
}

std::string RoomAddress(int id) {
  const std::string_view tab = RoomTab(id);
  // Without this test an id that is no room would give a page address with nothing after "tab=".
  return tab.empty() ? std::string() : sites::RoomPage(tab);
}

}  // namespace zelbo::window
