// The main window under Qt's offscreen platform, on the simulated desktop: its start,
// menus, buttons, collapse and expand, resolution sizing, tray fallback and closing.

#include "app/BaseTemplateDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

#include "app/ProgramOptions.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/sim/SimDesktop.h"
#include "play/SettingsStore.h"
#include "tests/support/QtWait.h"
#include "tests/support/ScriptedGame.h"
#include "tests/app/TestWindowOptions.h"
#include "tests/support/TempFolder.h"
#include "ui/UiResources.h"

namespace zelbo {
namespace {

// Gives each test a simulated desktop, a temporary settings file and a real window on them. The
// window is the last member and so the first to be destroyed, while the desktop and folder it was
// given still exist.
class MainWindowTest : public ::testing::Test {
 protected:
  // Opens the window as the program does, with the given settings file contents.
  CBaseTemplateDlg& Open(const Settings& stored = {}) {
    const auto file = temp.Path() / "Tarnwick.ini";
    // Saved before the window is built, so that the window starts from these settings just as it
    // would from a user's file.
    EXPECT_TRUE(SaveSettings(stored.playSpeed, stored.alwaysHint, stored.minimizeToTray, stored.alwaysOnTop,
                             stored.alwaysPlayAgain, stored.playTime, stored.betValue, stored.betMax,
                             stored.playSoundOnStart, stored.soundFile, file)
                    .ok);
    // A second Open in the same test builds a new window and then destroys the old one, so a
    // reference from an earlier Open must not be used after it.
    window = std::make_unique<CBaseTemplateDlg>(desktop, test::TestWindowOptions(file));
    window->OnInitDialog();
    window->show();
    // Waits until the window is really up, so that places and visibility can be checked at once.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return *window;
  }

  // A button's place in skin pixels.
  QRect Place(const QWidget& child) const { return window->SkinRectOf(&child); }

  test::TempFolder temp;
  SimDesktop desktop;
  std::unique_ptr<CBaseTemplateDlg> window;
};

// Pins the window's first look in skin pixels, which do not count the menu bar above the skin.
TEST_F(MainWindowTest, OpensAtTheTopLeftWithItsTitleCountersAndButtonsInTheirWells) {
  CBaseTemplateDlg& w = Open();
  EXPECT_EQ(w.windowTitle(), "Murkwell Zelbo 2.4 - Vantro version");
  EXPECT_EQ(w.pos(), QPoint(0, 0));
  EXPECT_EQ(w.SkinAreaSize(), QSize(227, 328));
  EXPECT_EQ(w.SkinTop(), w.MenuBar()->height());
  EXPECT_EQ(w.StatusText(2), "Spins: 0");
  EXPECT_EQ(w.StatusText(3), "Best: 0");
  EXPECT_EQ(w.StatusText(4), "Tokens: 0");
  // Slot 1 is the elapsed time, which stays blank until there is play to measure.
  EXPECT_TRUE(w.StatusText(1).isEmpty());

  EXPECT_EQ(Place(w.ShowHintButton()), QRect(16, 237, 90, 28));
  EXPECT_EQ(Place(w.PlayHintButton()), QRect(16, 273, 90, 28));
  EXPECT_EQ(Place(w.AutoPlayButton()), QRect(117, 237, 90, 28));
  EXPECT_EQ(Place(w.CollapseButton()), QRect(117, 273, 90, 28));
  EXPECT_EQ(Place(w.Display()), QRect(11, 11, 206, 177));
  // Measured from the skin's right and bottom edges: 227 - 75 gives column 152, and 328 - 17 gives
  // row 311.
  EXPECT_EQ(Place(*w.TickerPlace()), QRect(227 - 75, 328 - 17, 71, 14));
  EXPECT_FALSE(w.TickerPlace()->isVisible());
  EXPECT_TRUE(w.TickerWanted());
  EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
}

// The ids are written as numbers here, not by their enum names, so that renumbering an enum by
// accident fails the test.
TEST_F(MainWindowTest, MenusCarryTheirItemsAndIds) {
  CBaseTemplateDlg& w = Open();
  struct Item {
    const char* text;
    int id;
    bool enabled;
  };
  const std::vector<std::pair<const char*, std::vector<Item>>> menus = {
      {"Options", {{"Program options", 32771, true}, {"Request a feature", 32772, true}}},
      {"Rooms",
       {{"Topics", 32778, true}, {"Teens", 32779, true}, {"20s", 32782, true}, {"30s", 32783, true},
        {"40s", 32784, true}, {"50+", 32785, true}}},
      {"Help",
       {{"About Murkwell Zelbo", 32774, true}, {"Website", 32775, true}, {"Instructions", 32781, true},
        {"&Submit a bug report", 32777, true}}},
  };
  const QList<QAction*> bar = w.MenuBar()->actions();
  // An assertion that stops the test, because the loop below indexes both lists by the same
  // number; the item counts are checked the same way.
  ASSERT_EQ(bar.size(), qsizetype(menus.size()));
  for (std::size_t m = 0; m < menus.size(); ++m) {
    EXPECT_EQ(bar[qsizetype(m)]->text(), menus[m].first);
    std::vector<QAction*> items;
    // Separators are left out of the menu bar's lists, so their placing is free there. In the tray
    // menu they are kept as "-", and their places are checked.
    for (QAction* a : bar[qsizetype(m)]->menu()->actions())
      if (!a->isSeparator()) items.push_back(a);
    ASSERT_EQ(items.size(), menus[m].second.size()) << menus[m].first;
    for (std::size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i]->text(), menus[m].second[i].text);
      EXPECT_EQ(items[i]->data().toInt(), menus[m].second[i].id);
      EXPECT_EQ(items[i]->isEnabled(), menus[m].second[i].enabled) << menus[m].second[i].text;
    }
  }
  QStringList tray;
  for (QAction* a : w.TrayMenu()->actions()) tray << (a->isSeparator() ? QStringLiteral("-") : a->text());
  EXPECT_EQ(tray, QStringList({"Restore", "-", "Options", "-", "Exit"}));
  EXPECT_EQ(w.Action(32789)->text(), "Restore");
  EXPECT_EQ(w.Action(57665)->text(), "Exit");
  EXPECT_EQ(w.TrayIcon()->toolTip(), "Murkwell Zelbo");
  EXPECT_FALSE(w.TrayIcon()->isVisible()) << "the icon shows only while the window is in the tray";
}

