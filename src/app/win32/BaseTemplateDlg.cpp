#include "app/win32/BaseTemplateDlg.h"

#include <ctime>
#include <optional>

#include "play/SettingsStore.h"
#include "support/Support.h"
#include "support/UrlOpener.h"
#include "win32ui/AboutDialog.h"
#include "win32ui/MenuBuilder.h"
#include "win32ui/OptionsDialog.h"
#include "win32ui/SoundPlayer.h"
#include "window/Buttons.h"
#include "window/Menus.h"
#include "window/NewsStrip.h"
#include "window/Sites.h"
#include "window/Skin.h"
#include "window/Sound.h"
#include "window/StatusTexts.h"

namespace zelbo {
namespace {

constexpr int WindowIcon = 128;
constexpr std::uint32_t TrayDelayMs = 100;
// Posted to the window itself: press AutoPlay from the message loop, as a user would.
constexpr UINT PressAutoPlayMessage = WM_APP + 20;

RECT ToRect(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

int WindowDotsPerInch(HWND window) {
  // GetDpiForWindow is there from Windows 10 on; before, the screen's.
  using DpiForWindow = UINT(WINAPI*)(HWND);
  static const auto forWindow = reinterpret_cast<DpiForWindow>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForWindow")));
  if (forWindow) {
    if (const UINT dpi = forWindow(window)) return int(dpi);
  }
  const HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

}  // namespace

// What the play controller shows, and, when asked for, a line for each change a user
// would see: on standard output, or in the log file where there is no console.
class CBaseTemplateDlg::Status final : public StatusSink {
 public:
  Status(CBaseTemplateDlg& window, const MainWindowOptions& options) : window_(window) {
    if (!options.logFile.empty()) {
      out_ = _wfopen(options.logFile.c_str(), L"ab");
    } else if (options.verbose) {
      out_ = stdout;
    }
  }
  ~Status() override {
    if (out_ && out_ != stdout) std::fclose(out_);
  }
  Status(const Status&) = delete;
  Status& operator=(const Status&) = delete;

  void SetStatusText(int line, const std::string& text) override {
    Show(line, lines_.Write(line, text, Now()));
    if (line == StateLine && text == MonitoringGameText) window_.PressAutoPlayWhenFound();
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
    if (!out_) return;
    std::fprintf(out_, "%s\n", text.c_str());
    std::fflush(out_);
  }
  // A text that stays in the state line until the user has had time to read it.
  void Notice(const std::string& text) {
    const HWND window = window_.Handle();
    Show(StateLine, lines_.Notice(text, window && IsWindowVisible(window) && !IsIconic(window), Now()));
  }
  // The window can be seen again: the notice's reading time starts.
  void WindowShown() { lines_.WindowShown(Now()); }

 private:
  static window::StatusLines::Clock::time_point Now() { return window::StatusLines::Clock::now(); }
  void Show(int line, const std::optional<std::string>& shown) {
    if (!shown) return;
    window_.CSkinDialog::SetStatusText(unsigned(line), *shown, true);
    Print("line " + std::to_string(line) + ": " + *shown);
  }

  CBaseTemplateDlg& window_;
  std::FILE* out_ = nullptr;
  window::StatusLines lines_;
};

UINT CBaseTemplateDlg::BringForwardMessage() {
  static const UINT message = RegisterWindowMessageA("MurkwellZelbo.BringForward");
  return message;
}

CBaseTemplateDlg::CBaseTemplateDlg(Platform& platform, MainWindowOptions options)
    : CSkinDialog(window::SkinBitmap),
      platform_(platform),
      options_(std::move(options)),
      programFolder_(GetProgramDirectory()),
      settingsFile_(options_.config.empty() ? SettingsFilePath(programFolder_) : options_.config),
      log_(programFolder_ / DebugLogFileName),
      status_(std::make_unique<Status>(*this, options_)) {
  controller_ = std::make_unique<PlayController>(platform_, timers_, timers_, *status_, settings_, random_, log_,
                                                 programFolder_);
  timers_.Attach(*controller_);
}

CBaseTemplateDlg::~CBaseTemplateDlg() {
  // The support component must not call back into a window that is gone.
  support::SetSupportContext({});
  // The controller's timers end before the window they report to.
  controller_.reset();
  if (bigIcon_) DestroyIcon(bigIcon_);
  if (smallIcon_) DestroyIcon(smallIcon_);
}

bool CBaseTemplateDlg::Open() {
  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  // The outer top-left corner goes to the work area's: the client area lies inside the
  // frame, whose size Create learns.
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, TRUE, 0);
  return Create(window::MainWindowTitle, {work.left - frame.left, work.top - frame.top}, win32ui::BuildMenuBar(), false);
}

bool CBaseTemplateDlg::OnInitDialog() {
  if (!CSkinDialog::OnInitDialog()) return false;
  const HWND window = Handle();
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  const auto icon = [&](int metric) {
    return static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(WindowIcon), IMAGE_ICON, GetSystemMetrics(metric),
                                         GetSystemMetrics(metric + 1), LR_DEFAULTCOLOR));
  };
  bigIcon_ = icon(SM_CXICON);
  smallIcon_ = icon(SM_CXSMICON);
  if (bigIcon_) SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_));
  if (smallIcon_) SendMessageA(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));

  dotsPerInch_ = WindowDotsPerInch(window);
  if (!display_.Create(window, ToRect(window::DisplayPlace(96)))) return false;
  random_.Seed(std::uint32_t(std::time(nullptr)));
  LoadSettings(settings_, settingsFile_);
  AdaptToResolution(dotsPerInch_);
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  ApplyAlwaysOnTop(true);
  PlayStartSound();

  support::SetSupportContext(
      {&platform_, [this] { return display_.StateCode(); }, WindowHandle(reinterpret_cast<std::uintptr_t>(window))});
  tray_.onDoubleClick = [this] { RestoreFromTray(true); };
  tray_.onCommand = [this](int id) { OnCommand(id); };

  // Published so that the search for the game window passes over this one.
  controller_->Game().SetOwnWindow(WindowHandle(reinterpret_cast<std::uintptr_t>(window)));

  // Holding Control while the program starts leaves the news strip out for the run.
  tickerWanted_ = !platform_.IsKeyDown(Key::Control);
  if (tickerWanted_) StartTicker();

  // Writes the counter lines and arms the search and the elapsed-time timers.
  controller_->Start();
  return true;
}

