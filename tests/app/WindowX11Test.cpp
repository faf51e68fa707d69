// The main window as a real X window under a window manager: always-on-top as the
// window manager sees it, the tray with and without a tray host, one window per user,
// and screenshots of the window as a user sees it. Skips without a display;
// scripts/lib/with-display gives it Xvfb and openbox.

#include "app/AboutDlg.h"
#include "app/BaseTemplateDlg.h"
#include "app/ProgramOptions.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QGuiApplication>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/sim/SimDesktop.h"
#include "platform/x11/X11Desktop.h"
#include "play/SettingsStore.h"
#include "support/Support.h"
#include "tests/support/QtWait.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/Browser.h"
#include "tests/support/ScriptedGame.h"
#include "tests/app/BugReportWidget.h"
#include "tests/app/TestWindowOptions.h"
#include "tests/support/TempFolder.h"
#include "ui/UiResources.h"
#include "window/StatusTexts.h"

namespace zelbo {
namespace {

using test::CommandOutput;

std::string Property(WId window, const char* name) {
  return CommandOutput("xprop -id " + std::to_string(window) + " " + name + " 2>/dev/null");
}

// The top-level client window with this exact title, or 0.
WId FindClient(const std::string& title) {
  const std::string list = CommandOutput("xprop -root _NET_CLIENT_LIST 2>/dev/null");
  std::size_t at = 0;
  while ((at = list.find("0x", at)) != std::string::npos) {
    const WId id = WId(std::stoul(list.substr(at), nullptr, 16));
    at += 2;
    if (Property(id, "_NET_WM_NAME").find("\"" + title + "\"") != std::string::npos) return id;
  }
  return 0;
}

// The share of a top-level widget's pixels in `area` (screen coordinates) that the
// screen shows as the widget draws them: near 1 where it is on top, near 0 where
// another window covers it.
double ShownShare(QWidget& widget, const QRect& area) {
  const QRect client = widget.geometry();
  const QRect part = area & client;
  if (part.isEmpty()) return 0;
  const QImage own = widget.grab(part.translated(-client.topLeft())).toImage().convertToFormat(QImage::Format_RGB32);
  const QImage shown =
      widget.screen()->grabWindow(0, part.x(), part.y(), part.width(), part.height()).toImage().convertToFormat(
          QImage::Format_RGB32);
  if (own.size() != shown.size()) return 0;
  long long same = 0;
  for (int y = 0; y < own.height(); ++y)
    for (int x = 0; x < own.width(); ++x) same += own.pixel(x, y) == shown.pixel(x, y);
  return double(same) / double(own.width() * own.height());
}

// Where the tray host shows this process's tray icon. Qt does not know where the host
// put the icon window it embedded (it answers 0, 0), so the icon is looked for among
// the process's windows: the one inside another program's window.
QRect TrayIconOnScreen() {
  const std::string ids = CommandOutput("xdotool search --pid " + std::to_string(::getpid()) + " 2>/dev/null");
  std::size_t at = 0;
  while (at < ids.size()) {
    const std::size_t end = ids.find('\n', at);
    const std::string id = ids.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? ids.size() : end + 1;
    if (id.empty()) continue;
    // The icon's parent is the tray host's window, not the root.
    const std::string tree = CommandOutput("xwininfo -id " + id + " -children 2>/dev/null");
    const std::size_t parent = tree.find("Parent window id:");
    if (parent == std::string::npos ||
        tree.substr(parent, tree.find('\n', parent) - parent).find("(the root window)") != std::string::npos)
      continue;
    const std::string geometry = CommandOutput("xwininfo -id " + id + " 2>/dev/null");
    auto number = [&](const char* label) {
      const std::size_t p = geometry.find(label);
      return p == std::string::npos ? -1 : std::atoi(geometry.c_str() + p + std::strlen(label));
    };
    const QRect rect(number("Absolute upper-left X:"), number("Absolute upper-left Y:"), number("Width:"),
                     number("Height:"));
    if (rect.width() > 8 && rect.width() <= 64 && rect.height() > 8 && rect.height() <= 64 && rect.y() > 0)
      return rect;
  }
  return {};
}

class WindowX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X display";
    desktop = CreateX11Desktop();
    ASSERT_TRUE(desktop);
  }
  void TearDown() override {
    window.reset();
    if (trayHost.state() != QProcess::NotRunning) {
      trayHost.terminate();
      trayHost.waitForFinished(5000);
    }
  }