// A collapse followed by an expand has to give back the same rectangles to the pixel; a shift that
// differed between the two would make the window creep at each use.
TEST_F(MainWindowTest, CollapseThenExpandRestoresExactGeometryAndGuardsShowHint) {
  CBaseTemplateDlg& w = Open();
  const QRect frame = w.geometry();
  std::vector<QRect> buttons;
  for (QWidget* b : std::initializer_list<QWidget*>{&w.AutoPlayButton(), &w.PlayHintButton(), &w.ShowHintButton(),
                                                    &w.CollapseButton()})
    buttons.push_back(b->geometry());

  QTest::mouseClick(&w.CollapseButton(), Qt::LeftButton);
  EXPECT_FALSE(w.IsExpanded());
  EXPECT_EQ(w.CollapseOffset(), 232);
  // Only the bottom edge moves up, by 232; the top-left corner stays where the user put it.
  EXPECT_EQ(w.geometry(), frame.adjusted(0, 0, 0, -232));
  // The buttons move up by the same 232: row 237 becomes 5 and row 273 becomes 41.
  EXPECT_EQ(Place(w.AutoPlayButton()), QRect(117, 5, 90, 28));
  EXPECT_EQ(Place(w.CollapseButton()), QRect(117, 41, 90, 28));
  EXPECT_FALSE(w.Display().isVisible());
  // The panel is hidden while collapsed, so Show Hint is switched off with it; Play Hint stays
  // usable.
  EXPECT_FALSE(w.ShowHintButton().isEnabled());
  EXPECT_TRUE(w.PlayHintButton().isEnabled());
  EXPECT_EQ(w.CollapseButton().text(), "Expand");
  EXPECT_EQ(w.CollapseButton().PictureImage(ui::CBitmapBtn::Picture::Normal), ui::LoadBitmapResource(141));

  QTest::mouseClick(&w.CollapseButton(), Qt::LeftButton);
  EXPECT_TRUE(w.IsExpanded());
  EXPECT_EQ(w.geometry(), frame);
  // The buttons are listed in the same order as when their places were stored, since the index
  // alone pairs them up.
  std::size_t i = 0;
  for (QWidget* b : std::initializer_list<QWidget*>{&w.AutoPlayButton(), &w.PlayHintButton(), &w.ShowHintButton(),
                                                    &w.CollapseButton()})
    EXPECT_EQ(b->geometry(), buttons[i++]);
  EXPECT_TRUE(w.Display().isVisible());
  EXPECT_TRUE(w.ShowHintButton().isEnabled());
  EXPECT_EQ(w.CollapseButton().text(), "Collapse");
}