void CBaseTemplateDlg::AdaptToResolution(int /*dotsPerInch*/) {
  // The skin and its pictures keep their pixels at any resolution, so the client area
  // stays the skin's size and the frame and menu bar take what they need around it. The
  // panel stays in the skin's display frame too: its larger place above 96 pixels per
  // inch belongs to a window whose skin area grows with the outer size, and in a skin
  // area of the skin's size it would cover the frame's borders and run a pixel past the
  // artwork's right edge.
  display_.Move(ToRect(window::DisplayPlace(96)));
  FitClientArea({window::SkinSize.width, expanded ? window::SkinSize.height : window::SkinSize.height - collapseOffset});
}

bool CBaseTemplateDlg::IsAutoPlayButtonAt(Point screen) const {
  const HWND button = autoPlayButton.Handle();
  RECT place{};
  if (!button || !IsWindowVisible(button) || !GetWindowRect(button, &place)) return false;
  return screen.x >= place.left && screen.x < place.right && screen.y >= place.top && screen.y < place.bottom;
}

void CBaseTemplateDlg::OnCommand(int id) {
  switch (window::CommandOf(id)) {
    case window::Command::Options:
      RunOptions();
      break;
    case window::Command::About:
      win32ui::RunAboutBox(Handle());
      break;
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
  // Owned by this window, so it stays above a window that is always on top; opened from
  // the tray, it shows over the screen while this window stays hidden.
  if (!win32ui::RunOptionsDialog(Handle(), settings_, settingsFile_)) return;
  LoadSettings(settings_, settingsFile_);
  ApplyAlwaysOnTop(false);
}

void CBaseTemplateDlg::OnCollapse() {
  collapseOffset = window::CollapseOffset;
  const int shift = window::CollapseShift(expanded);
  for (int id : {window::IdAutoPlay, window::IdPlayHint, window::IdShowHint, window::IdCollapse}) {
    const HWND button = Button(id)->Handle();
    RECT place{};
    GetWindowRect(button, &place);
    MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&place), 2);
    SetWindowPos(button, nullptr, place.left, place.top + shift, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  expanded = !expanded;
  RECT client{};
  GetClientRect(Handle(), &client);
  FitClientArea({client.right, client.bottom + shift});
  GetClientRect(Handle(), &client);
  ComputeTextRects(client.right, client.bottom);
  const window::CollapseLook look = window::CollapseLookFor(expanded, controller_->Running());
  display_.Show(look.displayShown);
  showHintButton.Enable(look.showHintEnabled);
  SetWindowTextA(collapseButton.Handle(), look.caption);
  SetCollapseLook(expanded);
  InvalidateRect(Handle(), nullptr, FALSE);
}

void CBaseTemplateDlg::ApplyAlwaysOnTop(bool foreground) {
  const HWND window = Handle();
  SetWindowPos(window, settings_.alwaysOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (foreground && IsWindowVisible(window)) SetForegroundWindow(window);
}

void CBaseTemplateDlg::PlayStartSound() {
  const window::SoundToPlay sound = window::StartSound(settings_);
  if (sound.any) win32ui::PlaySoundNow(sound);
}

void CBaseTemplateDlg::StartTicker() {
  const std::string url = options_.tickerUrl.empty() ? sites::TickerFile() : options_.tickerUrl;
  ticker_.onShown = [this] { status_->Print("ticker shown"); };
  ticker_.onEnded = [this] {
    if (!ticker_.LastError().empty()) status_->Print("ticker: " + ticker_.LastError());
  };
  // Control pressed meanwhile still keeps the strip out.
  if (platform_.IsKeyDown(Key::Control)) return;
  RECT client{};
  GetClientRect(Handle(), &client);
  const Rect place = window::TickerPlace({client.right, client.bottom});
  if (!ticker_.Start(Handle(), ToRect(place), url)) status_->Print("ticker: " + ticker_.LastError());
}

void CBaseTemplateDlg::PressAutoPlayWhenFound() {
  if (!options_.autoplay || autoPlayPressed_) return;
  autoPlayPressed_ = true;
  PostMessageA(Handle(), PressAutoPlayMessage, 0, 0);
}

void CBaseTemplateDlg::HideToTray() {
  if (tray_.Show(Handle(), smallIcon_ ? smallIcon_ : bigIcon_)) {
    ShowWindow(Handle(), SW_HIDE);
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
  tray_.Hide();
  inTray_ = false;
  ShowWindow(Handle(), IsIconic(Handle()) ? SW_RESTORE : SW_SHOW);
  if (foreground) SetForegroundWindow(Handle());
}

void CBaseTemplateDlg::BringForward() {
  if (inTray_) {
    RestoreFromTray(true);
    return;
  }
  if (IsIconic(Handle())) ShowWindow(Handle(), SW_RESTORE);
  SetForegroundWindow(Handle());
}

void CBaseTemplateDlg::OnMinimisedOrRestored(bool minimised) {
  if (minimised) {
    if (settings_.minimizeToTray) timers_.SetTimer(TrayTimer, TrayDelayMs);
  } else {
    timers_.KillTimer(TrayTimer);
    status_->WindowShown();
  }
}

void CBaseTemplateDlg::Close() {
  if (closing_) return;
  closing_ = true;
  tray_.Hide();
  ticker_.Stop();
  DestroyWindow(Handle());
}

LRESULT CBaseTemplateDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == BringForwardMessage() && message != 0) {
    BringForward();
    return 0;
  }
  if (tray_.HandleMessage(message, wParam, lParam)) return 0;
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (lParam != 0) {
        // A button's click.
        if (HIWORD(wParam) != BN_CLICKED) break;
        if (id == window::IdAutoPlay) controller_->ToggleAutoPlay();
        else if (id == window::IdShowHint) controller_->OnShowHint();
        else if (id == window::IdPlayHint) controller_->OnPlayHint();
        else if (id == window::IdCollapse) OnCollapse();
        return 0;
      }
      OnCommand(id);
      return 0;
    }
    case PressAutoPlayMessage:
      if (IsWindowEnabled(autoPlayButton.Handle()))
        SendMessageA(autoPlayButton.Handle(), BM_CLICK, 0, 0);
      return 0;
    case WM_SIZE:
      if (wParam == SIZE_MINIMIZED) OnMinimisedOrRestored(true);
      else if (wParam == SIZE_RESTORED) OnMinimisedOrRestored(false);
      break;
    case WM_PAINT: {
      const LRESULT result = CSkinDialog::OnMessage(message, wParam, lParam);
      if (!painted_) {
        painted_ = true;
        status_->Print("window painted");
      }
      return result;
    }
    case WM_DPICHANGED: {
      // Moved to a screen of another resolution: where the system suggests, then the
      // client area fitted to the skin again.
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(Handle(), nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      dotsPerInch_ = HIWORD(wParam);
      AdaptToResolution(dotsPerInch_);
      return 0;
    }
    case WM_CLOSE:
      Close();
      return 0;
    case WM_DESTROY:
      timers_.KillTimer(TrayTimer);
      PostQuitMessage(0);
      break;
    default:
      break;
  }
  return CSkinDialog::OnMessage(message, wParam, lParam);
}

