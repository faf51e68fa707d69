#pragma once
// The assistant's main window on Win32: the skinned dialog with the status panel, the
// four play buttons, the menu bar, the tray icon, the news strip, collapse and expand,
// always-on-top and the start sound. It owns the play controller and is its timer host,
// message pump and status sink, so every timer and command of play runs on this
// window's thread. The Linux window (src/app/BaseTemplateDlg.h) follows the same rules
// from src/window.

// windows.h first: the desktop seam's FindWindow then has the same name everywhere.
#include "platform/win32/WindowsApi.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/Platform.h"
#include "platform/win32/Win32TimerHost.h"
#include "play/PlayController.h"
#include "play/Random.h"
#include "play/Settings.h"
#include "screen/DebugLog.h"
#include "win32ui/CNewsStrip.h"
#include "win32ui/CSkinDialog.h"
#include "win32ui/CTrayIcon.h"
#include "win32ui/ZelboDisplay.h"

namespace zelbo {

struct MainWindowOptions {
  // The settings file; empty for the usual place beside the program or in the user's
  // configuration folder.
  std::filesystem::path config;
  // Press AutoPlay as soon as the game is found.
  bool autoplay = false;
  // Print status changes on standard output, or into `logFile` when one is named.
  bool verbose = false;
  std::filesystem::path logFile;
  // Where the news strip comes from; empty for the maker's address.
  std::string tickerUrl;
};

class CBaseTemplateDlg final : public win32ui::CSkinDialog {
 public:
  CBaseTemplateDlg(Platform& platform, MainWindowOptions options);
  ~CBaseTemplateDlg() override;

  // Makes the window with its menu at the top-left of the screen's work area and runs
  // its start; false when it cannot be made. The window shows itself.
  bool Open();

  // Routes a menu command; unknown ids do nothing.
  void OnCommand(int id);
  void OnCollapse();
  // Applies the always-on-top option; with `foreground` also asks for the foreground.
  void ApplyAlwaysOnTop(bool foreground);
  // Timer 103's work: hides the window and shows the tray icon, or where the desktop
  // has no tray, stays minimised on the taskbar and says so once.
  void HideToTray();
  // Shows the window again as it was, with the tray icon gone.
  void RestoreFromTray(bool foreground);
  // Brings the window forward from wherever it is (another start asked for it).
  void BringForward();
  [[nodiscard]] bool IsAutoPlayButtonAt(Point screen) const;

  [[nodiscard]] PlayController& Controller() { return *controller_; }
  [[nodiscard]] bool InTray() const { return inTray_; }
  [[nodiscard]] bool TickerWanted() const { return tickerWanted_; }
  [[nodiscard]] win32ui::CNewsStrip& Ticker() { return ticker_; }
  [[nodiscard]] win32ui::CTrayIcon& Tray() { return tray_; }

  // The message a later start posts to bring this window forward.
  static UINT BringForwardMessage();

 protected:
  bool OnInitDialog() override;
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  class Status;

  void RunOptions();
  void PlayStartSound();
  void StartTicker();
  void PressAutoPlayWhenFound();
  void AdaptToResolution(int dotsPerInch);
  void OnMinimisedOrRestored(bool minimised);
  void Close();

  Platform& platform_;
  MainWindowOptions options_;
  std::filesystem::path programFolder_;
  std::filesystem::path settingsFile_;
  Settings settings_;
  Random random_;
  DebugLog log_;
  Win32TimerHost timers_;
  std::unique_ptr<Status> status_;
  win32ui::ZelboDisplay display_;
  std::unique_ptr<PlayController> controller_;
  win32ui::CNewsStrip ticker_;
  win32ui::CTrayIcon tray_;
  HICON bigIcon_ = nullptr;
  HICON smallIcon_ = nullptr;
  int dotsPerInch_ = 96;
  bool inTray_ = false;
  bool trayMissingTold_ = false;
  bool tickerWanted_ = true;
  bool autoPlayPressed_ = false;
  bool painted_ = false;
  bool closing_ = false;
};

// Opens the window and runs its message loop until it closes; one window per user: a
// later start brings the first one forward and ends. The program's exit status.
int RunWindow(Platform& platform, const MainWindowOptions& options);

}  // namespace zelbo
