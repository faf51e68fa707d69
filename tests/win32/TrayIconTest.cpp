// The tray icon under Wine on an X display, and the menus built from the tables.
//
// Wine hands a Shell_NotifyIcon icon to the X desktop's tray when one runs: the icon
// gets an X window of Wine's explorer, embedded (XEMBED) in the tray host's window.
// Without a tray host, Wine keeps the icon in a small framed window of its own, "Wine
// System Tray". The tests start a tray host (tint2) on their display where they need
// one, find the icon in the X window tree, and click it as a user would (xdotool).

#include <gtest/gtest.h>

#include "platform/win32/WindowsApi.h"
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/Win32Desktop.h"
#include "tests/win32/HostCommand.h"
#include "tests/win32/TestWindow.h"
#include "win32ui/CTrayIcon.h"
#include "win32ui/MenuBuilder.h"
#include "window/Menus.h"
#include "window/StatusTexts.h"

namespace zelbo::win32ui {
namespace {

using namespace std::chrono_literals;
using win32test::HostShell;
using win32test::PumpFor;
using win32test::PumpUntil;

std::wstring Wide(const char* text) {
  std::wstring wide;
  for (const char* c = text; *c; ++c) wide += wchar_t(static_cast<unsigned char>(*c));
  return wide;
}

// A menu's items as the system holds them: caption and id, a separator as id 0 and no
// caption, and a pop-up as its caption and what it holds.
struct ReadItem {
  std::wstring caption;
  int id = 0;
  std::vector<ReadItem> items;
  friend bool operator==(const ReadItem&, const ReadItem&) = default;
};

std::vector<ReadItem> ReadMenu(HMENU menu) {
  std::vector<ReadItem> items;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    wchar_t text[128] = L"";
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING | MIIM_SUBMENU;
    info.dwTypeData = text;
    info.cch = UINT(std::size(text));
    if (!GetMenuItemInfoW(menu, UINT(i), TRUE, &info)) continue;
    ReadItem item;
    if (!(info.fType & MFT_SEPARATOR)) {
      item.caption = text;
      item.id = info.hSubMenu ? 0 : int(info.wID);
    }
    if (info.hSubMenu) item.items = ReadMenu(info.hSubMenu);
    items.push_back(std::move(item));
  }
  return items;
}

std::vector<ReadItem> Expected(std::span<const window::MenuItem> table) {
  std::vector<ReadItem> items;
  for (const window::MenuItem& item : table)
    items.push_back(item.IsSeparator() ? ReadItem{} : ReadItem{Wide(item.caption), item.id, {}});
  return items;
}

TEST(MenuBuilder, MenusCarryTheTablesCaptionsIdsAndSeparators) {
  const HMENU bar = BuildMenuBar();
  ASSERT_NE(bar, nullptr);
  std::vector<ReadItem> expected;
  for (const window::Menu& menu : window::MenuBar())
    expected.push_back({Wide(menu.title), 0, Expected(menu.items)});
  EXPECT_EQ(ReadMenu(bar), expected);
  DestroyMenu(bar);

  const HMENU tray = BuildPopup(window::TrayMenu());
  ASSERT_NE(tray, nullptr);
  EXPECT_EQ(ReadMenu(tray), Expected(window::TrayMenu()));
  DestroyMenu(tray);
}

// A hidden top-level window that passes its messages to its tray icon first, as the
// main window does, and records what the icon reported.
class TrayOwner {
 public:
  TrayOwner() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"ZelboTrayOwner";
    RegisterClassW(&windowClass);
    window_ = CreateWindowExW(0, windowClass.lpszClassName, L"Tray owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                              nullptr, nullptr, windowClass.hInstance, this);
    tray.onDoubleClick = [this] { ++doubleClicks; };
    tray.onCommand = [this](int id) { commands.push_back(id); };
  }
  ~TrayOwner() {
    tray.Hide();
    DestroyWindow(window_);
  }
  TrayOwner(const TrayOwner&) = delete;
  TrayOwner& operator=(const TrayOwner&) = delete;

  [[nodiscard]] HWND Handle() const { return window_; }
  bool Show() { return tray.Show(window_, LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION))); }

  CTrayIcon tray;
  int doubleClicks = 0;
  std::vector<int> commands;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE)
      SetWindowLongPtrW(window, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams));
    auto* self = reinterpret_cast<TrayOwner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && self->tray.HandleMessage(message, wParam, lParam)) return 0;
    return DefWindowProcW(window, message, wParam, lParam);
  }

  HWND window_ = nullptr;
};

