#include "app/BaseTemplateDlg.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSoundEffect>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <span>

#include "app/AboutDlg.h"
#include "app/ProgramOptions.h"
#include "app/SoundFile.h"
#include "play/SettingsStore.h"
#include "support/Support.h"
#include "support/UrlOpener.h"
#include "ui/DialogPlace.h"
#include "ui/QtGeometry.h"
#include "ui/UiResources.h"
#include "window/Buttons.h"
#include "window/NewsStrip.h"
#include "window/Sites.h"
#include "window/Skin.h"
#include "window/Sound.h"
#include "window/StatusTexts.h"

namespace zelbo {
namespace {

constexpr int WindowIcon = 128;
constexpr int BrowseIcon = 134;
constexpr int PlaySoundIcon = 133;
constexpr std::uint32_t TrayDelayMs = 100;

}  // namespace

// What the play controller shows, and, with --verbose, a line on standard output for
// each change a user would see.
class CBaseTemplateDlg::Status final : public StatusSink {
 public:
  Status(CBaseTemplateDlg& window, bool verbose) : window_(window), verbose_(verbose) {}

  void SetStatusText(int line, const std::string& text) override {
    Show(line, lines_.Write(line, text, Now()));
    if (line != StateLine) return;
    if (text == MonitoringGameText) window_.PressAutoPlayWhenFound();
    window_.TellDesktopOnce();
  }
  void SetAutoPlayLook(bool running) override {
    window_.CSkinDialog::SetAutoPlayLook(running);
    Print(running ? "AutoPlay on" : "AutoPlay off");
  }
  void SetStateCode(const std::string& state) override { window_.display_.SetStateCode(state); }
  void ShowHint(const MoveList& moves) override { window_.display_.ShowHint(moves); }
  [[nodiscard]] bool IsAutoPlayButtonAt(Point screen) const override { return window_.IsAutoPlayButtonAt(screen); }
  void HideToTray() override { window_.HideToTray(); }

  void Print(const std::string& text) const {
    if (!verbose_) return;
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
  }

  // A text that stays in the state line until the user has had time to read it.
  void Notice(const std::string& text) {
    Show(StateLine, lines_.Notice(text, !window_.isMinimized() && window_.isVisible(), Now()));
  }
  // The window can be seen again: the notice's reading time starts.
  void WindowShown() { lines_.WindowShown(Now()); }

 private:
  static window::StatusLines::Clock::time_point Now() { return window::StatusLines::Clock::now(); }
  void Show(int line, const std::optional<std::string>& shown) {
    if (!shown) return;
    window_.CSkinDialog::SetStatusText(unsigned(line), QString::fromStdString(*shown), true);
    Print("line " + std::to_string(line) + ": " + *shown);
  }

