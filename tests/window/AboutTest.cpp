// The About box's layout, texts and links.

#include "window/About.h"

#include <gtest/gtest.h>

#include <string>

namespace zelbo::window {
namespace {

TEST(About, DialogUnitsFollowTheFont) {
  // A font whose letters average 6 pixels and whose lines are 13 high, as the classic
  // dialog font: a dialog unit is 3 / 2 pixels across and 13 / 8 down.
  const DialogUnits classic = DialogUnits::FromFont(52 * 6, 13);
  EXPECT_EQ(classic.ToPixels(AboutLayout::Box), (Rect{0, 0, 356, 228}));
  EXPECT_EQ(classic.ToPixels(AboutLayout::Ok), (Rect{270, 11, 345, 34}));
  // A larger font makes a larger box of the same proportions.
  const DialogUnits large = DialogUnits::FromFont(52 * 12, 26);
  EXPECT_EQ(large.ToPixels(AboutLayout::Box), (Rect{0, 0, 711, 455}));
}

TEST(About, EveryPlaceLiesInsideTheBoxAndTheLinksApart) {
  const DialogPlace places[] = {AboutLayout::Icon,         AboutLayout::Name,         AboutLayout::Notice,
                                AboutLayout::Ok,           AboutLayout::ContactTitle, AboutLayout::WebsiteTitle,
                                AboutLayout::ContactLink,  AboutLayout::WebsiteLink,  AboutLayout::Legal,
                                AboutLayout::Trademark};
  for (const DialogPlace& p : places) {
    EXPECT_GE(p.x, 0);
    EXPECT_GE(p.y, 0);
    EXPECT_LE(p.x + p.width, AboutLayout::Box.width) << p.x << "," << p.y;
    EXPECT_LE(p.y + p.height, AboutLayout::Box.height) << p.x << "," << p.y;
  }
  EXPECT_LE(AboutLayout::Name.x + AboutLayout::Name.width, AboutLayout::Ok.x) << "the name stops at OK";
  EXPECT_LE(AboutLayout::ContactLink.x + AboutLayout::ContactLink.width, AboutLayout::WebsiteLink.x);
}

TEST(About, ALinkTakesItsLeftAndTopEdgesButNotItsRightAndBottom) {
  const Rect website{141, 61, 230, 72};
  const Rect contact{7, 61, 117, 72};
  const struct {
    Point at;
    Link link;
  } cases[] = {
      {{141, 61}, Link::Website}, {{229, 71}, Link::Website}, {{230, 61}, Link::None}, {{141, 72}, Link::None},
      {{140, 65}, Link::None},    {{7, 61}, Link::Contact},   {{116, 71}, Link::Contact}, {{117, 65}, Link::None},
      {{60, 60}, Link::None},     {{5, 5}, Link::None},
  };
  for (const auto& c : cases) EXPECT_EQ(LinkAt(c.at, website, contact), c.link) << c.at.x << "," << c.at.y;
}

// The contact link shows the mail address but opens the contact page.
TEST(About, TheLinksShowTheHostAndTheMailAndOpenTheSiteAndTheContactPage) {
  EXPECT_EQ(LinkText(Link::Website), "zelbo.example.com");
  EXPECT_EQ(LinkAddress(Link::Website), "https://zelbo.example.com/");
  EXPECT_EQ(LinkText(Link::Contact), "support@zelbo.example.com");
  EXPECT_EQ(LinkAddress(Link::Contact), "https://zelbo.example.com/contact-support.php");
  EXPECT_EQ(LinkText(Link::None), "");
  EXPECT_EQ(LinkAddress(Link::None), "");
  EXPECT_EQ(LinkColour, Rgb(0, 0, 255));
}

TEST(About, TheNoticesSayWhatTheyAreFor) {
  EXPECT_NE(std::string(LegalWarning).find("copyright"), std::string::npos);
  EXPECT_NE(std::string(TrademarkNotice).find("trademarks"), std::string::npos);
  EXPECT_NE(std::string(TrademarkNotice).find("not affiliated"), std::string::npos);
}

}  // namespace
}  // namespace zelbo::window