// One window of the X server's tree: how deep it is (by the listing's indentation),
// its line of `xwininfo -root -tree`, and where it is on the screen.
struct XWindow {
  std::size_t depth = 0;
  std::string id;
  std::string line;
  Rect screen;
};

std::vector<XWindow> XWindowTree() {
  std::vector<XWindow> windows;
  std::istringstream lines(HostShell("xwininfo -root -tree").value_or(""));
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t depth = line.find_first_not_of(' ');
    if (depth == std::string::npos || line.compare(depth, 2, "0x") != 0) continue;
    // The line ends in "WxH+x+y  +X+Y": the size, then the place on the screen.
    std::istringstream words(line);
    std::vector<std::string> all{std::istream_iterator<std::string>(words), {}};
    int width = 0, height = 0, x = 0, y = 0;
    if (all.size() < 2 || std::sscanf(all[all.size() - 2].c_str(), "%dx%d", &width, &height) != 2 ||
        std::sscanf(all.back().c_str(), "%d%d", &x, &y) != 2)
      continue;
    windows.push_back({depth, all.front(), line, {x, y, x + width, y + height}});
  }
  return windows;
}

bool Viewable(const XWindow& window) {
  return HostShell("xwininfo -id " + window.id).value_or("").find("IsViewable") != std::string::npos;
}

// Where Wine's icons are inside the tray host: the windows of Wine's explorer below
// tint2's window. `shownOnly` leaves out those the host has taken in but not yet shown.
std::vector<Rect> IconsInHost(bool shownOnly = true) {
  const std::vector<XWindow> tree = XWindowTree();
  std::vector<Rect> icons;
  for (std::size_t i = 0; i < tree.size(); ++i) {
    if (tree[i].line.find("(\"tint2\" \"Tint2\")") == std::string::npos) continue;
    for (std::size_t j = i + 1; j < tree.size() && tree[j].depth > tree[i].depth; ++j) {
      if (tree[j].line.find("(\"explorer.exe\" \"explorer.exe\")") == std::string::npos) continue;
      if (shownOnly && !Viewable(tree[j])) continue;
      icons.push_back(tree[j].screen);
    }
  }
  return icons;
}