  CBaseTemplateDlg& Open(const Settings& stored = {}) {
    const auto file = temp.Path() / "Tarnwick.ini";
    EXPECT_TRUE(SaveSettings(stored.playSpeed, stored.alwaysHint, stored.minimizeToTray, stored.alwaysOnTop,
                             stored.alwaysPlayAgain, stored.playTime, stored.betValue, stored.betMax,
                             stored.playSoundOnStart, stored.soundFile, file)
                    .ok);
    window = std::make_unique<CBaseTemplateDlg>(*desktop, test::TestWindowOptions(file));
    window->OnInitDialog();
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return *window;
  }

  // A picture of a window with its frame, as it is on the screen, under the build folder.
  void SaveScreenshot(const char* name) { SaveScreenshot(*window, name); }
  static void SaveScreenshot(QWidget& shown, const char* name) {
    QTest::qWait(300);
    SaveScreen(shown.frameGeometry(), name);
  }
  static void SaveScreen(const QRect& area, const char* name) {
    const QPixmap shot =
        QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    QDir().mkpath(ZELBO_SCREENSHOT_DIR);
    EXPECT_TRUE(shot.save(QStringLiteral(ZELBO_SCREENSHOT_DIR "/%1.png").arg(QLatin1String(name))));
  }

  // Where a top-level window is in the window manager's stacking order, 0 the top.
  int StackingPlace(const QWidget& shown) const {
    const std::vector<WindowHandle> order = desktop->TopLevelWindows();
    const auto at = std::find(order.begin(), order.end(), WindowHandle(shown.winId()));
    return at == order.end() ? -1 : int(at - order.begin());
  }

  test::TempFolder temp;
  std::unique_ptr<Platform> desktop;
  std::unique_ptr<CBaseTemplateDlg> window;
  QProcess trayHost;
};

TEST_F(WindowX11Test, AlwaysOnTopIsWhatTheWindowManagerSees) {
  CBaseTemplateDlg& w = Open();
  const WId id = w.winId();
  ASSERT_SOON(Property(id, "_NET_WM_STATE").find("_NET_WM_STATE_ABOVE") != std::string::npos, 5000);

  // As after the options dialog's OK with the option off: out of the top band, in place.
  const QPoint place = w.pos();
  w.CurrentSettings().alwaysOnTop = false;
  w.ApplyAlwaysOnTop(false);
  ASSERT_SOON(Property(id, "_NET_WM_STATE").find("_NET_WM_STATE_ABOVE") == std::string::npos, 5000);
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.pos(), place);
}