  CBaseTemplateDlg& window_;
  bool verbose_;
  window::StatusLines lines_;
};

CBaseTemplateDlg::CBaseTemplateDlg(Platform& platform, MainWindowOptions options, QWidget* parent)
    : CSkinDialog(window::SkinBitmap, parent),
      platform_(platform),
      options_(std::move(options)),
      programFolder_(GetProgramDirectory()),
      settingsFile_(options_.config.empty() ? SettingsFilePath(programFolder_) : options_.config),
      log_(programFolder_ / DebugLogFileName),
      status_(std::make_unique<Status>(*this, options_.verbose)),
      display_(this),
      windowIcon_(ui::LoadIconResource(WindowIcon)) {
  controller_ = std::make_unique<PlayController>(platform_, timers_, timers_, *status_, settings_, random_, log_,
                                                 programFolder_);
  timers_.Attach(*controller_);

  // On Wayland Qt draws the caption itself, centred over the whole width and cut at both
  // ends where it is wider than the space between the icon and the buttons, as the full
  // title is on a window of the skin's width: there the program's name stands in for it.
  const bool drawnByQt = QGuiApplication::platformName() == QLatin1String("wayland");
  setWindowTitle(drawnByQt ? QStringLiteral("Zelbo") : QString::fromLatin1(window::MainWindowTitle));
  // A window of its own with a caption, a system menu and a minimise box; no maximise.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setSizeGripEnabled(false);
  BuildMenus();
  setFixedSize(Skin().width(), SkinTop() + Skin().height());
  move(0, 0);

  autoPlayButton.setText(QString::fromLatin1(window::AutoPlayCaption));
  showHintButton.setText(QString::fromLatin1(window::ShowHintCaption));
  playHintButton.setText(QString::fromLatin1(window::PlayHintCaption));
  collapseButton.setText(QString::fromLatin1(window::CollapseLookFor(true, false).caption));
  QObject::connect(&autoPlayButton, &QPushButton::clicked, this, [this] { controller_->ToggleAutoPlay(); });
  QObject::connect(&showHintButton, &QPushButton::clicked, this, [this] { controller_->OnShowHint(); });
  QObject::connect(&playHintButton, &QPushButton::clicked, this, [this] { controller_->OnPlayHint(); });
  QObject::connect(&collapseButton, &QPushButton::clicked, this, [this] { OnCollapse(); });
}

CBaseTemplateDlg::~CBaseTemplateDlg() {
  if (trayIcon_) trayIcon_->hide();
  // The support component must not call back into a window that is gone.
  support::SetSupportContext({});
}

bool CBaseTemplateDlg::OnInitDialog() {
  CSkinDialog::OnInitDialog();
  setWindowIcon(windowIcon_);
  PlaceInSkin(&display_, ui::ToQRect(window::DisplayPlace(96)));
  display_.show();
  browseIcon_ = ui::LoadIconResource(BrowseIcon);
  playIcon_ = ui::LoadIconResource(PlaySoundIcon);
  random_.Seed(std::uint32_t(std::time(nullptr)));
  LoadSettings(settings_, settingsFile_);
  ApplyAlwaysOnTop(true);
  PlayStartSound();

  // Published so that the search for the game window passes over this one.
  controller_->Game().SetOwnWindow(WindowHandle(winId()));
  support::SetSupportContext({&platform_, [this] { return display_.StateCode(); }, WindowHandle(winId())});
  BuildTray();

  const QSize area = SkinAreaSize();
  tickerPlace_ = new QWidget(this);
  tickerPlace_->setObjectName(QString::number(window::IdTicker));
  PlaceInSkin(tickerPlace_, ui::ToQRect(window::TickerPlace(ui::FromQSize(area))));
  tickerPlace_->hide();

  for (int id : {window::IdShowHint, window::IdPlayHint, window::IdAutoPlay, window::IdCollapse})
    PlaceInSkin(Button(id), ui::ToQRect(window::ButtonPlace(id)));

  // With Qt's high-DPI scaling on (its default), Qt scales the whole window by the
  // screen's device-pixel ratio: it lays the window out and paints it in pixels of 96 per
  // inch and multiplies everything, the skin, its slots and buttons, the menu bar and its
  // font alike, by the ratio, so the window keeps its proportions at any scale and the
  // screen reports 96 here. Only with that scaling off (QT_ENABLE_HIGHDPI_SCALING=0) does
  // the window see the screen's own pixels per inch; then fonts grow and the artwork
  // does not.
  if (const QScreen* shown = screen())
    AdaptToResolution(int(shown->logicalDotsPerInchX() + shown->logicalDotsPerInchY()) / 2);

  // Holding Control while the program starts leaves the news strip out for the run.
  tickerWanted_ = !platform_.IsKeyDown(Key::Control);
  if (tickerWanted_) StartTicker();

  // Writes the counter lines and arms the search and the elapsed-time timers.
  controller_->Start();
  return true;
}

void CBaseTemplateDlg::BuildMenus() {
  menuBar_ = new QMenuBar(this);
  menuBar_->setNativeMenuBar(false);
  auto fill = [this](QMenu* menu, std::span<const window::MenuItem> items) {
    for (const window::MenuItem& item : items) {
      if (item.IsSeparator()) {
        menu->addSeparator();
        continue;
      }
      QAction* action = menu->addAction(QString::fromLatin1(item.caption));
      action->setData(item.id);
      QObject::connect(action, &QAction::triggered, this, [this, id = item.id] { OnCommand(id); });
    }
  };
  for (const window::Menu& menu : window::MenuBar()) fill(menuBar_->addMenu(QString::fromLatin1(menu.title)), menu.items);
  // The menu bar has the skin's width. Where the screen's resolution makes its font too
  // wide for that (192 pixels per inch with Qt's scaling off), the font shrinks until
  // every menu shows, rather than leaving some behind an extension button.
  QFont font = menuBar_->font();
  while (menuBar_->sizeHint().width() > Skin().width() && font.pointSizeF() > 6) {
    font.setPointSizeF(font.pointSizeF() - 0.5);
    menuBar_->setFont(font);
  }
  SetSkinMenuBar(menuBar_);

  trayMenu_ = new QMenu(this);
  fill(trayMenu_, window::TrayMenu());
}

void CBaseTemplateDlg::BuildTray() {
  trayIcon_ = new QSystemTrayIcon(windowIcon_, this);
  trayIcon_->setToolTip(QString::fromLatin1(window::TrayTip));
  trayIcon_->setContextMenu(trayMenu_);
  QObject::connect(trayIcon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::DoubleClick) RestoreFromTray(true);
  });
}