Point Centre(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
std::string At(Point p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

// The text of a tooltip on the screen now, of whichever program; empty when none shows.
std::wstring ShownTooltip() {
  std::wstring shown;
  EnumWindows(
      [](HWND window, LPARAM found) -> BOOL {
        wchar_t name[64] = L"";
        GetClassNameW(window, name, int(std::size(name)));
        if (std::wstring(name) != L"tooltips_class32" || !IsWindowVisible(window)) return TRUE;
        wchar_t text[128] = L"";
        DWORD_PTR length = 0;
        // Sent, not read from the window's title: the tooltip answers with its tip.
        SendMessageTimeoutW(window, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                            1000, &length);
        *reinterpret_cast<std::wstring*>(found) = text;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&shown));
  return shown;
}

// The pop-up menu on the screen now, of this program: its items and where each is.
struct ShownMenu {
  std::vector<ReadItem> items;
  std::vector<Rect> places;
  Rect window;
};

std::optional<ShownMenu> MenuOnScreen() {
  HWND found = nullptr;
  EnumWindows(
      [](HWND window, LPARAM result) -> BOOL {
        wchar_t name[16] = L"";
        GetClassNameW(window, name, int(std::size(name)));
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (std::wstring(name) != L"#32768" || !IsWindowVisible(window) || process != GetCurrentProcessId())
          return TRUE;
        *reinterpret_cast<HWND*>(result) = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  if (!found) return std::nullopt;
  DWORD_PTR handle = 0;
  constexpr UINT GetMenuHandle = 0x01E1;  // MN_GETHMENU
  if (!SendMessageTimeoutW(found, GetMenuHandle, 0, 0, SMTO_ABORTIFHUNG, 1000, &handle) || !handle)
    return std::nullopt;
  const auto menu = reinterpret_cast<HMENU>(handle);
  ShownMenu shown;
  shown.items = ReadMenu(menu);
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    RECT place{};
    GetMenuItemRect(nullptr, menu, UINT(i), &place);
    shown.places.push_back({place.left, place.top, place.right, place.bottom});
  }
  RECT outer{};
  GetWindowRect(found, &outer);
  shown.window = {outer.left, outer.top, outer.right, outer.bottom};
  return shown;
}

// tint2 on the test's display as the desktop's tray, ended again by its process id.
class TrayHost {
 public:
  TrayHost() = default;
  ~TrayHost() {
    if (pid_.empty()) return;
    // Gone for sure before the next test, which may want no tray at all.
    (void)HostShell("kill " + pid_ + "; for i in $(seq 100); do kill -0 " + pid_ +
                    " 2>/dev/null || break; sleep 0.05; done");
  }
  TrayHost(const TrayHost&) = delete;
  TrayHost& operator=(const TrayHost&) = delete;

  bool Start() {
    const std::string started = HostShell("tint2 >/dev/null 2>&1 &\necho $!").value_or("");
    pid_ = started.substr(0, started.find_first_not_of("0123456789"));
    return !pid_.empty();
  }

 private:
  std::string pid_;
};

class TrayIconInAHost : public testing::Test {
 protected:
  void SetUp() override {
    if (!win32test::UnderWine()) GTEST_SKIP() << "needs Wine on an X display";
    if (!win32test::HostHas("/usr/bin/tint2") || !win32test::HostHas("/usr/bin/xdotool") ||
        !win32test::HostHas("/usr/bin/xwininfo"))
      GTEST_SKIP() << "needs tint2, xdotool and xwininfo (scripts/setup)";
    ASSERT_TRUE(IconsInHost(false).empty()) << "another tray icon is in the way";
    ASSERT_TRUE(host_.Start());
    ASSERT_NE(owner_.Handle(), nullptr);
  }

  // Shows the icon and waits until the tray host holds it; where it is.
  std::optional<Rect> ShowInHost() {
    if (!owner_.Show()) return std::nullopt;
    return IconInHostSoon();
  }
  std::optional<Rect> IconInHostSoon() {
    std::vector<Rect> icons;
    PumpUntil([&] { return (icons = IconsInHost()).size() == 1; }, 15s);
    if (icons.size() != 1) return std::nullopt;
    return icons.front();
  }
  bool GoneFromHostSoon() {
    return PumpUntil([&] { return IconsInHost(false).empty(); }, 10s);
  }

  TrayHost host_;
  TrayOwner owner_;
};

TEST_F(TrayIconInAHost, ShowsInTheHostWithItsTipAndTakesClicks) {
  EXPECT_TRUE(CTrayIcon::HostAvailable());
  const std::optional<Rect> icon = ShowInHost();
  ASSERT_TRUE(icon) << "the icon never showed in the tray host";
  EXPECT_TRUE(owner_.tray.Shown());
  const Point centre = Centre(*icon);

  // The pointer resting on the icon shows its tip.
  ASSERT_TRUE(HostShell("xdotool mousemove --sync " + At(centre)));
  std::wstring tip;
  EXPECT_TRUE(PumpUntil([&] { return (tip = ShownTooltip()) == Wide(window::TrayTip); }, 5s))
      << "tip: " << std::string(tip.begin(), tip.end());

  ASSERT_TRUE(HostShell("xdotool click --repeat 2 --delay 80 1"));
  EXPECT_TRUE(PumpUntil([&] { return owner_.doubleClicks == 1; }, 5s)) << "the double-click never came";
  EXPECT_TRUE(owner_.commands.empty());

  // A right click opens the tray menu at the pointer; the user, on a thread of its own
  // while this one runs the menu, reads it and picks Options.
  std::optional<ShownMenu> menu;
  std::atomic<bool> over{false};
  std::thread user([&] {
    if (HostShell("xdotool click 3")) {
      const auto deadline = std::chrono::steady_clock::now() + 10s;
      while (!(menu = MenuOnScreen()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    }
    std::optional<Point> pick;
    for (std::size_t i = 0; menu && i < menu->items.size(); ++i)
      if (menu->items[i].id == window::IdTrayOptions) pick = Centre(menu->places[i]);
    if (menu) {
      Win32Desktop desktop;
      PlatformBitmap shot;
      // The menu over the tray host's corner of the screen.
      const Rect around{menu->window.left - 60, menu->window.top - 30, GetSystemMetrics(SM_CXSCREEN),
                        GetSystemMetrics(SM_CYSCREEN)};
      if (desktop.CaptureScreen(around.left, around.top, around.Width(), around.Height(), shot))
        win32test::SaveBmp(shot, ZELBO_SCREENSHOT_DIR "/win32-tray-menu.bmp");
    }
    if (pick) (void)HostShell("xdotool mousemove --sync " + At(*pick) + " click 1");
    // Whatever went wrong, a menu left open must close, or the test's thread stays in it.
    while (!over) {
      if (MenuOnScreen()) PostMessageW(owner_.Handle(), WM_CANCELMODE, 0, 0);
      std::this_thread::sleep_for(200ms);
    }
  });
  const bool picked = PumpUntil([&] { return !owner_.commands.empty(); }, 20s);
  over = true;
  user.join();
  ASSERT_TRUE(menu) << "no menu showed";
  EXPECT_EQ(menu->items, Expected(window::TrayMenu()));
  EXPECT_EQ((Point{menu->window.right, menu->window.bottom}), centre) << "the menu's corner is at the pointer";
  ASSERT_TRUE(picked) << "the pick never came";
  EXPECT_EQ(owner_.commands, std::vector<int>{window::IdTrayOptions});
  EXPECT_EQ(owner_.doubleClicks, 1);

  owner_.tray.Hide();
  EXPECT_FALSE(owner_.tray.Shown());
  EXPECT_TRUE(GoneFromHostSoon()) << "the icon stayed in the tray host";
}

// A taskbar that starts again knows no icons and asks every window for its own. Here
// the icon is taken from the tray behind the owner's back, as a crashed taskbar loses
// it, before the request goes out.
TEST_F(TrayIconInAHost, ComesBackWhenTheTaskbarStartsAgain) {
  ASSERT_TRUE(ShowInHost());
  NOTIFYICONDATAW lost{};
  lost.cbSize = sizeof lost;
  lost.hWnd = owner_.Handle();
  lost.uID = CTrayIcon::IconId;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &lost));
  ASSERT_TRUE(GoneFromHostSoon());

  const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
  ASSERT_TRUE(PostMessageW(HWND_BROADCAST, taskbarCreated, 0, 0));
  EXPECT_TRUE(IconInHostSoon()) << "the icon did not come back";
  EXPECT_TRUE(owner_.tray.Shown());

  // The request again while the tray holds the icon leaves one icon.
  ASSERT_TRUE(PostMessageW(HWND_BROADCAST, taskbarCreated, 0, 0));
  PumpFor(1500ms);
  EXPECT_EQ(IconsInHost(false).size(), 1u);

  // A hidden icon stays hidden.
  owner_.tray.Hide();
  ASSERT_TRUE(GoneFromHostSoon());
  ASSERT_TRUE(PostMessageW(HWND_BROADCAST, taskbarCreated, 0, 0));
  PumpFor(1500ms);
  EXPECT_TRUE(IconsInHost(false).empty()) << "a hidden icon came back";
  EXPECT_FALSE(owner_.tray.Shown());
}

// Wine's own window for icons where the desktop has no tray: the icon is still there to
// double-click, and goes with Hide.
TEST(TrayIconWithoutAHost, WineKeepsTheIconInAWindowOfItsOwn) {
  if (!win32test::UnderWine()) GTEST_SKIP() << "needs Wine on an X display";
  if (!win32test::HostHas("/usr/bin/xdotool")) GTEST_SKIP() << "needs xdotool (scripts/setup)";
  TrayOwner owner;
  EXPECT_TRUE(CTrayIcon::HostAvailable()) << "Wine's explorer is the taskbar";
  ASSERT_TRUE(owner.Show());

  // The icon window inside Wine's tray window.
  HWND trayWindow = nullptr;
  HWND icon = nullptr;
  ASSERT_TRUE(PumpUntil(
      [&] {
        trayWindow = FindWindowW(L"__winex11_standalone_tray", nullptr);
        icon = trayWindow ? FindWindowExW(trayWindow, nullptr, L"__winex11_tray_icon", nullptr) : nullptr;
        return icon && IsWindowVisible(trayWindow);
      },
      5s))
      << "no tray window of Wine's";
  // Clicked once the window manager has framed it where it stays.
  ASSERT_TRUE(PumpUntil(
      [&] {
        const std::vector<XWindow> tree = XWindowTree();
        std::size_t top = std::string::npos;
        for (const XWindow& window : tree) top = std::min(top, window.depth);
        for (const XWindow& window : tree)
          if (window.line.find("\"Wine System Tray\"") != std::string::npos && window.depth > top && Viewable(window))
            return true;
        return false;
      },
      5s))
      << "the window manager never showed Wine's tray window";
  // Wine's tray window may open under others; the user brings it up first.
  SetWindowPos(trayWindow, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  PumpFor(300ms);
  RECT place{};
  GetWindowRect(icon, &place);
  const Point centre = Centre({place.left, place.top, place.right, place.bottom});
  ASSERT_TRUE(HostShell("xdotool mousemove --sync " + At(centre) + " click --repeat 2 --delay 80 1"));
  EXPECT_TRUE(PumpUntil([&] { return owner.doubleClicks == 1; }, 5s)) << "the double-click never came";

  owner.tray.Hide();
  EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(trayWindow); }, 5s)) << "Wine's tray window stayed";
}

}  // namespace
}  // namespace zelbo::win32ui