// Each dialog and the bug-report window open over the main window, which is always on
// top in the screen's middle: above it in the stacking order, and on the screen where
// the two overlap.
TEST_F(WindowX11Test, DialogsOpenAboveTheWindowThatStaysOnTop) {
  CBaseTemplateDlg& w = Open();
  const QRect screen = w.screen()->geometry();
  w.move(screen.center() - QPoint(w.frameGeometry().width() / 2, w.frameGeometry().height() / 2));
  ASSERT_SOON(Property(w.winId(), "_NET_WM_STATE").find("_NET_WM_STATE_ABOVE") != std::string::npos,
                           5000);
  ASSERT_SOON(w.frameGeometry().contains(screen.center()), 5000);

  const struct {
    const char* name;
    int command;
    bool modal;
  } cases[] = {{"options-over-window", IdProgramOptions, true},
               {"about-over-window", IdAbout, true},
               {"bug-report-over-window", IdBugReport, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool checked = false;
    auto check = [&] {
      QWidget* dialog = c.modal ? QApplication::activeModalWidget() : test::BugReportWidget();
      ASSERT_NE(dialog, nullptr);
      ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
      // The window manager places the dialog once it is mapped, and Qt hears of the
      // place a moment later: the overlap is asked afresh at each look. (Left to
      // place it itself, openbox now and then put it in the screen's corner.)
      auto overlap = [&] { return dialog->geometry() & w.frameGeometry(); };
      const bool over = QTest::qWaitFor([&] { return !overlap().isEmpty(); }, 5000);
      auto text = [](QRect r) {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
               std::to_string(r.height());
      };
      ASSERT_TRUE(over) << "the dialog opens over the window: dialog at " << text(dialog->geometry()) << ", window at "
                        << text(w.frameGeometry());
      ASSERT_SOON(StackingPlace(*dialog) >= 0 && StackingPlace(*dialog) < StackingPlace(w), 5000);
      ASSERT_SOON(ShownShare(*dialog, overlap()) > 0.95, 5000);
      // Its title bar is on the screen, where the user can take it.
      EXPECT_GE(dialog->frameGeometry().top(), dialog->screen()->geometry().top());
      SaveScreen(dialog->frameGeometry() | w.frameGeometry(), c.name);
      checked = true;
      dialog->close();
    };
    if (c.modal) {
      // The dialog runs its own loop; it is looked at from inside it.
      QTimer::singleShot(0, [&] {
        check();
        if (QWidget* left = QApplication::activeModalWidget()) left->close();
      });
      w.Action(c.command)->trigger();
    } else {
      w.Action(c.command)->trigger();
      check();
    }
    EXPECT_TRUE(checked);
  }
}

// The reference game in Chromium under the window, and windows put over the game's
// anchor: the options dialog (the main window, with its picture of the game's controls,
// over the browser beside the game), and another program's window showing the game at
// half its size. Each is named as covering the game, never as the page's zoom, and
// once it is closed the game is monitored again.
TEST_F(WindowX11Test, AWindowOverTheGameIsNamedAsCoveringItNeverAsAZoom) {
  if (!std::filesystem::exists(ZELBO_CHROMIUM)) GTEST_SKIP() << "no " << ZELBO_CHROMIUM;
  const std::string page = "file://" + std::string(ZELBO_REFERENCE_GAME) + "?x=520&y=300&seed=8&start=0";
  test::Browser browser(test::BrowserKind::Chromium, ZELBO_CHROMIUM, page, 1100, 760);
  ASSERT_TRUE(browser.Started());
  CBaseTemplateDlg& w = Open();
  w.move(20, 20);
  ASSERT_SOON(w.StatusText(0) == "Monitoring game...", 40000) << w.StatusText(0).toStdString();
  GameScreen& game = w.Controller().Game();
  Rect browserRect;
  ASSERT_TRUE(desktop->GetWindowRect(game.gameWindow, browserRect));
  const QPoint origin(browserRect.left + game.originX, browserRect.top + game.originY);
  ASSERT_TRUE(w.frameGeometry().intersects(QRect(browserRect.left, browserRect.top, browserRect.Width(),
                                                 browserRect.Height())))
      << "the main window is over the browser";
  ASSERT_FALSE(w.frameGeometry().contains(origin)) << "but not over the game";

  // Watches the state line for a while with `over` on the screen over the game's
  // anchor stripe and the patch left of it, the two the locator finds the game by.
  auto watch = [&](QWidget& over, const char* screenshot) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&over));
    over.move(origin.x() - 178 - 30, origin.y() - over.height() / 2);
    QTest::qWait(500);
    std::set<QString> shown;
    for (int i = 0; i < 80; ++i) {
      QTest::qWait(100);
      shown.insert(w.StatusText(0));
    }
    SaveScreen(QRect(browserRect.left, browserRect.top, browserRect.Width(), browserRect.Height()), screenshot);
    for (const QString& line : shown) EXPECT_FALSE(line.contains("zoom")) << line.toStdString();
    EXPECT_EQ(w.StatusText(0).toStdString(), "Game window covered by another window");
  };

  bool watched = false;
  QTimer::singleShot(0, [&] {
    QWidget* options = QApplication::activeModalWidget();
    if (options) {
      watch(*options, "options-over-game");
      watched = true;
      options->close();
    }
  });
  w.Action(IdProgramOptions)->trigger();
  EXPECT_TRUE(watched) << "the options dialog opened";
  ASSERT_SOON(w.StatusText(0) == "Monitoring game...", 10000);

  // The game at half its size, as a page zoomed out in another browser would show it.
  const QRect gameArea(origin - QPoint(140, 80), QSize(380, 330));
  const QPixmap half = w.screen()->grabWindow(0, gameArea.x(), gameArea.y(), gameArea.width(), gameArea.height())
                           .scaled(gameArea.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QLabel other;
  other.setWindowTitle("Another program");
  other.setPixmap(half);
  other.setFixedSize(half.size() + QSize(60, 60));
  other.setAlignment(Qt::AlignCenter);
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
  watch(other, "other-window-over-game");
  other.close();
  ASSERT_SOON(w.StatusText(0) == "Monitoring game...", 10000);
}

