// The About box, the Rooms and support commands and the bug-report window, on the
// offscreen platform; every address goes to a recorder instead of a browser.

#include "app/AboutDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/BaseTemplateDlg.h"
#include "platform/sim/SimDesktop.h"
#include "support/Support.h"
#include "support/UrlOpener.h"
#include "tests/app/BugReportWidget.h"
#include "tests/app/TestWindowOptions.h"
#include "tests/support/TempFolder.h"

namespace zelbo {
namespace {

// Puts a recorder in place of the URL opener, so that each test can compare the exact list of
// addresses opened. TearDown undoes both things that outlast a test body: the opener, and a
// bug-report window left open.
class Opened : public ::testing::Test {
 protected:
  void SetUp() override {
    support::SetUrlOpener([this](const std::string& address) { addresses.push_back(address); });
  }
  void TearDown() override {
    // The recorder writes through `this`, so it has to be gone before the fixture is destroyed.
    support::SetUrlOpener({});
    // Without this the next test would find the old report window instead of getting a new one.
    if (QWidget* report = test::BugReportWidget()) delete report;
  }
  std::vector<std::string> addresses;
};

using Commands = Opened;

// Triggers the menu actions by their ids, as a click would, and compares whole addresses, so a
// change of scheme, path or query shows up here.
TEST_F(Commands, RoomsAndSupportOpenTheirAddressesOverHttps) {
  test::TempFolder temp;
  SimDesktop desktop;
  // The settings file lies in the temporary folder. Locals are destroyed in reverse order, so the
  // window goes before the desktop and the folder it was given.
  CBaseTemplateDlg window(desktop, test::TestWindowOptions(temp.Path() / "Tarnwick.ini"));
  window.OnInitDialog();
  struct Case {
    int id;
    const char* address;
  };
  for (const Case& c : {Case{IdRoomTopics, "https://games.example.org/games/murkwell?tab=topics"},
                        Case{IdRoomTeens, "https://games.example.org/games/murkwell?tab=teens"},
                        Case{IdRoom20s, "https://games.example.org/games/murkwell?tab=20s"},
                        Case{IdRoom30s, "https://games.example.org/games/murkwell?tab=30s"},
                        Case{IdRoom40s, "https://games.example.org/games/murkwell?tab=40s"},
                        Case{IdRoom50Plus, "https://games.example.org/games/murkwell?tab=50"},
                        Case{IdWebsite, "https://zelbo.example.com/forum/"},
                        Case{IdInstructions, "https://zelbo.example.com/help/"},
                        Case{IdRequestFeature, "https://zelbo.example.com/request-a-feature.php"}}) {
    // Emptied for each command, so the comparison also fails when a command opens nothing or opens
    // two addresses.
    addresses.clear();
    window.Action(c.id)->trigger();
    EXPECT_EQ(addresses, std::vector<std::string>{c.address}) << c.id;
  }
}

// The seam stands for the desktop's handler: what reaches it is what the desktop would
// be handed.
TEST_F(Commands, OnlyWebAddressesAreHandedOver) {
  // Refused are a bare program name, a file address, and a web address with a blank and more text
  // after it. The recorder holding one entry at the end shows that none of the three reached it.
  EXPECT_FALSE(support::OpenUrl("xterm"));
  EXPECT_FALSE(support::OpenUrl("file:///usr/bin/xterm"));
  EXPECT_FALSE(support::OpenUrl("https://zelbo.example.com/ ; xterm"));
  EXPECT_TRUE(support::OpenUrl("https://zelbo.example.com/help/"));
  EXPECT_EQ(addresses, std::vector<std::string>{"https://zelbo.example.com/help/"});
}

// Builds the report's text without its window, for three situations: no game window at all, an
// open one, and one that has closed since its handle was taken.
TEST_F(Commands, TheBugReportNamesTheGameWindowOrSaysThereIsNone) {
  SimDesktop desktop;
  const WindowHandle game =
      desktop.AddWindow({.className = "Chrome_WidgetWin_1", .title = "Slots - Browser", .rect = {0, 0, 800, 600}});
  std::string state = std::string(250, '.');
  // The callback reads `state` by reference, so assigning a new text further down changes what the
  // next report says. With 250 dots the report states that the game was not located; with XXX1..X
  // it quotes the state.
  support::SetSupportContext({&desktop, [&] { return state; }});

  const std::string none = support::BugReportText("hlpmenu", NoWindow);
  // ZELBO_VERSION is joined to the text before it by the compiler, so it has to be a string
  // literal.
  EXPECT_NE(none.find("zelbo " ZELBO_VERSION), std::string::npos);
  EXPECT_NE(none.find("Game window: no game window"), std::string::npos);
  EXPECT_NE(none.find("the game was not located"), std::string::npos);
  EXPECT_NE(none.find("hlpmenu"), std::string::npos);

  state = "XXX1..X";
  const std::string found = support::BugReportText("hlpmenu", game);
  EXPECT_NE(found.find("\"Slots - Browser\", class \"Chrome_WidgetWin_1\""), std::string::npos) << found;
  EXPECT_NE(found.find("Last game state: XXX1..X"), std::string::npos);
  // The handle keeps its value after the window closes, so the report has to ask the desktop
  // whether it still stands for a window.
  desktop.Close(game);
  EXPECT_NE(support::BugReportText("hlpmenu", game).find("no game window"), std::string::npos)
      << "a window that went away is not read";
}

TEST_F(Commands, TheBugReportWindowShowsCopiesAndOpensTheContactPageOnce) {
  SimDesktop desktop;
  support::SetSupportContext({&desktop, [] { return std::string("XXX2..X"); }});
  // The call returns while the report window stays open, which lets the test work its buttons from
  // here.
  support::BugReport("hlpmenu", NoWindow);
  QWidget* window = test::BugReportWidget();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), "Send Bug Report");
  // The children are looked up by object name; "report", "copy" and "contact" must stay in step
  // with the names the window sets.
  const QString report = window->findChild<QPlainTextEdit*>("report")->toPlainText();
  EXPECT_TRUE(report.contains("Last game state: XXX2..X"));

