// The Win32 main window in this process on Wine's screen: its face, collapse and expand,
// always-on-top, minimising without a tray and the Control-held start. Play runs on the
// simulated desktop (no game on it), so only the window's own doing is seen.

#include "platform/win32/WindowsApi.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/win32/BaseTemplateDlg.h"
#include "platform/sim/SimDesktop.h"
#include "platform/win32/Win32Desktop.h"
#include "play/SettingsStore.h"
#include "tests/win32/TestWindow.h"
#include "win32ui/UiResources.h"
#include "window/Buttons.h"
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
  win32test::SaveBmp(shot, ZELBO_SCREENSHOT_DIR "/win32-main-window-" + std::to_string(dpi) + "dpi.bmp");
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

TEST_F(MainWindowTest, ControlHeldAtTheStartLeavesTheNewsStripOut) {
  Store(false, false);
  options_.tickerUrl = "http://127.0.0.1:9/none";
  sim_.HoldKey(Key::Control, true);
  Open();
  EXPECT_FALSE(window_->TickerWanted());
  window_.reset();
  sim_.HoldKey(Key::Control, false);
  Open();
  EXPECT_TRUE(window_->TickerWanted());
}

}  // namespace
}  // namespace zelbo