// Two rules meet at Show Hint: expanding switches it on, a running AutoPlay keeps it off. The
// running one has to win, and stopping then gives both hint buttons back.
TEST_F(MainWindowTest, ExpandingWhileAutoPlayRunsLeavesShowHintDisabled) {
  // The game has to be on the desktop before AutoPlay is pressed, since the press is when it is
  // looked for.
  test::ScriptedGame game(desktop, {.windowRect = {300, 50, 1200, 700}, .origin = {450, 300}});
  CBaseTemplateDlg& w = Open();
  QTest::mouseClick(&w.CollapseButton(), Qt::LeftButton);
  QTest::mouseClick(&w.AutoPlayButton(), Qt::LeftButton);
  ASSERT_TRUE(w.Controller().Running()) << "the simulated game is found at the press";
  EXPECT_FALSE(w.PlayHintButton().isEnabled());
  QTest::mouseClick(&w.CollapseButton(), Qt::LeftButton);
  EXPECT_FALSE(w.ShowHintButton().isEnabled());
  QTest::mouseClick(&w.AutoPlayButton(), Qt::LeftButton);
  EXPECT_FALSE(w.Controller().Running());
  EXPECT_TRUE(w.ShowHintButton().isEnabled());
  EXPECT_TRUE(w.PlayHintButton().isEnabled());
}

// The hold-still guard asks the window whether the pointer is on its AutoPlay button,
// in the desktop's pixels, wherever the button is now.
TEST_F(MainWindowTest, TheAutoPlayButtonIsFoundUnderTheDesktopsPointer) {
  CBaseTemplateDlg& w = Open();
  auto at = [&](QPoint inButton) {
    // Qt's global places are in its own scaled units, while the question is asked in the desktop's
    // pixels. At a ratio of 1.5 a point at 100 becomes 150.
    const QPoint global = w.AutoPlayButton().mapToGlobal(inButton) * w.devicePixelRatioF();
    return w.IsAutoPlayButtonAt({global.x(), global.y()});
  };
  EXPECT_TRUE(at({0, 0}));
  // The last pixel inside a button of 90 by 28; column 90 is the first one outside.
  EXPECT_TRUE(at({89, 27}));
  EXPECT_FALSE(at({90, 10}));
  EXPECT_FALSE(at({10, -1}));
  QTest::mouseClick(&w.CollapseButton(), Qt::LeftButton);
  EXPECT_TRUE(at({45, 14})) << "moved up with the collapse";
  // A hidden button still has a place, so the answer has to depend on its being visible as well.
  w.hide();
  EXPECT_FALSE(at({45, 14})) << "a hidden button is under nothing";
}

// Above 96 pixels per inch the panel takes its larger place, and the skin area stays
// the skin: the outer sizes of a window whose caption and menu the system draws, given
// to the client area here, would stretch it past the skin.
TEST_F(MainWindowTest, AboveNinetySixPixelsPerInchThePanelGrowsAndTheSkinAreaStays) {
  CBaseTemplateDlg& w = Open();
  const QSize before = w.size();
  // One window goes through all four resolutions in turn, so the loop also shows that repeated
  // calls do not add up.
  for (const int dpi : {96, 120, 144, 192}) {
    SCOPED_TRACE(dpi);
    w.AdaptToResolution(dpi);
    EXPECT_EQ(w.size(), before);
    EXPECT_EQ(w.SkinAreaSize(), QSize(227, 328));
    // At exactly 96 the panel keeps its normal place; the larger one starts above that.
    EXPECT_EQ(Place(w.Display()), dpi > 96 ? QRect(8, 11, 220, 180) : QRect(11, 11, 206, 177));
  }
}