// At any screen scale, with Qt's scaling on or off (QT_FONT_DPI and
// QT_ENABLE_HIGHDPI_SCALING in the runs of this test that CMake adds): the skin area is
// the skin, every status slot lies on it and clear of the buttons, and the window's
// title bar is on the screen.
TEST_F(WindowX11Test, TheSkinHoldsTheSlotsAndButtonsAtAnyScale) {
  CBaseTemplateDlg& w = Open();
  // The frame is known once the window manager has put it around the window.
  ASSERT_SOON(w.frameGeometry().top() < w.geometry().top(), 5000);
  QTest::qWait(300);
  const QRect skin(QPoint(0, 0), w.Skin().size());
  EXPECT_EQ(w.SkinAreaSize(), skin.size());
  const QWidget* buttons[] = {&w.AutoPlayButton(), &w.PlayHintButton(), &w.ShowHintButton(), &w.CollapseButton()};
  const QRect panel = w.SkinRectOf(&w.Display());
  for (unsigned slot = 0; slot < CBaseTemplateDlg::SlotCount; ++slot) {
    SCOPED_TRACE(slot);
    const QRect text = w.TextRect(slot);
    EXPECT_TRUE(skin.contains(text)) << text.x() << "," << text.y() << " " << text.width() << "x" << text.height();
    for (const QWidget* button : buttons) EXPECT_FALSE(text.intersects(w.SkinRectOf(button)));
    EXPECT_FALSE(text.intersects(panel));
  }
  for (const QWidget* button : buttons) {
    EXPECT_TRUE(skin.contains(w.SkinRectOf(button)));
    EXPECT_FALSE(panel.intersects(w.SkinRectOf(button)));
  }

  // Every menu shows on the menu bar, none behind an extension button.
  for (QAction* menu : w.MenuBar()->actions()) {
    const QRect place = w.MenuBar()->actionGeometry(menu);
    EXPECT_TRUE(!place.isEmpty() && w.MenuBar()->rect().contains(place)) << menu->text().toStdString();
  }

  const QRect screen = w.screen()->geometry();
  const QRect frame = w.frameGeometry();
  EXPECT_GE(frame.top(), screen.top()) << "the title bar is on the screen";
  EXPECT_GE(frame.left(), screen.left());
  EXPECT_TRUE(screen.contains(frame));

  const QByteArray dpi = qgetenv("QT_FONT_DPI");
  const bool scaled = qEnvironmentVariable("QT_ENABLE_HIGHDPI_SCALING") != "0";
  const std::string name =
      "window-" + (dpi.isEmpty() ? std::string("96") : dpi.toStdString()) + "dpi-scaling-" + (scaled ? "on" : "off");
  SaveScreenshot(name.c_str());
}

// From the tray the options dialog opens on its own and takes the user's clicks.
TEST_F(WindowX11Test, OptionsFromTheTrayOpenAndAnswerWhileTheWindowStaysHidden) {
  CBaseTemplateDlg& w = Open();
  w.hide();
  bool answered = false;
  auto answer = [&] {
    auto* options = dynamic_cast<CProgramOptions*>(QApplication::activeModalWidget());
    ASSERT_NE(options, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(options));
    EXPECT_TRUE(desktop->IsWindowVisible(WindowHandle(options->winId())));
    // A real click through the X server on the first check box, then on OK.
    QTest::qWait(300);
    auto click = [](QWidget* target, QPoint at) {
      const QPoint p = target->mapToGlobal(at);
      CommandOutput("xdotool mousemove " + std::to_string(p.x()) + " " + std::to_string(p.y()) + " click 1");
    };
    click(options->AlwaysOnTop(), QPoint(8, options->AlwaysOnTop()->height() / 2));
    ASSERT_SOON(!options->AlwaysOnTop()->isChecked(), 5000);
    click(options->OkButton(), options->OkButton()->rect().center());
    ASSERT_SOON(!options->isVisible(), 5000);
    answered = true;
  };
  QTimer::singleShot(0, [&] {
    answer();
    // Never leave the test waiting on a dialog that stayed open.
    if (QWidget* left = QApplication::activeModalWidget()) left->close();
  });
  w.Action(IdTrayOptions)->trigger();
  EXPECT_TRUE(answered);
  EXPECT_FALSE(w.isVisible()) << "the window stays in the tray";
  EXPECT_FALSE(w.CurrentSettings().alwaysOnTop) << "the click on OK saved the choice";
}