bool CBaseTemplateDlg::IsAutoPlayButtonAt(Point screen) const {
  const QWidget& button = autoPlayButton;
  // The desktop counts device pixels; Qt places widgets in pixels scaled by the ratio.
  const qreal ratio = button.devicePixelRatioF();
  const QPointF global(screen.x / ratio, screen.y / ratio);
  return button.isVisible() && button.rect().contains(button.mapFromGlobal(global).toPoint());
}

QAction* CBaseTemplateDlg::Action(int id) const {
  for (QAction* action : findChildren<QAction*>())
    if (action->data().toInt() == id) return action;
  return nullptr;
}

void CBaseTemplateDlg::OnCommand(int id) {
  switch (window::CommandOf(id)) {
    case window::Command::Options:
      RunOptions();
      break;
    case window::Command::About: {
      CAboutDlg about(this);
      ui::PlaceOverOwner(about, this);
      about.exec();
      break;
    }
    case window::Command::RequestFeature:
      support::RequestAFeature();
      break;
    case window::Command::Website:
      support::Forum();
      break;
    case window::Command::Instructions:
      support::HelpFile();
      break;
    case window::Command::BugReport:
      support::BugReport(window::BugReportContext, controller_->Game().gameWindow);
      break;
    case window::Command::Room:
      support::OpenUrl(window::RoomAddress(id));
      break;
    case window::Command::Restore:
      RestoreFromTray(false);
      break;
    case window::Command::Exit:
      Close();
      break;
    case window::Command::None:
      break;
  }
}

void CBaseTemplateDlg::RunOptions() {
  // Owned by this window, so the window manager keeps it above a window that is always
  // on top. Opened from the tray, it shows while this window stays hidden.
  CProgramOptions options(settings_, settingsFile_, browseIcon_, playIcon_, this);
  ui::PlaceOverOwner(options, this);
  if (options.exec() != QDialog::Accepted) return;
  LoadSettings(settings_, settingsFile_);
  ApplyAlwaysOnTop(false);
}

void CBaseTemplateDlg::OnCollapse() {
  collapseOffset = window::CollapseOffset;
  const int shift = window::CollapseShift(expanded);
  for (int id : {window::IdAutoPlay, window::IdPlayHint, window::IdShowHint, window::IdCollapse}) {
    QWidget* button = Button(id);
    button->move(button->pos() + QPoint(0, shift));
  }
  setFixedSize(width(), height() + shift);
  expanded = !expanded;
  const window::CollapseLook look = window::CollapseLookFor(expanded, controller_->Running());
  display_.setVisible(look.displayShown);
  showHintButton.setEnabled(look.showHintEnabled);
  collapseButton.setText(QString::fromLatin1(look.caption));
  SetCollapseLook(expanded);
}

void CBaseTemplateDlg::ApplyAlwaysOnTop(bool foreground) {
  const bool shown = isVisible();
  const QPoint place = pos();
  setWindowFlag(Qt::WindowStaysOnTopHint, settings_.alwaysOnTop);
  // Changing a window's flags may hide it; it comes back where it was.
  if (shown && !isVisible()) {
    move(place);
    show();
  }
  if (foreground && isVisible()) {
    raise();
    activateWindow();
  }
}

void CBaseTemplateDlg::AdaptToResolution(int dotsPerInch) {
  if (dotsPerInch <= 96) return;
  PlaceInSkin(&display_, ui::ToQRect(window::DisplayPlace(dotsPerInch)));
  // A window whose caption and menu the system draws grows by what they grow at this
  // resolution (window::FramedWindowSize), so that its client area still holds the
  // skin. Here the window manager draws the caption at a size of its own, and the menu
  // bar, laid out at this resolution, already sits above the skin: the window is the
  // skin below its menu bar, and its outer size follows. Those outer sizes given to the
  // client area would stretch the skin area past the skin, with the status slots below
  // the picture and under the buttons.
  setFixedSize(Skin().width(), SkinTop() + Skin().height());
}