// Qt scales a whole window by the screen's device-pixel ratio (QT_FONT_DPI=120 or 144 in
// the runs of this test that CMake adds), so the skin keeps filling the client area and
// is drawn at the screen's own resolution.
TEST_F(MainWindowTest, TheSkinFillsTheClientAreaAtTheScreensScale) {
  CBaseTemplateDlg& w = Open();
  const qreal ratio = w.devicePixelRatioF();
  EXPECT_EQ(w.SkinAreaSize(), QSize(227, 328));
  const QPixmap painted = w.grab();
  // The product is rounded to whole pixels: at a ratio of 1.5 a width of 227 is 340.5 and the
  // picture is 341 wide.
  EXPECT_EQ(painted.size(), (QSizeF(w.size()) * ratio).toSize());
  const QImage image = painted.toImage();
  // The same bitmap the window draws, read afresh as the reference for the colour.
  const QImage skin = ui::LoadBitmapResource(156);
  // A pixel of the panel's flat surface, away from pictures, lands where it should.
  const QPoint skinPixel(100, 40);
  // The menu bar's height is added before scaling, since both it and the skin point are in
  // unscaled units. With a bar of 20 and a ratio of 1.25, point (100, 40) is looked up at (125,
  // 75).
  EXPECT_EQ(image.pixelColor((QPointF(skinPixel + QPoint(0, w.SkinTop())) * ratio).toPoint()),
            skin.pixelColor(skinPixel));
}

// The user answers the options dialog as soon as it is up.
void AnswerOptions(std::function<void(CProgramOptions&)> answer) {
  // Has to be called before the action that opens the dialog. The trigger does not return while
  // the dialog is up, so the answer waits in the event queue and runs inside the dialog's own
  // loop.
  QTimer::singleShot(0, [answer] {
    // The assertion leaves only this callback, not the test; it keeps a missing dialog from being
    // used through a null pointer.
    auto* options = dynamic_cast<CProgramOptions*>(QApplication::activeModalWidget());
    ASSERT_NE(options, nullptr);
    answer(*options);
  });
}