TEST_F(WindowX11Test, MinimisedWithATrayHostTheWindowMovesToTheTrayAndBack) {
  if (QStandardPaths::findExecutable("tint2").isEmpty()) GTEST_SKIP() << "tint2 is missing (scripts/setup)";
  trayHost.start("tint2", {});
  ASSERT_TRUE(trayHost.waitForStarted(5000));
  ASSERT_SOON(QSystemTrayIcon::isSystemTrayAvailable(), 10000);

  Settings stored;
  stored.minimizeToTray = true;
  CBaseTemplateDlg& w = Open(stored);
  const WId id = w.winId();
  w.showMinimized();
  ASSERT_SOON(w.InTray(), 3000);
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(w.TrayIcon()->isVisible());
  EXPECT_EQ(w.TrayIcon()->toolTip(), "Murkwell Zelbo");
  ASSERT_SOON(Property(id, "WM_STATE").find("Withdrawn") != std::string::npos ||
                               Property(id, "WM_STATE").find("not found") != std::string::npos ||
                               Property(id, "WM_STATE").empty(),
                           3000);

  // A real double-click on the icon in the tray host.
  QRect icon;
  ASSERT_SOON((icon = TrayIconOnScreen()).isValid(), 5000);
  const QPoint centre = icon.center();
  CommandOutput("xdotool mousemove " + std::to_string(centre.x()) + " " + std::to_string(centre.y()) +
         " click --repeat 2 --delay 80 1");
  ASSERT_SOON(w.isVisible() && !w.InTray(), 5000);
  EXPECT_FALSE(w.TrayIcon()->isVisible());
  ASSERT_SOON(Property(id, "WM_STATE").find("Normal") != std::string::npos, 3000);
}

TEST_F(WindowX11Test, WithoutATrayHostMinimisingKeepsTheTaskbarButton) {
  ASSERT_SOON(!QSystemTrayIcon::isSystemTrayAvailable(), 5000);
  Settings stored;
  stored.minimizeToTray = true;
  CBaseTemplateDlg& w = Open(stored);
  const WId id = w.winId();
  w.showMinimized();
  ASSERT_SOON(w.StatusText(0) == "No tray here: minimised to the taskbar", 3000);
  EXPECT_FALSE(w.InTray());
  EXPECT_NE(Property(id, "WM_STATE").find("Iconic"), std::string::npos) << "minimised, not withdrawn";
  w.showNormal();
  ASSERT_SOON(Property(id, "WM_STATE").find("Normal") != std::string::npos, 3000);
}

