#pragma once
// The assistant's main window: the skinned dialog with the status panel, the four play
// buttons, the menu bar, the tray icon, collapse and expand, always-on-top and the start
// sound. It owns the play controller and is its timer host, message pump and status
// sink, so every timer and command of play runs on this window's thread.

#include <QIcon>
#include <QPointer>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/QtPlayHost.h"
#include "platform/Platform.h"
#include "play/PlayController.h"
#include "play/Random.h"
#include "play/Settings.h"
#include "screen/DebugLog.h"
#include "ui/CSkinDialog.h"
#include "ui/StatusBarTicker.h"
#include "ui/ZelboDisplay.h"
#include "window/Menus.h"

class QAction;
class QMenu;
class QMenuBar;
class QSoundEffect;
class QSystemTrayIcon;

namespace zelbo {

// The menus' command ids (window/Menus.h).
using enum window::CommandId;

struct MainWindowOptions {
  // The settings file; empty for the usual place beside the program or in the user's
  // configuration folder.
  std::filesystem::path config;
  // Press AutoPlay as soon as the game is found.
  bool autoplay = false;
  // Print status changes on standard output.
  bool verbose = false;
  // Where the news strip comes from; empty for the maker's address.
  std::string tickerUrl;
};

class CBaseTemplateDlg final : public ui::CSkinDialog {
 public:
  CBaseTemplateDlg(Platform& platform, MainWindowOptions options, QWidget* parent = nullptr);
  ~CBaseTemplateDlg() override;

  // Runs the window's start in its fixed order; call once, before showing it.
  bool OnInitDialog() override;

  // Routes a menu command; unknown ids do nothing.
  void OnCommand(int id);
  void OnCollapse();
  // Applies the always-on-top option; with `foreground` also asks for the foreground.
  void ApplyAlwaysOnTop(bool foreground);
  // The screen's resolution adaptation of the start, for a given pixels per inch: above
  // 96 the status panel takes its larger place; the skin area keeps the skin's size.
  void AdaptToResolution(int dotsPerInch);
  // Timer 103's work: hides the window and shows the tray icon, or where the desktop
  // has no tray, stays minimised on the taskbar and says so once.
  void HideToTray();
  // Shows the window again as it was, with the tray icon gone; `foreground` asks for
  // the foreground too (a double-click on the icon does, "Restore" does not).
  void RestoreFromTray(bool foreground);
  // Whether the AutoPlay button is under a point of the desktop (in its pixels).
  [[nodiscard]] bool IsAutoPlayButtonAt(Point screen) const;
  // Brings the window forward from wherever it is (another start asked for it).
  void BringForward();

  [[nodiscard]] PlayController& Controller() { return *controller_; }
  [[nodiscard]] ui::ZelboDisplay& Display() { return display_; }
  [[nodiscard]] Settings& CurrentSettings() { return settings_; }
  [[nodiscard]] QAction* Action(int id) const;
  [[nodiscard]] QMenu* TrayMenu() const { return trayMenu_; }
  [[nodiscard]] QSystemTrayIcon* TrayIcon() const { return trayIcon_; }
  [[nodiscard]] QMenuBar* MenuBar() const { return menuBar_; }
  [[nodiscard]] QWidget* TickerPlace() const { return tickerPlace_; }
  [[nodiscard]] bool InTray() const { return inTray_; }
  // False when Control was held at the start: the news strip stays empty all run.
  [[nodiscard]] bool TickerWanted() const { return tickerWanted_; }
  [[nodiscard]] ui::StatusBarTicker& Ticker() { return ticker_; }
  // The sound the start played, or an empty path when none was attempted.
  [[nodiscard]] const QString& StartSound() const { return startSound_; }

 protected:
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  class Status;

  void BuildMenus();
  void RunOptions();
  void BuildTray();
  void PlayStartSound();
  void StartTicker();
  void PressAutoPlayWhenFound();
  // What the desktop's state means for the window, each said once: where it keeps
  // always-on-top and the window's place to itself (Wayland), notices in the state
  // line once the screen share's dialog is answered; a share that cannot be had, in a
  // message beside the window with what to do.
  void TellDesktopOnce();
  // Ends the window, and with it the program, also from the tray.
  void Close();

  Platform& platform_;
  MainWindowOptions options_;
  std::filesystem::path programFolder_;
  std::filesystem::path settingsFile_;
  Settings settings_;
  Random random_;
  DebugLog log_;
  QtTimerHost timers_;
  std::unique_ptr<Status> status_;
  ui::ZelboDisplay display_;
  std::unique_ptr<PlayController> controller_;
  ui::StatusBarTicker ticker_;

  QMenuBar* menuBar_ = nullptr;
  QMenu* trayMenu_ = nullptr;
  QSystemTrayIcon* trayIcon_ = nullptr;
  QWidget* tickerPlace_ = nullptr;
  QIcon windowIcon_;
  QIcon browseIcon_;
  QIcon playIcon_;
  std::unique_ptr<QSoundEffect> sound_;
  QString startSound_;
  bool inTray_ = false;
  bool trayMissingTold_ = false;
  bool windowLimitsTold_ = false;
  bool desktopDeniedTold_ = false;
  bool tickerWanted_ = true;
  bool autoPlayPressed_ = false;
  bool painted_ = false;
};

}  // namespace zelbo
