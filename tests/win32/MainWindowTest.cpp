// The Win32 main window in this process on Wine's screen: its face, collapse and expand,
// always-on-top, minimising without a tray and the Control-held start. Play runs on the
// simulated desktop (no game on it), so only the window's own doing is seen.

#include "platform/win32/WindowsApi.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/win32/BaseTemplateDlg.h"
#include "platform/sim/SimDesktop.h"
#include "platform/win32/Win32Desktop.h"
#include "play/SettingsStore.h"
#include "support/UrlOpener.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TickerItems.h"
#include "tests/win32/DialogDriver.h"
#include "tests/win32/TestWindow.h"
#include "win32ui/DialogIds.h"
#include "win32ui/UiResources.h"
#include "window/About.h"
#include "window/Buttons.h"
#include "window/Menus.h"
#include "window/Options.h"
#include "window/Skin.h"
#include "window/StatusTexts.h"

namespace zelbo {
namespace {

using namespace std::chrono_literals;
using win32test::PumpFor;
using win32test::PumpUntil;

constexpr int ButtonIds[] = {window::IdAutoPlay, window::IdPlayHint, window::IdShowHint, window::IdCollapse};

Rect ClientPlace(HWND parent, int id) {
  RECT place{};
  GetWindowRect(GetDlgItem(parent, id), &place);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
  return {place.left, place.top, place.right, place.bottom};
}

int DotsPerInch() {
  const HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

Size ClientSize(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return {client.right, client.bottom};
}

class MainWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("zelbo-window-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder_);
    options_.config = folder_ / "Tarnwick.ini";
  }
  void TearDown() override {
    window_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  void Store(bool alwaysOnTop, bool minimizeToTray) {
    ASSERT_TRUE(SaveSettings(4, true, minimizeToTray, alwaysOnTop, true, 6, 0, true, false, "", options_.config).ok);
  }
  HWND Open() {
    window_ = std::make_unique<CBaseTemplateDlg>(sim_, options_);
    EXPECT_TRUE(window_->Open());
    const HWND handle = window_->Handle();
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(handle) != 0; }, 5s));
    PumpFor(200ms);
    return handle;
  }
  // The client area as the screen shows it.
  PlatformBitmap Shot(HWND handle) {
    POINT corner{0, 0};
    ClientToScreen(handle, &corner);
    const Size size = ClientSize(handle);
    PlatformBitmap shot;
    EXPECT_TRUE(screen_.CaptureScreen(corner.x, corner.y, size.width, size.height, shot));
    return shot;
  }

  // The whole window, frame and menu bar included, saved as a screenshot.
  void SaveWindowShot(HWND handle, const std::string& name) {
    RECT outer{};
    GetWindowRect(handle, &outer);
    PlatformBitmap shot;
    ASSERT_TRUE(screen_.CaptureScreen(outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top, shot));
    EXPECT_TRUE(win32test::SaveBmp(shot, ZELBO_SCREENSHOT_DIR "/" + name));
  }

  std::filesystem::path folder_;
  MainWindowOptions options_;
  SimDesktop sim_;
  Win32Desktop screen_;
  std::unique_ptr<CBaseTemplateDlg> window_;
};

// At any resolution (the ctest entries run this at 96, 120, 144 and 192 pixels per
// inch) the skin keeps its pixels: the client area is the skin, whatever the caption and
// the menu bar take, and the panel stays in the skin's display frame.
TEST_F(MainWindowTest, OpensAtTheSkinsSizeWithTheButtonsAndPanelInTheirPlaces) {
  Store(true, false);
  const HWND handle = Open();
  const int dpi = DotsPerInch();
  std::printf("at %d pixels per inch\n", dpi);
  char title[128] = {};
  GetWindowTextA(handle, title, sizeof title);
  EXPECT_STREQ(title, window::MainWindowTitle);
  EXPECT_EQ(ClientSize(handle), window::SkinSize);
  for (const int id : ButtonIds) EXPECT_EQ(ClientPlace(handle, id), window::ButtonPlace(id)) << id;
  EXPECT_EQ(ClientPlace(handle, window::IdDisplay), window::DisplayPlace(96));
  // The whole window, caption included, is on the screen.
  RECT outer{};
  GetWindowRect(handle, &outer);
  EXPECT_GE(outer.top, 0);
  EXPECT_GE(outer.left, 0);
  EXPECT_TRUE(GetWindowLongPtrA(handle, GWL_EXSTYLE) & WS_EX_TOPMOST);

  // With no game the panel is the skin beneath it, drawn through the buffer.
  const win32ui::GdiBitmap skin = win32ui::LoadBitmapResource(window::SkinBitmap);
  PumpFor(300ms);
  const PlatformBitmap shot = Shot(handle);
  SaveWindowShot(handle, "win32-main-window-" + std::to_string(dpi) + "dpi.bmp");
  const Rect panel = window::DisplayPlace(96);
  HDC memory = CreateCompatibleDC(nullptr);
  const HGDIOBJ previous = SelectObject(memory, skin.Handle());
  int differ = 0;
  for (int y = panel.top; y < panel.bottom; y += 3)
    for (int x = panel.left; x < panel.right; x += 3) {
      const COLORREF want = GetPixel(memory, x, y);
      differ += shot.GetPixel(x, y) != Rgb(GetRValue(want), GetGValue(want), GetBValue(want));
    }
  SelectObject(memory, previous);
  DeleteDC(memory);
  EXPECT_EQ(differ, 0) << "the empty panel differs from the skin beneath it";
}