TEST_F(WindowX11Test, ASecondStartBringsTheFirstWindowForwardAndEnds) {
  const QString runtime = QString::fromStdString(temp.Path().string());
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_RUNTIME_DIR", runtime);
  const QStringList arguments = {"--config", QString::fromStdString((temp.Path() / "Tarnwick.ini").string()),
                                 "--ticker-url", QString::fromStdString(test::TestWindowOptions({}).tickerUrl)};

  QProcess first;
  first.setProcessEnvironment(env);
  first.start(ZELBO_PROGRAM, arguments);
  ASSERT_TRUE(first.waitForStarted(5000));
  WId id = 0;
  ASSERT_SOON((id = FindClient(window::MainWindowTitle)) != 0, 10000);
  CommandOutput("xdotool windowminimize " + std::to_string(id));
  ASSERT_SOON(Property(id, "WM_STATE").find("Iconic") != std::string::npos, 5000);

  QProcess second;
  second.setProcessEnvironment(env);
  second.start(ZELBO_PROGRAM, arguments);
  ASSERT_TRUE(second.waitForFinished(10000));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(second.readAllStandardOutput().contains("brought forward"));
  ASSERT_SOON(Property(id, "WM_STATE").find("Normal") != std::string::npos, 5000);
  EXPECT_EQ(FindClient(window::MainWindowTitle), id) << "still one window";

  // The console commands are never held back by the window.
  QProcess command;
  command.setProcessEnvironment(env);
  command.start(ZELBO_PROGRAM, {"settings", "--config", arguments[1]});
  ASSERT_TRUE(command.waitForFinished(10000));
  EXPECT_EQ(command.exitCode(), 0);

  first.terminate();
  EXPECT_TRUE(first.waitForFinished(10000));
}

// The bug-report window is found by its class and title, as the search tick looks for
// it: while it is open the search does nothing, so a browser window that appears
// meanwhile is not even looked at.
TEST_F(WindowX11Test, TheBugReportWindowPausesTheSearch) {
  CBaseTemplateDlg& w = Open();
  ASSERT_SOON(w.StatusText(0) == "Game Not Found", 5000);
  w.Action(IdBugReport)->trigger();
  QWidget* report = test::BugReportWidget();
  ASSERT_NE(report, nullptr);
  ASSERT_SOON(desktop->FindWindow("libBRDlg", "Send Bug Report") == WindowHandle(report->winId()), 5000);

  // A window that passes for a browser: the search would say it lacks the game.
  QWidget page;
  page.setWindowTitle("A page without the game");
  page.setGeometry(500, 200, 640, 480);
  desktop->SetWindowClass(WindowHandle(page.winId()), "Chromium");
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  QTest::qWait(1500);
  EXPECT_EQ(w.StatusText(0), "Game Not Found") << "no search while the report is open";

  report->close();
  ASSERT_SOON(w.StatusText(0).contains("earching for game area"), 5000);
}

// The window on the real display watching a simulated game, so that what it shows
// (state line, counters, panel and hint) comes from the controller itself.
TEST_F(WindowX11Test, ScreenshotsOfTheWindow) {
  SimDesktop simulated;
  test::ScriptedGame game(simulated, {.windowRect = {300, 50, 1200, 700}, .origin = {450, 300}, .startScreen = false});
  const auto file = temp.Path() / "Tarnwick.ini";
  window = std::make_unique<CBaseTemplateDlg>(simulated, test::TestWindowOptions(file));
  CBaseTemplateDlg& w = *window;
  w.OnInitDialog();
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  ASSERT_SOON(w.StatusText(0) == "Monitoring game...", 5000);
  ASSERT_EQ(w.Display().StateCode(), "XXX1..X");
  SaveScreenshot("window-expanded-hint");

  w.OnCollapse();
  SaveScreenshot("window-collapsed");
  w.OnCollapse();

  QTest::mouseClick(&w.AutoPlayButton(), Qt::LeftButton);
  ASSERT_TRUE(w.Controller().Running());
  ASSERT_SOON(w.StatusText(0) == "Playing..." || w.StatusText(0) == "Waiting...", 5000);
  SaveScreenshot("window-autoplay");
  QTest::mouseClick(&w.AutoPlayButton(), Qt::LeftButton);
}

TEST_F(WindowX11Test, ScreenshotsOfTheDialogs) {
  Settings settings;
  settings.playSoundOnStart = true;
  CProgramOptions options(settings, temp.Path() / "Tarnwick.ini", ui::LoadIconResource(134), ui::LoadIconResource(133));
  options.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&options));
  SaveScreenshot(options, "options-dialog");
  options.close();

  CAboutDlg about;
  about.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
  SaveScreenshot(about, "about-box");
  about.close();

  support::SetSupportContext({desktop.get(), [] { return std::string("XXX1..X"); }});
  support::BugReport("hlpmenu", NoWindow);
  QWidget* report = test::BugReportWidget();
  ASSERT_NE(report, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(report));
  SaveScreenshot(*report, "bug-report");
  report->close();
}

}  // namespace
}  // namespace zelbo