void CBaseTemplateDlg::StartTicker() {
  const std::string url = options_.tickerUrl.empty() ? sites::TickerFile() : options_.tickerUrl;
  ticker_.Init(this, window::IdTicker, QString::fromStdString(url), window::NewsTags(),
               ui::ToQColor(window::NewsTextColour), ui::ToQColor(window::NewsBackground));
  ticker_.SetOnEnded([this] {
    if (!ticker_.LastError().empty()) status_->Print("ticker: " + ticker_.LastError());
  });
  ticker_.SetOnShown([this] { status_->Print("ticker shown"); });
  // Control pressed meanwhile still keeps the strip out.
  if (!platform_.IsKeyDown(Key::Control)) ticker_.Start();
}

void CBaseTemplateDlg::PlayStartSound() {
  const window::SoundToPlay sound = window::StartSound(settings_);
  if (!sound.any) return;
  const QString local = QString::fromStdString(sound.file.string());
  if (sound.builtIn) {
    startSound_ = ui::BuiltInSoundUrl();
  } else {
    startSound_ = QUrl::fromLocalFile(local).toString();
    // Anything but a wave file of a start sound's size stays as quiet as a missing file.
    if (!IsPlayableSoundFile(local)) return;
  }
  sound_ = std::make_unique<QSoundEffect>();
  sound_->setSource(QUrl(startSound_));
  sound_->play();
}

void CBaseTemplateDlg::PressAutoPlayWhenFound() {
  if (!options_.autoplay || autoPlayPressed_) return;
  autoPlayPressed_ = true;
  // Pressed from the event loop, as a user would, not from inside the search.
  QTimer::singleShot(0, this, [this] { autoPlayButton.click(); });
}

void CBaseTemplateDlg::TellDesktopOnce() {
  const DesktopAccess access = platform_.Access();
  if (access.state == DesktopAccess::State::Denied && !desktopDeniedTold_) {
    // The state line has room for a few words only: the rest, with what to do, beside it.
    desktopDeniedTold_ = true;
    QString detail = QString::fromStdString(access.detail);
    if (!detail.isEmpty()) detail[0] = detail[0].toUpper();
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Screen share"), detail, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("desktopDenied"));
    box->show();
    status_->Print("message: " + access.text + ": " + access.detail);
  }
  // A Wayland client cannot keep itself above other windows (the option does nothing)
  // nor say where it opens (move() is ignored); rather than fail silently, the window
  // says so, one fact after the other. Not while the share's dialog waits, whose
  // request a notice would hide.
  if (windowLimitsTold_ || !access.Ready() || QGuiApplication::platformName() != QLatin1String("wayland")) return;
  windowLimitsTold_ = true;
  if (!settings_.alwaysOnTop) {
    status_->Notice(window::WaylandPlacedNotice);
    return;
  }
  status_->Notice(window::WaylandNotOnTopNotice);
  QTimer::singleShot(window::NoticeShownFor + std::chrono::seconds(1), this,
                     [this] { status_->Notice(window::WaylandPlacedNotice); });
}

void CBaseTemplateDlg::HideToTray() {
  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    hide();
    trayIcon_->show();
    inTray_ = true;
    return;
  }
  // A window must never vanish with no way back: without a tray it stays on the taskbar.
  if (!trayMissingTold_) {
    trayMissingTold_ = true;
    status_->Notice(window::NoTrayNotice);
  }
}

void CBaseTemplateDlg::RestoreFromTray(bool foreground) {
  if (trayIcon_) trayIcon_->hide();
  inTray_ = false;
  showNormal();
  if (foreground) {
    raise();
    activateWindow();
  }
}

void CBaseTemplateDlg::BringForward() {
  if (inTray_) {
    RestoreFromTray(true);
    return;
  }
  showNormal();
  raise();
  activateWindow();
}

void CBaseTemplateDlg::changeEvent(QEvent* event) {
  CSkinDialog::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  if (isMinimized()) {
    if (settings_.minimizeToTray) timers_.SetTimer(TrayTimer, TrayDelayMs);
  } else {
    timers_.KillTimer(TrayTimer);
    status_->WindowShown();
  }
}

void CBaseTemplateDlg::paintEvent(QPaintEvent* event) {
  CSkinDialog::paintEvent(event);
  if (painted_) return;
  painted_ = true;
  status_->Print("window painted");
}

void CBaseTemplateDlg::closeEvent(QCloseEvent* event) {
  if (trayIcon_) trayIcon_->hide();
  CSkinDialog::closeEvent(event);
}

void CBaseTemplateDlg::reject() {
  if (trayIcon_) trayIcon_->hide();
  CSkinDialog::reject();
}

void CBaseTemplateDlg::Close() {
  if (trayIcon_) trayIcon_->hide();
  // done() also ends a window that is hidden in the tray, which close() would not.
  done(QDialog::Rejected);
}

}  // namespace zelbo