int RunWindow(Platform& platform, const MainWindowOptions& options) {
  // One window per user: the first start holds a mutex named for the user in this
  // session; a later one asks the first window to come forward and ends.
  char user[256] = "user";
  DWORD userLength = sizeof user;
  GetUserNameA(user, &userLength);
  const std::string name = std::string("Local\\MurkwellZelbo.") + user;
  const HANDLE mutex = CreateMutexA(nullptr, FALSE, name.c_str());
  if (mutex && GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    // The first window may still be starting; it is looked for a few seconds.
    for (int attempt = 0; attempt < 50; ++attempt) {
      if (const HWND first = FindWindowA(win32ui::CSkinDialog::ClassName(), window::MainWindowTitle)) {
        DWORD process = 0;
        GetWindowThreadProcessId(first, &process);
        // This start is the one the user just made, so it may hand the foreground on.
        AllowSetForegroundWindow(process);
        PostMessageA(first, CBaseTemplateDlg::BringForwardMessage(), 0, 0);
        std::printf("zelbo: the window was already open and is brought forward\n");
        return 0;
      }
      Sleep(100);
    }
    std::fprintf(stderr, "zelbo: another window is starting; not opening a second one\n");
    return 1;
  }
  CBaseTemplateDlg window(platform, options);
  if (!window.Open()) return 1;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // The bug-report window is modeless: Tab and Escape work in it through here.
    if (const HWND report = reinterpret_cast<HWND>(support::BugReportWindow());
        report && IsDialogMessageW(report, &message))
      continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  if (mutex) CloseHandle(mutex);
  return 0;
}

}  // namespace zelbo
