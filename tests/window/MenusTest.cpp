// The menus as data and what each command does.

#include "window/Menus.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace zelbo::window {
namespace {

// A menu as "caption id" lines, "-" for a separator.
std::vector<std::string> Lines(std::span<const MenuItem> items) {
  std::vector<std::string> lines;
  // A separator becomes "-" without its caption or id being read.
  for (const MenuItem& item : items)
    lines.push_back(item.IsSeparator() ? "-" : std::string(item.caption) + " " + std::to_string(item.id));
  return lines;
}

// Ids are compared as literal numbers, so a changed constant fails here even if the menu and its
// commands still agree with each other. The "&" in a caption marks the keyboard mnemonic and is
// part of the expected text.
TEST(Menus, TheMenuBarHoldsItsItemsInOrder) {
  const std::span<const Menu> bar = MenuBar();
  // Fatal, since the checks below index three menus.
  ASSERT_EQ(bar.size(), 3u);
  EXPECT_STREQ(bar[0].title, "Options");
  EXPECT_EQ(Lines(bar[0].items), (std::vector<std::string>{"Program options 32771", "-", "Request a feature 32772"}));
  EXPECT_STREQ(bar[1].title, "Rooms");
  EXPECT_EQ(Lines(bar[1].items), (std::vector<std::string>{"Topics 32778", "Teens 32779", "20s 32782", "30s 32783",
                                                           "40s 32784", "50+ 32785"}));
  EXPECT_STREQ(bar[2].title, "Help");
  EXPECT_EQ(Lines(bar[2].items),
            (std::vector<std::string>{"About Murkwell Zelbo 32774", "-", "Website 32775", "Instructions 32781", "-",
                                      "&Submit a bug report 32777"}));
}

// Options has an id of its own here, 32791 against 32771 in the menu bar, though both lead to
// Command::Options.
TEST(Menus, TheTrayMenuOffersRestoreOptionsAndExit) {
  EXPECT_EQ(Lines(TrayMenu()), (std::vector<std::string>{"Restore 32789", "-", "Options 32791", "-", "Exit 57665"}));
}

// Every item of either menu does something, and no two items share an id.
TEST(Menus, EveryItemHasACommandOfItsOwn) {
  // Shared by every call of check, so an id used in both the menu bar and the tray menu is found
  // too.
  std::set<int> ids;
  auto check = [&](std::span<const MenuItem> items) {
    for (const MenuItem& item : items) {
      if (item.IsSeparator()) continue;
      EXPECT_TRUE(ids.insert(item.id).second) << item.caption;
      EXPECT_NE(CommandOf(item.id), Command::None) << item.caption;
    }
  };
  for (const Menu& menu : MenuBar()) check(menu.items);
  check(TrayMenu());
  // Two options, six rooms, four help items and three tray items; the total shows that no item was
  // skipped or added unnoticed.
  EXPECT_EQ(ids.size(), 15u);
}

TEST(Menus, CommandsDoWhatTheirItemsSay) {
  // Ids without an item must give None. 32773 lies between the used ids 32772 and 32774, so
  // treating the whole range as commands would fail.
  const struct {
    int id;
    Command command;
  } cases[] = {
      {IdProgramOptions, Command::Options}, {IdTrayOptions, Command::Options},
      {IdAbout, Command::About},            {IdRequestFeature, Command::RequestFeature},
      {IdWebsite, Command::Website},        {IdInstructions, Command::Instructions},
      {IdBugReport, Command::BugReport},    {IdRoom50Plus, Command::Room},
      {IdTrayRestore, Command::Restore},    {IdAppExit, Command::Exit},
      {0, Command::None},                   {32773, Command::None},
      {1003, Command::None},
  };
  for (const auto& c : cases) EXPECT_EQ(CommandOf(c.id), c.command) << c.id;
}

TEST(Menus, RoomsOpenTheirTabOnTheGameSite) {
  // The tab is not always the caption: "50+" opens tab "50". An id that is no room has an empty
  // tab.
  const struct {
    int id;
    const char* tab;
  } cases[] = {{IdRoomTopics, "topics"}, {IdRoomTeens, "teens"}, {IdRoom20s, "20s"}, {IdRoom30s, "30s"},
               {IdRoom40s, "40s"},       {IdRoom50Plus, "50"},   {IdAbout, ""},      {0, ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(RoomTab(c.id), c.tab) << c.id;
    // Ties the two lookups together: an id is a Room command exactly when it has a tab, so a room
    // added to only one of them fails once it is listed here.
    EXPECT_EQ(CommandOf(c.id) == Command::Room, *c.tab != '\0') << c.id;
  }
  EXPECT_EQ(RoomAddress(IdRoom50Plus), "https://games.example.org/games/murkwell?tab=50");
  EXPECT_EQ(RoomAddress(IdRoomTopics), "https://games.example.org/games/murkwell?tab=topics");
  // No room means no address at all, rather than the site's address with an empty tab.
  EXPECT_EQ(RoomAddress(IdAbout), "");
}

}  // namespace
}  // namespace zelbo::window