  QTest::mouseClick(window->findChild<QPushButton*>("copy"), Qt::LeftButton);
  EXPECT_EQ(QApplication::clipboard()->text(), report);
  QTest::mouseClick(window->findChild<QPushButton*>("contact"), Qt::LeftButton);
  // One address in the list also shows that the copy button opened nothing.
  EXPECT_EQ(addresses, std::vector<std::string>{"https://zelbo.example.com/contact-support.php"});

  support::BugReport("hlpmenu", NoWindow);
  EXPECT_EQ(test::BugReportWidget(), window) << "one report window at a time";
}

using About = Opened;

// Hands the box a mouse move directly, with no button held. sendEvent returns only after the box
// has handled it, so the cursor can be read on the next line, and the real pointer stays where it
// is.
void MoveTo(QWidget& box, QPoint at) {
  QMouseEvent move(QEvent::MouseMove, at, box.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&box, &move);
}

// Probes each link at its corners and just past them: the left and top edges belong to the link,
// the right and bottom ones do not.
TEST_F(About, TheHandShowsOverTheLinksOnlyWithTheirEdgesRule) {
  CAboutDlg box;
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  EXPECT_EQ(box.windowTitle(), "About Murkwell Zelbo");
  for (int id : {CAboutDlg::WebsiteLink, CAboutDlg::ContactLink}) {
    const QRect area = box.LinkArea(id);
    ASSERT_TRUE(area.isValid());
    struct Case {
      QPoint at;
      bool hand;
    };
    // Worked out from position and size because QRect::right() gives the last column inside. A
    // link at x 10 and 50 wide has `right` 60: column 59 shows the hand, column 60 does not.
    const int right = area.x() + area.width(), bottom = area.y() + area.height();
    for (const Case& c : {Case{area.topLeft(), true}, Case{area.center(), true}, Case{QPoint(right - 1, bottom - 1), true},
                          Case{QPoint(right, area.y()), false}, Case{QPoint(area.x(), bottom), false},
                          Case{QPoint(area.x() - 1, area.y()), false}, Case{QPoint(5, 5), false}}) {
      MoveTo(box, c.at);
      EXPECT_EQ(box.cursor().shape() == Qt::PointingHandCursor, c.hand)
          << id << " at " << c.at.x() << "," << c.at.y();
    }
  }
}

TEST_F(About, ClickingALinkOpensTheSiteOrTheContactPage) {
  CAboutDlg box;
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  QTest::mouseClick(&box, Qt::LeftButton, {}, box.LinkArea(CAboutDlg::WebsiteLink).topLeft());
  QTest::mouseClick(&box, Qt::LeftButton, {}, box.LinkArea(CAboutDlg::ContactLink).center());
  // A click beside both links; the list of exactly two addresses shows that it opened nothing.
  QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(addresses, (std::vector<std::string>{"https://zelbo.example.com/", "https://zelbo.example.com/contact-support.php"}));
}

TEST_F(About, TheLinksAreDrawnInBlueAndTheNoticesAreSet) {
  CAboutDlg box;
  // grab() draws the box into a picture without it being shown on a screen.
  const QImage image = box.grab().toImage();
  for (int id : {CAboutDlg::WebsiteLink, CAboutDlg::ContactLink}) {
    bool blue = false;
    const QRect area = box.LinkArea(id);
    // QRect's bottom and right are inside the area, hence <=. Both loops stop at the first blue
    // pixel, since one is enough to prove the link's colour.
    for (int y = area.top(); y <= area.bottom() && !blue; ++y)
      for (int x = area.left(); x <= area.right() && !blue; ++x) {
        const QColor c = image.pixelColor(x, y);
        // The margins let smoothed letter edges pass: pure blue (0, 0, 255) counts, while white
        // fails on its red and green and black on its blue.
        blue = c.blue() > 200 && c.red() < 80 && c.green() < 80;
      }
    EXPECT_TRUE(blue) << id;
  }
  EXPECT_TRUE(box.LegalWarning()->text().contains("copyright"));
  EXPECT_TRUE(box.TrademarkNotice()->text().contains("trademarks"));
}

}  // namespace
}  // namespace zelbo
