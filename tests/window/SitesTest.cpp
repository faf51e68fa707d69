// Which addresses may be handed to the desktop to open.

#include "window/Sites.h"

#include <gtest/gtest.h>

#include <string>

#include "window/About.h"
#include "window/Menus.h"

namespace zelbo::sites {
namespace {

TEST(Sites, OnlyWebAndMailAddressesMayBeOpened) {
  const struct {
    const char* address;
    bool web;
  } cases[] = {
      {"https://zelbo.example.com/", true},
      {"http://127.0.0.1:8080/x?tab=50#top", true},
      {"HTTPS://ZELBO.EXAMPLE.COM/help/", true},
      {"mailto:support@zelbo.example.com", true},
      {"https://", false},
      {"https:///etc/passwd", false},
      {"mailto:", false},
      {"", false},
      // Programs, files and command lines, which a shell would run or open.
      {"calc.exe", false},
      {"C:\\Windows\\System32\\cmd.exe", false},
      {"file:///C:/Windows/System32/cmd.exe", false},
      {"\\\\server\\share\\setup.exe", false},
      {"javascript:alert(1)", false},
      {"ms-settings:display", false},
      {"cmd /c calc", false},
      {"https://zelbo.example.com/ && calc", false},
      {"https://zelbo.example.com/\" /c calc", false},
      {"https://zelbo.example.com/\tx", false},
      {"https://zelbo.example.com/\nx", false},
      {"https://zelbo.example.com/a|b", false},
      {"https://zelbo.example.com/\xc3\xa9", false},
      {" https://zelbo.example.com/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsWebAddress(c.address), c.web) << c.address;
}

// Ties the program's own addresses to the rule above, so that a changed page cannot become one
// that IsWebAddress refuses.
TEST(Sites, EveryAddressTheProgramOpensMayBeOpened) {
  for (const std::string& address : {MakerSite(), ContactPage(), ForumPage(), HelpPage(), FeatureRequestPage(),
                                     window::LinkAddress(window::Link::Website),
                                     window::LinkAddress(window::Link::Contact)})
    EXPECT_TRUE(IsWebAddress(address)) << address;
  // Rooms are looked up by menu id. Both lists are written out by hand, so a new page or room is
  // covered only once it is added here.
  for (const int room : {window::IdRoomTopics, window::IdRoomTeens, window::IdRoom20s, window::IdRoom30s,
                         window::IdRoom40s, window::IdRoom50Plus})
    EXPECT_TRUE(IsWebAddress(window::RoomAddress(room))) << room;
}

}  // namespace
}  // namespace zelbo::sites