TEST_F(MainWindowTest, CollapseShowsTheWellsAndStripAndExpandPutsAllBack) {
  Store(false, false);
  const HWND handle = Open();
  EXPECT_FALSE(GetWindowLongPtrA(handle, GWL_EXSTYLE) & WS_EX_TOPMOST);
  const HWND collapse = GetDlgItem(handle, window::IdCollapse);
  for (int round = 0; round < 2; ++round) {
    SendMessageA(collapse, BM_CLICK, 0, 0);
    PumpFor(300ms);
    EXPECT_FALSE(window_->IsExpanded());
    EXPECT_EQ(ClientSize(handle), (Size{window::SkinSize.width, window::SkinSize.height - window::CollapseOffset}));
    for (const int id : ButtonIds) {
      const Rect place = window::ButtonPlace(id);
      EXPECT_EQ(ClientPlace(handle, id),
                (Rect{place.left, place.top - window::CollapseOffset, place.right, place.bottom - window::CollapseOffset}))
          << id;
    }
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(handle, window::IdDisplay)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(handle, window::IdShowHint)));
    char caption[32] = {};
    GetWindowTextA(collapse, caption, sizeof caption);
    EXPECT_STREQ(caption, window::CollapseLookFor(false, false).caption);
    if (round == 0) {
      SaveWindowShot(handle, "win32-window-collapsed-" + std::to_string(DotsPerInch()) + "dpi.bmp");
      // The skin from the wells' row on is what shows at the top.
      const PlatformBitmap shot = Shot(handle);
      const win32ui::GdiBitmap skin = win32ui::LoadBitmapResource(window::SkinBitmap);
      HDC memory = CreateCompatibleDC(nullptr);
      const HGDIOBJ previous = SelectObject(memory, skin.Handle());
      const COLORREF want = GetPixel(memory, 2, window::CollapseOffset + 2);
      SelectObject(memory, previous);
      DeleteDC(memory);
      EXPECT_EQ(shot.GetPixel(2, 2), Rgb(GetRValue(want), GetGValue(want), GetBValue(want)));
    }

    SendMessageA(collapse, BM_CLICK, 0, 0);
    PumpFor(300ms);
    EXPECT_TRUE(window_->IsExpanded());
    EXPECT_EQ(ClientSize(handle), window::SkinSize);
    for (const int id : ButtonIds) EXPECT_EQ(ClientPlace(handle, id), window::ButtonPlace(id)) << id;
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(handle, window::IdDisplay)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(handle, window::IdShowHint)));
  }
}

// The menu bar is the tables' (window/Menus.h), and takes no room from the skin.
TEST_F(MainWindowTest, HasTheMenuBarOfTheTables) {
  Store(false, false);
  const HWND handle = Open();
  const HMENU bar = GetMenu(handle);
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(GetMenuItemCount(bar), int(window::MenuBar().size()));
  for (int i = 0; i < GetMenuItemCount(bar); ++i) {
    char title[64] = {};
    GetMenuStringA(bar, UINT(i), title, sizeof title, MF_BYPOSITION);
    EXPECT_STREQ(title, window::MenuBar()[std::size_t(i)].title);
  }
  EXPECT_EQ(ClientSize(handle), window::SkinSize);
}

// Minimised with "minimise to tray" on, the window goes to the tray after its delay and
// a double-click on the icon brings it back; Exit from the tray menu ends it.
TEST_F(MainWindowTest, MinimisedItGoesToTheTrayAndComesBack) {
  Store(false, true);
  const HWND handle = Open();
  ShowWindow(handle, SW_MINIMIZE);
  ASSERT_TRUE(PumpUntil([&] { return window_->InTray(); }, 3s)) << "never went to the tray";
  EXPECT_FALSE(IsWindowVisible(handle));
  EXPECT_TRUE(window_->Tray().Shown());

  window_->Tray().onDoubleClick();
  PumpFor(200ms);
  EXPECT_TRUE(IsWindowVisible(handle));
  EXPECT_FALSE(IsIconic(handle));
  EXPECT_FALSE(window_->Tray().Shown());

  // Without the option the window stays minimised on the taskbar.
  window_.reset();
  Store(false, false);
  const HWND second = Open();
  ShowWindow(second, SW_MINIMIZE);
  PumpFor(500ms);
  EXPECT_FALSE(window_->InTray());
  EXPECT_TRUE(IsIconic(second));

  window_->Tray().onCommand(window::IdAppExit);
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(second); }, 2s)) << "Exit left the window";
}