// Opens the dialog twice: from the hidden window with OK, then from the visible one with Cancel.
// The second round starts from what the first one saved, so a Cancel that applied its change would
// show.
TEST_F(MainWindowTest, OptionsFromTheTrayKeepTheWindowHiddenAndApplyOnOk) {
  CBaseTemplateDlg& w = Open();
  w.hide();  // as in the tray
  AnswerOptions([](CProgramOptions& options) {
    options.AlwaysOnTop()->setChecked(false);
    options.MinimizeToTray()->setChecked(true);
    options.OnOK();
  });
  w.Action(IdTrayOptions)->trigger();
  EXPECT_FALSE(w.isVisible()) << "the window stays in the tray";
  EXPECT_FALSE(w.CurrentSettings().alwaysOnTop) << "reloaded from the file";
  EXPECT_TRUE(w.CurrentSettings().minimizeToTray);
  // Changing window flags in Qt can hide or show a window, so this is checked together with the
  // window still being hidden.
  EXPECT_FALSE(w.windowFlags() & Qt::WindowStaysOnTopHint) << "always-on-top applied again";

  w.show();
  AnswerOptions([](CProgramOptions& options) {
    // Differs from the saved value on purpose; without a change in the dialog, Cancel would have
    // nothing to throw away.
    options.AlwaysOnTop()->setChecked(true);
    options.CancelButton()->click();
  });
  w.Action(IdProgramOptions)->trigger();
  EXPECT_FALSE(w.CurrentSettings().alwaysOnTop) << "Cancel changes nothing";
  EXPECT_FALSE(w.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(MainWindowTest, HoldingControlAtTheStartLeavesTheNewsStripOut) {
  // Pressed before the window opens, because the key is looked at during the start.
  desktop.HoldKey(Key::Control, true);
  CBaseTemplateDlg& w = Open();
  EXPECT_FALSE(w.TickerWanted());
  // Gives a download that was started by mistake time to show itself as an error or an end.
  QTest::qWait(300);
  EXPECT_TRUE(w.Ticker().LastError().empty()) << "not even tried";
  EXPECT_FALSE(w.Ticker().HasEnded());
  EXPECT_EQ(w.Ticker().Strip(), nullptr);
}

TEST_F(MainWindowTest, TheNewsStripIsAskedForAtTheStart) {
  CBaseTemplateDlg& w = Open();
  EXPECT_TRUE(w.TickerWanted());
  EXPECT_EQ(w.TickerPlace()->objectName(), "1010");
  // The test's address is a closed port here: the download fails quietly.
  ASSERT_SOON(w.Ticker().HasEnded(), 5000);
  EXPECT_EQ(w.Ticker().LastError(), "Failed to download ticker file");
}

// The tray is wanted in the settings but the platform has none. Hiding the window then would leave
// the user no way back to it, so it stays and a notice says why.
TEST_F(MainWindowTest, WithoutATrayMinimisingStaysOnTheTaskbarAndSaysSoOnce) {
  ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "the offscreen platform has no tray";
  Settings stored;
  stored.minimizeToTray = true;
  CBaseTemplateDlg& w = Open(stored);
  w.showMinimized();
  // Minimising reaches the window as an event, so the notice is waited for and not expected at
  // once.
  ASSERT_SOON(w.StatusText(0) == "No tray here: minimised to the taskbar", 2000);
  EXPECT_TRUE(w.isVisible()) << "the window keeps its taskbar button";
  EXPECT_FALSE(w.InTray());
  EXPECT_FALSE(w.TrayIcon()->isVisible());
}

TEST_F(MainWindowTest, WithoutTrayOptionMinimisingNeverHides) {
  CBaseTemplateDlg& w = Open();
  w.showMinimized();
  // A late hide or notice would arrive through the event loop, so the loop runs a while before the
  // checks.
  QTest::qWait(300);
  EXPECT_TRUE(w.isVisible());
  EXPECT_NE(w.StatusText(0), "No tray here: minimised to the taskbar");
}

// Each way out must report the dialog as finished exactly once. The blocks end the life of each
// spy before the next Open destroys the window it watches.
TEST_F(MainWindowTest, EscapeCloseAndExitEndTheWindowEvenFromTheTray) {
  {
    CBaseTemplateDlg& w = Open();
    QSignalSpy finished(&w, &QDialog::finished);
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_EQ(finished.count(), 1);
  }
  {
    CBaseTemplateDlg& w = Open();
    QSignalSpy finished(&w, &QDialog::finished);
    w.close();
    EXPECT_EQ(finished.count(), 1);
  }
  {
    CBaseTemplateDlg& w = Open();
    QSignalSpy finished(&w, &QDialog::finished);
    // Exit has to work on a window that is already hidden, where closing what is visible would not
    // be enough.
    w.hide();  // as in the tray
    w.Action(IdAppExit)->trigger();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(w.TrayIcon()->isVisible());
  }
}

// Collapses first, so that a restore which rebuilt the default layout would be caught. Only the
// size is compared, since the place is not part of this check.
TEST_F(MainWindowTest, RestoreShowsTheWindowAsItWasAndRemovesTheIcon) {
  CBaseTemplateDlg& w = Open();
  QTest::mouseClick(&w.CollapseButton(), Qt::LeftButton);
  const QRect collapsed = w.geometry();
  w.hide();
  w.Action(IdTrayRestore)->trigger();
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(w.InTray());
  EXPECT_FALSE(w.IsExpanded());
  EXPECT_EQ(w.geometry().size(), collapsed.size());
}

// Opens a window for each setting and reads which source it chose; nothing has to be heard.
TEST_F(MainWindowTest, TheStartSoundIsTriedOnlyWhenWantedAndNamed) {
  Settings stored;
  stored.playSoundOnStart = true;
  stored.soundFile = "";
  EXPECT_TRUE(Open(stored).StartSound().isEmpty()) << "an empty name plays nothing";

  stored.soundFile = "Tarnwick.wav";  // nothing of that name beside the test program
  // The default name with no such file beside the program becomes the sound carried as a Qt
  // resource.
  EXPECT_EQ(Open(stored).StartSound(), "qrc:/sounds/Tarnwick.wav");

  // The file is never created. A name other than the default does not fall back to the carried
  // sound, so the path is still reported as given.
  const auto own = temp.Path() / "bell.wav";
  stored.soundFile = own.string();
  EXPECT_EQ(Open(stored).StartSound(), QUrl::fromLocalFile(QString::fromStdString(own.string())).toString())
      << "another file is tried as named, and stays silent when it cannot play";

  // The file name from the step above is still set, so the empty answer comes from the switch
  // alone.
  stored.playSoundOnStart = false;
  EXPECT_TRUE(Open(stored).StartSound().isEmpty());
}

// The game search is told the window's native handle; with another value there, it could take this
// window for a candidate.
TEST_F(MainWindowTest, TheWindowIsPublishedSoTheSearchPassesOverIt) {
  CBaseTemplateDlg& w = Open();
  EXPECT_EQ(w.Controller().Game().OwnWindow(), WindowHandle(w.winId()));
}

}  // namespace
}  // namespace zelbo