// Options from the menu: the dialog is owned by the window, what OK saves is in the
// settings file, and the window follows it (always-on-top off here). From the tray, with
// the window hidden there, the dialog opens on its own and the window stays hidden.
TEST_F(MainWindowTest, OptionsFromTheMenuAndTheTraySaveAndTakeEffect) {
  Store(true, true);
  const HWND handle = Open();
  ASSERT_TRUE(GetWindowLongPtrA(handle, GWL_EXSTYLE) & WS_EX_TOPMOST);
  {
    win32test::DialogDriver driver;
    driver.When(window::OptionsTitle, handle, [](HWND dialog) {
      SendDlgItemMessageW(dialog, IDC_ALWAYS_ON_TOP, BM_CLICK, 0, 0);
      SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    });
    SendMessageW(handle, WM_COMMAND, MAKEWPARAM(window::IdProgramOptions, 0), 0);
    EXPECT_TRUE(driver.AllRan());
  }
  Settings saved;
  LoadSettings(saved, options_.config);
  EXPECT_FALSE(saved.alwaysOnTop);
  EXPECT_TRUE(saved.minimizeToTray);
  EXPECT_FALSE(GetWindowLongPtrA(handle, GWL_EXSTYLE) & WS_EX_TOPMOST);

  ShowWindow(handle, SW_MINIMIZE);
  ASSERT_TRUE(PumpUntil([&] { return window_->InTray(); }, 3s));
  {
    win32test::DialogDriver driver;
    bool hiddenMeanwhile = false;
    driver.When(window::OptionsTitle, handle, [&](HWND dialog) {
      hiddenMeanwhile = !IsWindowVisible(handle) && IsWindowVisible(dialog);
      SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    });
    window_->Tray().onCommand(window::IdTrayOptions);
    EXPECT_TRUE(driver.AllRan());
    EXPECT_TRUE(hiddenMeanwhile);
  }
  EXPECT_TRUE(window_->InTray());
}

// The About box from the Help menu hands its links to the program's link opener, and
// the Rooms and Help pages go the same way.
TEST_F(MainWindowTest, TheMenusPagesGoThroughTheLinkOpener) {
  Store(false, false);
  const HWND handle = Open();
  std::vector<std::string> opened;
  support::SetUrlOpener([&](const std::string& address) { opened.push_back(address); });
  {
    win32test::DialogDriver driver;
    driver.When(window::AboutTitle, handle, [&](HWND box) {
      // A click in the middle of the website link, as the box gets it.
      RECT link{};
      GetWindowRect(GetDlgItem(box, IDC_WEBSITE_LINK), &link);
      MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&link), 2);
      SendMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM((link.left + link.right) / 2, (link.top + link.bottom) / 2));
      SendMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
    });
    SendMessageW(handle, WM_COMMAND, MAKEWPARAM(window::IdAbout, 0), 0);
    EXPECT_TRUE(driver.AllRan());
  }
  SendMessageW(handle, WM_COMMAND, MAKEWPARAM(window::IdRoomTeens, 0), 0);
  support::SetUrlOpener({});
  EXPECT_EQ(opened, (std::vector<std::string>{window::LinkAddress(window::Link::Website),
                                              window::RoomAddress(window::IdRoomTeens)}));
}

// The news strip comes from the address given, unless Control was held at the start.
TEST_F(MainWindowTest, ControlHeldAtTheStartLeavesTheNewsStripOut) {
  Store(false, false);
  test::LoopbackServer server(
      test::Answers{{"*", {test::LoopbackServer::Response(test::TickerItem("ALL", 60, "Fresh news"))}}});
  options_.tickerUrl = server.Url("/ticker.txt");
  sim_.HoldKey(Key::Control, true);
  Open();
  EXPECT_FALSE(window_->TickerWanted());
  PumpFor(1500ms);
  EXPECT_FALSE(window_->Ticker().Shown());
  EXPECT_EQ(server.Connections(), 0);

  window_.reset();
  sim_.HoldKey(Key::Control, false);
  const HWND handle = Open();
  EXPECT_TRUE(window_->TickerWanted());
  ASSERT_TRUE(PumpUntil([&] { return window_->Ticker().Shown(); }, 5s)) << window_->Ticker().LastError();
  RECT place{};
  GetWindowRect(window_->Ticker().Handle(), &place);
  MapWindowPoints(nullptr, handle, reinterpret_cast<POINT*>(&place), 2);
  EXPECT_EQ((Rect{place.left, place.top, place.right, place.bottom}), window::TickerPlace(window::SkinSize));
  PumpFor(300ms);
  win32test::SaveBmp(Shot(handle), ZELBO_SCREENSHOT_DIR "/win32-window-news-strip.bmp");
}

}  // namespace
}  // namespace zelbo
