// The options dialog, the About box and the bug-report window on Wine's screen, owned by
// a window of the test's own and worked through their real controls: clicks, picks,
// slider keys and typed text reach them as the user's would, and what OK saves is read
// back with the settings store.

#include <gtest/gtest.h>

#include "platform/win32/WindowsApi.h"
#include <commctrl.h>
#include <dlgs.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/WideText.h"
#include "platform/win32/Win32Desktop.h"
#include "play/SettingsStore.h"
#include "support/Support.h"
#include "support/UrlOpener.h"
#include "tests/support/SettingsCases.h"
#include "tests/support/TempFolder.h"
#include "tests/win32/DialogDriver.h"
#include "tests/win32/TestWindow.h"
#include "win32ui/AboutDialog.h"
#include "win32ui/DialogIds.h"
#include "win32ui/OptionsDialog.h"
#include "win32ui/SoundPlayer.h"
#include "window/About.h"
#include "window/Menus.h"
#include "window/Options.h"
#include "window/Sites.h"
#include "window/StatusTexts.h"

namespace zelbo::win32ui {
namespace {

using namespace std::chrono_literals;
using test::Fields;
using win32test::DialogDriver;
using win32test::PumpDialog;

// ---------------------------------------------------------------------------------
// Reading and working controls.

std::string Text(HWND window) { return Narrow(WindowText(window)); }

RECT ScreenRect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r;
}

POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// How long a dialog takes to open where it stays: it keeps itself in place for half a
// second while the window manager settles (win32ui::OpenOverOwner).
constexpr auto Opening = 700ms;

// The screen's dots per inch as this program sees them.
int Dpi() { return int(GetDpiForSystem()); }

// The options dialog, as a test sees and works it.
class Options {
 public:
  explicit Options(HWND dialog) : dialog_(dialog) {}

  [[nodiscard]] HWND Handle() const { return dialog_; }
  [[nodiscard]] HWND Item(int id) const { return GetDlgItem(dialog_, id); }
  [[nodiscard]] bool Checked(int id) const { return IsDlgButtonChecked(dialog_, id) == BST_CHECKED; }
  [[nodiscard]] bool Enabled(int id) const { return IsWindowEnabled(Item(id)); }
  // The index of the selected item, or -1 (CB_ERR) when nothing is selected, which is how a stored
  // value outside the list shows.
  [[nodiscard]] int Selected(int list) const { return int(SendMessageW(Item(list), CB_GETCURSEL, 0, 0)); }
  [[nodiscard]] int Speed() const { return int(SendMessageW(Item(IDC_SPEED), TBM_GETPOS, 0, 0)); }
  [[nodiscard]] std::string TextOf(int id) const { return Text(Item(id)); }
  [[nodiscard]] std::vector<std::string> Items(int list) const {
    std::vector<std::string> items;
    const int count = int(SendMessageW(Item(list), CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      // The length message leaves out the closing null, so one more character is reserved for it.
      // The count CB_GETLBTEXT returns then cuts the string back to the text alone.
      std::wstring item(std::size_t(SendMessageW(Item(list), CB_GETLBTEXTLEN, WPARAM(i), 0)) + 1, L'\0');
      item.resize(std::size_t(SendMessageW(Item(list), CB_GETLBTEXT, WPARAM(i), LPARAM(item.data()))));
      items.push_back(Narrow(item));
    }
    return items;
  }
  // The ten options as the controls show them.
  [[nodiscard]] Settings Shown() const {
    // The two lists are read as item indices, the form the record and the file use. The bet list
    // gives -1 while its field holds typed text that was not picked, so this matches a record only
    // when an item is selected.
    return {.playSpeed = Speed(),
            .alwaysHint = Checked(IDC_ALWAYS_HINT),
            .minimizeToTray = Checked(IDC_MINIMIZE_TO_TRAY),
            .alwaysOnTop = Checked(IDC_ALWAYS_ON_TOP),
            .alwaysPlayAgain = Checked(IDC_ALWAYS_PLAY_AGAIN),
            .playTime = Selected(IDC_PLAY_TIME),
            .betValue = Selected(IDC_BET_VALUE_LIST),
            .betMax = Checked(IDC_BET_MAX),
            .playSoundOnStart = Checked(IDC_PLAY_SOUND_ON_START),
            .soundFile = TextOf(IDC_SOUND_FILE)};
  }

  // The tip the pointer brings up over a control.
  [[nodiscard]] std::string Tip(int id) const {
    struct Search {
      HWND dialog;
      HWND tips;
    } search{dialog_, nullptr};
    // A tooltip is a top-level popup and no child of the dialog, so it is looked for among the
    // thread's windows by its class and by the dialog as its owner.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
          auto& s = *reinterpret_cast<Search*>(data);
          wchar_t kind[32] = {};
          GetClassNameW(window, kind, 32);
          if (std::wstring(kind) != TOOLTIPS_CLASSW || GetWindow(window, GW_OWNER) != s.dialog) return TRUE;
          s.tips = window;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (!search.tips) return {};
    wchar_t text[80] = {};
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = dialog_;
    // The tool is asked for by the dialog and the control's own handle, which finds tips
    // registered per control window. When no tip is found for it, the zeroed buffer gives an empty
    // string.
    tool.uId = reinterpret_cast<UINT_PTR>(Item(id));
    tool.lpszText = text;
    SendMessageW(search.tips, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&tool));
    return Narrow(text);
  }

  // A click on a button, a check box or a radio button, as the mouse makes it.
  void Click(int id) const { SendMessageW(Item(id), BM_CLICK, 0, 0); }
  // An item picked from a list: the list selects it and tells the dialog.
  void Pick(int list, int index) const {
    // CB_SETCURSEL changes the selection without notifying the parent, so the CBN_SELCHANGE a
    // user's pick would cause is sent by hand. Without it the dialog's rules for a pick would not
    // run.
    SendMessageW(Item(list), CB_SETCURSEL, WPARAM(index), 0);
    SendMessageW(dialog_, WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE), LPARAM(Item(list)));
  }
  // A key pressed in a control that has the focus, through the dialog's own handling.
  void Press(int id, UINT key) const {
    SetFocus(Item(id));
    // To the window that took the focus: a list with a field hands it to the field.
    const HWND focus = GetFocus();
    // The keys are posted, not sent, so that PumpDialog takes them from the queue and offers them
    // to IsDialogMessage first. Sent straight to the control, Tab, Enter and Escape would miss the
    // dialog's own handling. The key-up value has a repeat count of 1 and the two top bits that
    // mark a released key.
    PostMessageW(focus, WM_KEYDOWN, key, 1);
    PostMessageW(focus, WM_KEYUP, key, LPARAM(0xC0000001));
    PumpDialog(dialog_, 50ms);
  }
  // The bet list's own field, where the user types.
  [[nodiscard]] HWND BetField() const { return FindWindowExW(Item(IDC_BET_VALUE_LIST), nullptr, L"Edit", nullptr); }
  // Replaces what the bet list's field holds by `typed`, key by key.
  void TypeBet(const std::string& typed) const {
    const HWND field = BetField();
    SetFocus(field);
    // Selecting everything and sending one backspace empties the field first, so typing an empty
    // string still clears it. The characters go to the edit control as WM_CHAR, and the control
    // itself tells its parent of each change.
    SendMessageW(field, EM_SETSEL, 0, -1);
    SendMessageW(field, WM_CHAR, VK_BACK, 1);
    for (const char c : typed) SendMessageW(field, WM_CHAR, WPARAM(c), 1);
  }

 private:
  HWND dialog_;
};

// ---------------------------------------------------------------------------------
// What a dialog shows fits it.

// Where a control's text does not fit it at the font it is drawn in, one line each.
std::string Clipped(HWND dialog) {
  // Collects the complaints of all checked controls in one string, so a test compares it with ""
  // and a failure lists every misfit at once. Controls with text are measured in their own font at
  // the dialog's scale, buttons on one line and labels wrapped.
  struct Check {
    HWND dialog;
    std::string found;
  } check{dialog, ""};
  EnumChildWindows(
      dialog,
      [](HWND control, LPARAM data) -> BOOL {
        auto& c = *reinterpret_cast<Check*>(data);
        // EnumChildWindows also visits children of children, such as the edit field inside a list.
        // Their place is their parent's business, so they are passed over along with hidden
        // controls.
        if (GetParent(control) != c.dialog || !IsWindowVisible(control)) return TRUE;
        const std::wstring text = WindowText(control);
        RECT client{};
        GetClientRect(c.dialog, &client);
        RECT place = ScreenRect(control);
        // A RECT is laid out as two points, so mapping two points from the screen turns both
        // corners into the dialog's client coordinates, the ones its client size is given in.
        MapWindowPoints(nullptr, c.dialog, reinterpret_cast<POINT*>(&place), 2);
        const std::string name = Narrow(text) + " (" + std::to_string(GetDlgCtrlID(control)) + ")";
        if (place.left < 0 || place.top < 0 || place.right > client.right || place.bottom > client.bottom)
          c.found += name + " reaches out of the dialog; ";
        wchar_t kind[32] = {};
        GetClassNameW(control, kind, 32);
        const LONG style = LONG(GetWindowLongPtrW(control, GWL_STYLE));
        const bool button = std::wstring(kind) == L"Button";
        const bool label = std::wstring(kind) == L"Static" && (style & SS_TYPEMASK) != SS_ICON;
        // The About box draws its notices itself, inside a margin.
        const bool drawn = label && (style & SS_TYPEMASK) == SS_OWNERDRAW;
        // Reaching out of the dialog is checked for any visible direct child; the text measuring
        // below is for buttons and labels that have text. Fields, lists and the icon stop here.
        if (text.empty() || (!button && !label)) return TRUE;

        RECT inside{};
        GetClientRect(control, &inside);
        const HDC dc = GetDC(control);
        // A fresh device context has the system's default font selected. Measuring with that one
        // would say nothing about the text as the control draws it.
        const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
        const int dpi = int(GetDpiForWindow(control));
        const auto scaled = [dpi](int pixels) { return MulDiv(pixels, dpi, 96); };
        std::wstring shown = text;
        // The ampersand marks the access key and takes no room on a button. It is taken out before
        // measuring, and the label measuring below passes DT_NOPREFIX since no prefix is left to
        // interpret.
        shown.erase(std::remove(shown.begin(), shown.end(), L'&'), shown.end());
        SIZE line{};
        GetTextExtentPoint32W(dc, shown.c_str(), int(shown.size()), &line);
        // The width left for a single line, less what the kind of button needs beside its text. At
        // 96 dots per inch a check box gives up 12 + 1 + 4 = 17 pixels, a group box 16 and a push
        // button 8; at 120 the check box gives up 15 + 1 + 5 = 21.
        int room = inside.right;
        const LONG type = style & BS_TYPEMASK;
        if (button && (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX || type == BS_AUTORADIOBUTTON ||
                       type == BS_RADIOBUTTON)) {
          // The box or the circle and the gap after it.
          room -= scaled(12) + 1 + scaled(4);
        } else if (button && type == BS_GROUPBOX) {
          room -= 2 * scaled(8);
        } else if (button) {
          room -= 2 * scaled(4);
        }
        if (label) {
          // Labels wrap: the text must fit their height at their width, and a word that
          // no line can hold reaches past the width.
          const int margin = drawn ? 2 * scaled(2) : 0;
          // With DT_CALCRECT nothing is drawn: the rectangle grows to the height the wrapped text
          // needs, and grows past the given width when a single word is wider. Both cases are
          // caught by the comparison that follows.
          RECT wrapped{0, 0, inside.right - margin, 0};
          const UINT centred = (style & SS_TYPEMASK) == SS_CENTER || drawn ? DT_CENTER : 0;
          DrawTextW(dc, shown.c_str(), int(shown.size()), &wrapped, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | centred);
          if (wrapped.right - wrapped.left > inside.right - margin || wrapped.bottom > inside.bottom - margin)
            c.found += name + " needs " + std::to_string(wrapped.right - wrapped.left) + "x" +
                       std::to_string(wrapped.bottom) + ", has " + std::to_string(inside.right - margin) + "x" +
                       std::to_string(inside.bottom - margin) + "; ";
        } else if (line.cx > room || line.cy > inside.bottom) {
          c.found += name + " needs " + std::to_string(line.cx) + "x" + std::to_string(line.cy) + ", has " +
                     std::to_string(room) + "x" + std::to_string(inside.bottom) + "; ";
        }
        // The control's font belongs to the control or dialog, so the earlier one is selected back
        // before the device context is released.
        SelectObject(dc, previous);
        ReleaseDC(control, dc);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&check));
  return check.found;
}

// The window as the screen shows it, saved under its name and the screen's scale.
void SaveWindowShot(HWND window, const std::string& name) {
  // Waits until the dialog has stopped placing itself, since the picture is taken from the screen
  // at the rectangle read just after. An earlier reading could catch the window halfway or in
  // another place.
  PumpDialog(window, Opening);
  const RECT r = ScreenRect(window);
  Win32Desktop desktop;
  PlatformBitmap shot;
  // A fatal assertion leaves this helper alone; the calling step goes on and still closes its
  // dialog.
  ASSERT_TRUE(desktop.CaptureScreen(r.left, r.top, r.right - r.left, r.bottom - r.top, shot));
  // Runs at different scales keep separate pictures: at 96 dots per inch the name stands alone, at
  // 144 it ends in "-144dpi".
  const std::string scale = Dpi() == 96 ? "" : "-" + std::to_string(Dpi()) + "dpi";
  EXPECT_TRUE(win32test::SaveBmp(shot, ZELBO_SCREENSHOT_DIR "/" + name + scale + ".bmp"));
}

// ---------------------------------------------------------------------------------

class Dialogs : public testing::Test {
 protected:
  void SetUp() override {
    // Sounds and web addresses are recorded in the fixture instead of being played or opened, so
    // tests can compare what was asked for. Both recorders capture the fixture, which TearDown
    // answers by taking them out again.
    SetSoundPlayer([this](const window::SoundToPlay& sound) { played.push_back(sound); });
    support::SetUrlOpener([this](const std::string& address) { addresses.push_back(address); });
    SetForegroundWindow(owner.Handle());
    win32test::PumpFor(50ms);
  }
  void TearDown() override {
    SetSoundPlayer({});
    support::SetUrlOpener({});
  }

  // Runs the options dialog over the owner with `drive` working it; what the dialog
  // returned.
  bool RunOptions(const std::function<void(Options)>& drive) {
    // The driver and its step have to exist before RunOptionsDialog, because that call blocks
    // until the dialog closes. The step runs from the timer inside the dialog's loop, so capturing
    // `drive` by reference is fine: this frame is still there. A `drive` that returns without
    // closing the dialog leaves it open until the driver's time is up, and the driver then ends it
    // as cancelled.
    DialogDriver driver;
    driver.When(window::OptionsTitle, owner.Handle(), [&](HWND dialog) { drive(Options(dialog)); });
    const bool saved = RunOptionsDialog(owner.Handle(), settings, file);
    EXPECT_TRUE(driver.AllRan());
    return saved;
  }
  // A stored number as the file has it, INT_MIN when absent.
  [[nodiscard]] int Stored(const char* section, const char* key) const {
    // INT_MIN stands for an absent key because -1 is a value the dialog does store, for a list
    // with nothing selected.
    return CConfig(file).ReadInt(section, key, INT_MIN);
  }
  [[nodiscard]] Settings Saved() const {
    Settings saved;
    LoadSettings(saved, file);
    return saved;
  }

  // Members are made in this order: `file` is built from `temp`, so the folder must be declared
  // before it. The owner window is there for the whole test and each dialog is looked up by it.
  win32test::TestWindow owner{"Dialogs test owner", {360, 240, 760, 540}, Rgb(40, 60, 90)};
  test::TempFolder temp;
  std::filesystem::path file = temp / "Tarnwick.ini";
  Settings settings;
  std::vector<window::SoundToPlay> played;
  std::vector<std::string> addresses;
};

// ---------------------------------------------------------------------------------
// The options dialog.

using OptionsDialogTest = Dialogs;

TEST_F(OptionsDialogTest, ShowsTheRecordWithTheFixedListsAndCancelLeavesFileAndRecord) {
  const Settings unusual = test::Unusual();
  // Differs from the defaults in the places that change other controls: slowest speed, play again
  // off, which greys the play time list, and a bet value of 2.
  const Settings mixed{.playSpeed = 1, .alwaysOnTop = false, .alwaysPlayAgain = false, .playTime = 0, .betValue = 2};
  for (const Settings& record : {Settings{}, unusual, mixed}) {
    SCOPED_TRACE(record.soundFile + " " + std::to_string(record.playSpeed));
    settings = record;
    const bool saved = RunOptions([&](Options d) {
      EXPECT_EQ(Text(d.Handle()), "Program options");
      EXPECT_EQ(GetWindow(d.Handle(), GW_OWNER), owner.Handle());
      EXPECT_EQ(Fields(d.Shown()), Fields(record));
      // The two radio buttons must differ, so exactly one of them is on.
      EXPECT_NE(d.Checked(IDC_BET_VALUE), d.Checked(IDC_BET_MAX));
      EXPECT_EQ(d.TextOf(IDC_SPEED_GROUP), window::SpeedTitle(record.playSpeed));
      for (const int id : {IDC_SOUND_FILE, IDC_PLAY_SOUND, IDC_BROWSE})
        EXPECT_EQ(d.Enabled(id), record.playSoundOnStart) << id;
      EXPECT_EQ(d.Enabled(IDC_PLAY_TIME), record.alwaysPlayAgain);
      EXPECT_EQ(d.Items(IDC_PLAY_TIME), (std::vector<std::string>{"1 hour", "2 hour", "4 hour", "8 hour", "16 hour",
                                                                  "24 hour", "Never Stop"}));
      EXPECT_EQ(d.Items(IDC_BET_VALUE_LIST), (std::vector<std::string>{"Current", "1", "2", "3", "4", "5", "Random"}));
      EXPECT_EQ(SendMessageW(d.Item(IDC_SPEED), TBM_GETRANGEMIN, 0, 0), 1);
      // Ten ticks over the range 1 to 10 leave no speed without its mark.
      EXPECT_EQ(SendMessageW(d.Item(IDC_SPEED), TBM_GETRANGEMAX, 0, 0), 10);
      EXPECT_EQ(SendMessageW(d.Item(IDC_SPEED), TBM_GETNUMTICS, 0, 0), 10) << "a tick at every speed";
      // The play time list is a fixed list, the bet list takes typing too.
      EXPECT_EQ(GetWindowLongPtrW(d.Item(IDC_PLAY_TIME), GWL_STYLE) & 3, CBS_DROPDOWNLIST);
      EXPECT_NE(d.BetField(), nullptr);
      for (const int button : {IDC_PLAY_SOUND, IDC_BROWSE}) {
        EXPECT_NE(SendMessageW(d.Item(button), BM_GETIMAGE, IMAGE_ICON, 0), 0) << button << " has its icon";
        EXPECT_FALSE(d.Tip(button).empty()) << button << " says what it does";
      }
      EXPECT_EQ(GetWindowLongPtrW(d.Item(IDOK), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
      d.Click(IDCANCEL);
    });
    EXPECT_FALSE(saved);
    // No file existed before, so its absence proves that opening and cancelling wrote nothing at
    // all, not even the values shown.
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(Fields(settings), Fields(record));
  }
}

TEST_F(OptionsDialogTest, ImpossibleStoredValuesOpenAsTheRulesSay) {
  // Stored values on the left, shown ones on the right. Speeds run from 1 to 10, and 0, 11 and -5
  // all open as 4. Both lists have seven items, 0 to 6: a play time of 7 or -1 and a bet value of
  // -2 or 7 select nothing and show as -1, while 6 and 0 are kept. The last case is valid
  // throughout and stays as it is.
  const struct {
    int speed, playTime, betValue;
    int shownSpeed, shownPlayTime, shownBetValue;
  } cases[] = {{0, 7, -2, 4, -1, -1}, {11, 6, 7, 4, 6, -1}, {-5, -1, 0, 4, -1, 0}, {10, 2, 6, 10, 2, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.speed);
    settings = Settings{.playSpeed = c.speed, .playTime = c.playTime, .betValue = c.betValue};
    // Starts each case without a file, so the stored numbers read below can come from this round's
    // OK alone.
    std::filesystem::remove(file);
    EXPECT_TRUE(RunOptions([&](Options d) {
      EXPECT_EQ(d.Speed(), c.shownSpeed);
      EXPECT_EQ(d.TextOf(IDC_SPEED_GROUP), window::SpeedTitle(c.shownSpeed));
      EXPECT_EQ(d.Selected(IDC_PLAY_TIME), c.shownPlayTime);
      EXPECT_EQ(d.Selected(IDC_BET_VALUE_LIST), c.shownBetValue);
      d.Click(IDOK);
    }));
    // An impossible speed is also put right in the record that was passed in: 11 becomes 4 there.
    // The lists' values are checked in the file instead.
    EXPECT_EQ(settings.playSpeed, c.shownSpeed) << "the program plays at the speed shown";
    EXPECT_EQ(Stored("SPEED", "PlaySpeed:"), c.shownSpeed);
    EXPECT_EQ(Stored("AUTO-PLAY", "PlayTime:"), c.shownPlayTime);
    EXPECT_EQ(Stored("AUTO-PLAY", "EditValue:"), c.shownBetValue);
  }
}

TEST_F(OptionsDialogTest, OkSavesWhatTheControlsWereWorkedTo) {
  const std::filesystem::path chime = temp / "chime.wav";
  // Works from the default record, so a click on a check box flips its default: always on top and
  // the hint go off, the tray option and the sound go on. Play again is left on, which keeps the
  // play time list enabled for the pick.
  EXPECT_TRUE(RunOptions([&](Options d) {
    d.Click(IDC_ALWAYS_ON_TOP);
    d.Click(IDC_MINIMIZE_TO_TRAY);
    d.Click(IDC_ALWAYS_HINT);
    d.Pick(IDC_PLAY_TIME, 4);
    d.Click(IDC_PLAY_SOUND_ON_START);
    SetWindowTextW(d.Item(IDC_SOUND_FILE), chime.c_str());
    // Home moves the slider to its lowest position, 1, by a real key, so the dialog learns of it
    // through the slider's own notification and updates the title.
    d.Press(IDC_SPEED, VK_HOME);
    EXPECT_EQ(d.TextOf(IDC_SPEED_GROUP), window::SpeedTitle(1));
    d.Pick(IDC_BET_VALUE_LIST, 6);
    d.Click(IDOK);
  }));
  const Settings expected{.playSpeed = 1,
                          .alwaysHint = false,
                          .minimizeToTray = true,
                          .alwaysOnTop = false,
                          .alwaysPlayAgain = true,
                          .playTime = 4,
                          .betValue = 6,
                          .betMax = false,
                          .playSoundOnStart = true,
                          .soundFile = chime.string()};
  EXPECT_EQ(Fields(Saved()), Fields(expected));
  // OK writes to the file and leaves the record with its old values, so a caller that wants the
  // new ones has to load them after a true result.
  EXPECT_EQ(Fields(settings), Fields(Settings{})) << "the record is the window's to load again";
}

TEST_F(OptionsDialogTest, TheSpeedTitleFollowsTheSliderKeys) {
  // Each speed follows from the one before, so the order matters: End gives 10, Home 1, Right 2,
  // Page Down 3, Left 2 and End 10 again. Page Down moves by one here, the same as an arrow.
  const struct {
    UINT key;
    int speed;
  } moves[] = {{VK_END, 10}, {VK_HOME, 1}, {VK_RIGHT, 2}, {VK_NEXT, 3}, {VK_LEFT, 2}, {VK_END, 10}};
  EXPECT_TRUE(RunOptions([&](Options d) {
    for (const auto& m : moves) {
      d.Press(IDC_SPEED, m.key);
      // A fatal failure returns from this step without clicking OK; the driver's time limit then
      // closes the dialog, and RunOptions reports that nothing was saved.
      ASSERT_EQ(d.Speed(), m.speed) << m.key;
      EXPECT_EQ(d.TextOf(IDC_SPEED_GROUP), window::SpeedTitle(m.speed)) << m.key;
    }
    EXPECT_EQ(d.TextOf(IDC_SPEED_GROUP), "Play Speed        10  ");
    d.Click(IDOK);
  }));
  EXPECT_EQ(Stored("SPEED", "PlaySpeed:"), 10);
}

TEST_F(OptionsDialogTest, PlayAgainAndSoundControlTheControlsThatDependOnThem) {
  // A limit other than "Never Stop", so the jump to that item when play again goes off can be
  // seen.
  settings.playTime = 2;
  EXPECT_TRUE(RunOptions([&](Options d) {
    d.Click(IDC_ALWAYS_PLAY_AGAIN);
    EXPECT_FALSE(d.Checked(IDC_ALWAYS_PLAY_AGAIN));
    EXPECT_FALSE(d.Enabled(IDC_PLAY_TIME));
    EXPECT_EQ(d.Selected(IDC_PLAY_TIME), window::NeverStop) << "no time limit without playing again";
    // Turning play again back on enables the list but does not bring the earlier limit back: it
    // was 2 and stays at "Never Stop".
    d.Click(IDC_ALWAYS_PLAY_AGAIN);
    EXPECT_TRUE(d.Enabled(IDC_PLAY_TIME));
    EXPECT_EQ(d.Selected(IDC_PLAY_TIME), window::NeverStop);

    // The default record has the sound off, so three clicks give on, off and on. Ending with on is
    // what makes the stored value below 1.
    for (const bool on : {true, false, true}) {
      d.Click(IDC_PLAY_SOUND_ON_START);
      ASSERT_EQ(d.Checked(IDC_PLAY_SOUND_ON_START), on);
      for (const int id : {IDC_SOUND_FILE, IDC_PLAY_SOUND, IDC_BROWSE}) EXPECT_EQ(d.Enabled(id), on) << id;
    }

    // A play time picked while play again is off turns it back on.
    d.Click(IDC_ALWAYS_PLAY_AGAIN);
    // The list is disabled at this point, and Pick still reaches it because it works by messages
    // and not by the mouse. The rule under test is in the dialog's answer to the pick.
    d.Pick(IDC_PLAY_TIME, 1);
    EXPECT_TRUE(d.Checked(IDC_ALWAYS_PLAY_AGAIN));
    EXPECT_TRUE(d.Enabled(IDC_PLAY_TIME));
    d.Click(IDOK);
  }));
  EXPECT_EQ(Stored("AUTO-PLAY", "PlayTime:"), 1);
  EXPECT_EQ(Stored("AUTO-PLAY", "AlwaysPlayAgain:"), 1);
  EXPECT_EQ(Stored("SOUND", "PlaySoundOnStart2:"), 1);
}

TEST_F(OptionsDialogTest, PickingABetSelectsBetValueAndBetMaxKeepsThePick) {
  EXPECT_TRUE(RunOptions([&](Options d) {
    // Item 0 is "Current", so for the bets 1 to 5 the index equals the number shown: index 3 reads
    // "3".
    d.Pick(IDC_BET_VALUE_LIST, 3);
    EXPECT_EQ(d.TextOf(IDC_BET_VALUE_LIST), "3");
    EXPECT_TRUE(d.Checked(IDC_BET_VALUE));
    EXPECT_FALSE(d.Checked(IDC_BET_MAX));
    // Choosing "Bet Max" keeps the picked value in its list, and both are saved: the value as 3
    // and the maximum as 1.
    d.Click(IDC_BET_MAX);
    EXPECT_TRUE(d.Checked(IDC_BET_MAX));
    EXPECT_FALSE(d.Checked(IDC_BET_VALUE));
    EXPECT_EQ(d.TextOf(IDC_BET_VALUE_LIST), "3");
    d.Click(IDOK);
  }));
  EXPECT_EQ(Stored("AUTO-PLAY", "EditValue:"), 3);
  EXPECT_EQ(Stored("AUTO-PLAY", "BetMax:"), 1);
}

// However the user leaves the field after typing, the typed text is no pick: "Bet Max"
// stays, and OK saves the item the text names.
TEST_F(OptionsDialogTest, ATypedBetLeavesBetMaxAndSavesTheItemItNames) {
  enum class Leave { ClickOk, Enter, TabThenOk, OtherOptionThenOk };
  // The typed text has to name a whole item, in any mix of capitals: "random" finds item 6, while
  // "7", an empty field and the beginning "Cur" find none and are saved as -1. The ways out of the
  // field matter because leaving it or running the dialog's rules could otherwise turn typing into
  // a pick.
  const struct {
    const char* typed;
    Leave leave;
    int saved;
  } cases[] = {{"2", Leave::ClickOk, 2},   {"random", Leave::Enter, 6}, {"4", Leave::TabThenOk, 4},
               {"7", Leave::ClickOk, -1},  {"", Leave::ClickOk, -1},    {"Cur", Leave::OtherOptionThenOk, -1},
               {"5", Leave::OtherOptionThenOk, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Every round opens from the same untouched record, in which "Bet Max" is on, because OK
    // changes the file and not the record.
    EXPECT_TRUE(RunOptions([&](Options d) {
      d.TypeBet(c.typed);
      ASSERT_EQ(d.TextOf(IDC_BET_VALUE_LIST), c.typed);
      EXPECT_TRUE(d.Checked(IDC_BET_MAX));
      switch (c.leave) {
        case Leave::ClickOk:
          d.Click(IDOK);
          break;
        case Leave::Enter:
          // Enter in the field goes through the dialog handling to the default button, which is
          // OK, so this press closes the dialog without a click.
          d.Press(IDC_BET_VALUE_LIST, VK_RETURN);
          break;
        case Leave::TabThenOk:
          d.Press(IDC_BET_VALUE_LIST, VK_TAB);
          // Shows that Tab really moved on; otherwise the case would test nothing more than a
          // plain click on OK.
          EXPECT_NE(GetFocus(), d.BetField());
          EXPECT_TRUE(d.Checked(IDC_BET_MAX));
          d.Click(IDOK);
          break;
        case Leave::OtherOptionThenOk:
          // The rules run again for another control; the typed text stays as it is.
          d.Click(IDC_PLAY_SOUND_ON_START);
          EXPECT_EQ(d.TextOf(IDC_BET_VALUE_LIST), c.typed);
          d.Click(IDOK);
          break;
      }
    }));
    EXPECT_EQ(Stored("AUTO-PLAY", "EditValue:"), c.saved);
    EXPECT_EQ(Stored("AUTO-PLAY", "BetMax:"), 1);
  }
}

// An arrow key in the bet list after typing steps to an item: that is a pick.
TEST_F(OptionsDialogTest, AnArrowKeyAfterTypingIsAPick) {
  EXPECT_TRUE(RunOptions([&](Options d) {
    d.TypeBet("2");
    d.Press(IDC_BET_VALUE_LIST, VK_DOWN);
    EXPECT_TRUE(d.Checked(IDC_BET_VALUE));
    EXPECT_FALSE(d.Checked(IDC_BET_MAX));
    const std::string shown = d.TextOf(IDC_BET_VALUE_LIST);
    // Which item the arrow lands on is left open. The field must show some item of the list, and
    // the saved index must be 0 or more.
    EXPECT_NE(window::BetItemOf(shown), -1) << shown;
    d.Click(IDOK);
  }));
  EXPECT_EQ(Stored("AUTO-PLAY", "BetMax:"), 0);
  EXPECT_GE(Stored("AUTO-PLAY", "EditValue:"), 0);
}

TEST_F(OptionsDialogTest, DefaultShowsTheDefaultsAndNeitherItNorCancelSaves) {
  settings = test::Unusual();
  // Writes the unusual record first, so there is a file whose exact text can be compared before
  // and after. Saving only on OK is then proved by unchanged bytes and not by a missing file.
  ASSERT_TRUE(SaveSettings(settings.playSpeed, settings.alwaysHint, settings.minimizeToTray, settings.alwaysOnTop,
                           settings.alwaysPlayAgain, settings.playTime, settings.betValue, settings.betMax,
                           settings.playSoundOnStart, settings.soundFile, file)
                  .ok);
  const std::string before = test::ReadText(file);
  EXPECT_FALSE(RunOptions([&](Options d) {
    // Brings the dialog into a state Default has to undo in full: typed text that is no pick, and
    // a play time list greyed by turning play again off.
    d.TypeBet("2");
    d.Click(IDC_ALWAYS_PLAY_AGAIN);
    ASSERT_FALSE(d.Enabled(IDC_PLAY_TIME));
    d.Click(IDC_DEFAULT);
    EXPECT_EQ(Fields(d.Shown()), Fields(Settings{}));
    EXPECT_EQ(d.TextOf(IDC_BET_VALUE_LIST), "Current");
    EXPECT_FALSE(d.Checked(IDC_BET_VALUE));
    EXPECT_EQ(d.TextOf(IDC_SPEED_GROUP), "Play Speed        4  ");
    EXPECT_TRUE(d.Enabled(IDC_PLAY_TIME));
    for (const int id : {IDC_SOUND_FILE, IDC_PLAY_SOUND, IDC_BROWSE}) EXPECT_FALSE(d.Enabled(id)) << id;
    // Read while the dialog is still open: Default changes the controls and leaves the file to OK.
    EXPECT_EQ(test::ReadText(file), before);
    d.Click(IDCANCEL);
  }));
  EXPECT_EQ(test::ReadText(file), before);
  EXPECT_EQ(Fields(settings), Fields(test::Unusual()));

  // Escape is Cancel too.
  EXPECT_FALSE(RunOptions([&](Options d) {
    // Default is clicked first so that Escape has changes to throw away. The key reaches the
    // dialog through its message handling, which turns it into Cancel.
    d.Click(IDC_DEFAULT);
    d.Press(IDC_ALWAYS_HINT, VK_ESCAPE);
  }));
  EXPECT_EQ(test::ReadText(file), before);
}

// The box the failure shows in is found and read as the user would; once the cause is
// gone, the same choices save.
TEST_F(OptionsDialogTest, AFailedSaveSaysWhereAndWhyAndTheDialogStaysOpen) {
  enum class Cause { ReadOnlyFile, FileWhereTheFolderGoes };
  for (const Cause cause : {Cause::ReadOnlyFile, Cause::FileWhereTheFolderGoes}) {
    SCOPED_TRACE(int(cause));
    const std::filesystem::path blocker = temp / "blocker";
    if (cause == Cause::ReadOnlyFile) {
      file = temp / "Tarnwick.ini";
      // The file holds a valid speed of 4, so the 10 read at the end must come from the second
      // save.
      test::WriteText(file, "[SPEED]\r\nPlaySpeed:=4\r\n");
      ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    } else {
      // With a plain file at the place of the parent folder, neither the folder nor the settings
      // file in it can be created.
      test::WriteText(blocker, "a file where a folder should be");
      file = blocker / "Tarnwick.ini";
    }
    std::vector<std::string> warnings;
    EXPECT_TRUE(RunOptions([&](Options d) {
      d.Click(IDC_ALWAYS_ON_TOP);
      d.Press(IDC_SPEED, VK_END);
      // The click on OK blocks in the failure box, so a second driver is made here to answer it.
      // It stands in front of the one that is running this step. The box has the same title as the
      // options dialog, and asking for a window owned by the dialog is what tells the two apart.
      DialogDriver box;
      box.When(window::OptionsTitle, d.Handle(), [&](HWND shown) {
        // A message box keeps its text in the control with the id 0xFFFF.
        warnings.push_back(Text(GetDlgItem(shown, 0xFFFF)));
        SendMessageW(GetDlgItem(shown, IDOK), BM_CLICK, 0, 0);
      });
      // Returns once the box has been answered. The choices made before it must still be in the
      // controls, since the next click saves them without setting them again.
      d.Click(IDOK);
      EXPECT_TRUE(box.AllRan()) << "no failure shown";
      EXPECT_TRUE(IsWindowVisible(d.Handle())) << "the dialog stays open";
      EXPECT_FALSE(d.Checked(IDC_ALWAYS_ON_TOP));
      EXPECT_EQ(d.Speed(), 10);

      // Takes the cause away while the dialog is open, so the second OK goes through and closes
      // it. The attribute also has to go for the file to be written at all.
      if (cause == Cause::ReadOnlyFile)
        SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
      else
        std::filesystem::remove(blocker);
      d.Click(IDOK);
    }));
    // One warning for two clicks on OK: the second save showed none.
    ASSERT_EQ(warnings.size(), 1u);
    const std::string& text = warnings[0];
    EXPECT_EQ(text.rfind("The options could not be saved", 0), 0u) << text;
    const std::string path = file.string();
    // Looks for the path once and then again from one character further on, so a message that
    // repeats the file name fails.
    const std::size_t first = text.find(path);
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find(path, first + 1), std::string::npos) << "the file named once: " << text;
    EXPECT_NE(text.find("Your choices are still in this dialog."), std::string::npos) << text;
    EXPECT_EQ(Stored("GENERAL", "AlwaysOnTop:"), 0);
    EXPECT_EQ(Stored("SPEED", "PlaySpeed:"), 10);
  }
}

TEST_F(OptionsDialogTest, ThePlayButtonPlaysTheNamedWaveFileOrTheCarriedSound) {
  const std::filesystem::path wave = temp / "ring.wav";
  // The length is given because the header holds null characters: built from the literal alone,
  // the string would end after six characters. The 16 bytes are "RIFF", a size of four bytes,
  // "WAVE" and "fmt ".
  test::WriteText(wave, std::string("RIFF\x24\x10\0\0WAVEfmt ", 16));
  const std::filesystem::path noise = temp / "noise.wav";
  test::WriteText(noise, "not a wave file at all");
  // A file with a wave header plays from its path, and the plain name "Tarnwick.wav" plays the
  // carried sound. A file with other content, a missing file and an empty field play nothing, so
  // their last two columns are not looked at.
  const struct {
    std::string text;
    bool plays;
    bool carried;
    std::filesystem::path file;
  } cases[] = {
      {wave.string(), true, false, wave},
      {"Tarnwick.wav", true, true, ResolveSoundPath("Tarnwick.wav")},
      {noise.string(), false, false, {}},
      {(temp / "missing.wav").string(), false, false, {}},
      {"", false, false, {}},
  };
  settings.playSoundOnStart = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The player records for the whole test, so the list is emptied before each case and its size
    // then counts this case's sounds alone.
    played.clear();
    RunOptions([&](Options d) {
      SetWindowTextW(d.Item(IDC_SOUND_FILE), Wide(c.text).c_str());
      d.Click(IDC_PLAY_SOUND);
      d.Click(IDCANCEL);
    });
    ASSERT_EQ(played.size(), c.plays ? 1u : 0u);
    if (!c.plays) continue;
    EXPECT_EQ(played[0].builtIn, c.carried);
    EXPECT_EQ(played[0].file, c.file);
  }
}

// The system's own file dialog, found and answered as the user would.
TEST_F(OptionsDialogTest, BrowsePutsTheChosenFullPathInTheFieldAndCancelLeavesIt) {
  const std::filesystem::path current = temp / "ring.wav";
  const std::filesystem::path chosen = temp / "chime.wav";
  for (const auto& wave : {current, chosen}) test::WriteText(wave, std::string("RIFF\x24\x10\0\0WAVEfmt ", 16));
  settings.playSoundOnStart = true;
  settings.soundFile = current.string();
  EXPECT_TRUE(RunOptions([&](Options d) {
    // Cancel comes first, while the field still holds the current file; the second round then
    // replaces it. In the other order a Cancel that wrongly cleared or reset the field would be
    // harder to tell from the choice before it.
    for (const bool answer : {false, true}) {
      DialogDriver files;
      // Opened from the options dialog and owned by it, the file dialog runs its own loop inside
      // the click below. A driver in front of the running one answers it from there.
      files.When("Choose a sound file", d.Handle(), [&](HWND box) {
        if (!answer) {
          SendMessageW(GetDlgItem(box, IDCANCEL), BM_CLICK, 0, 0);
          return;
        }
        // The file name field: a list with a field (cmb13) or a field alone (edt1).
        HWND name = GetDlgItem(box, cmb13);
        if (!name) name = GetDlgItem(box, edt1);
        SetWindowTextW(name, chosen.c_str());
        SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
      });
      d.Click(IDC_BROWSE);
      EXPECT_TRUE(files.AllRan());
      EXPECT_EQ(d.TextOf(IDC_SOUND_FILE), (answer ? chosen : current).string());
    }
    d.Click(IDOK);
  }));
  EXPECT_EQ(Saved().soundFile, chosen.string());
}

// ---------------------------------------------------------------------------------
// The About box.

using AboutBoxTest = Dialogs;

// A place of the box's layout on the screen.
RECT OnScreen(HWND box, const window::DialogPlace& place) {
  // The layout gives position and size in dialog units. MapDialogRect turns them into pixels by
  // the box's font, so the result follows the scale, and the second mapping moves them from the
  // box to the screen, where control rectangles are read.
  RECT r{place.x, place.y, place.x + place.width, place.y + place.height};
  MapDialogRect(box, &r);
  MapWindowPoints(box, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

TEST_F(AboutBoxTest, ShowsItsTextsWhereTheLayoutPutsThem) {
  DialogDriver driver;
  driver.When(window::AboutTitle, owner.Handle(), [&](HWND box) {
    using Layout = window::AboutLayout;
    const struct {
      int id;
      window::DialogPlace place;
      std::string text;
    } controls[] = {
        {IDC_ABOUT_NAME, Layout::Name, window::MainWindowTitle},
        {IDC_ABOUT_NOTICE, Layout::Notice, Narrow(Wide(window::MakersNotice))},
        {IDOK, Layout::Ok, "OK"},
        {IDC_CONTACT_HEADING, Layout::ContactTitle, window::ContactHeading},
        {IDC_WEBSITE_HEADING, Layout::WebsiteTitle, window::WebsiteHeading},
        {IDC_LEGAL_WARNING, Layout::Legal, window::LegalWarning},
        {IDC_TRADEMARK_NOTICE, Layout::Trademark, window::TrademarkNotice},
        {IDC_ABOUT_ICON, Layout::Icon, ""},
    };
    for (const auto& c : controls) {
      const HWND control = GetDlgItem(box, c.id);
      EXPECT_EQ(Text(control), c.text) << c.id;
      const RECT want = OnScreen(box, c.place);
      const RECT got = ScreenRect(control);
      // Text controls must match their place to the pixel. The icon's control may have another
      // size than its place, so it need only cover the centre of it.
      if (c.id != IDC_ABOUT_ICON)
        EXPECT_TRUE(EqualRect(&want, &got)) << c.id << " at " << got.left << "," << got.top << " not " << want.left
                                            << "," << want.top;
      else
        EXPECT_TRUE(PtInRect(&got, Centre(want))) << "the icon sits in its place";
    }
    EXPECT_NE(Text(GetDlgItem(box, IDC_ABOUT_NOTICE)).find("\xc2\xa9"), std::string::npos) << "the sign, not a '?'";
    EXPECT_NE(SendMessageW(GetDlgItem(box, IDC_ABOUT_ICON), STM_GETICON, 0, 0), 0);
    RECT client{};
    GetClientRect(box, &client);
    // The layout's size is that of the client area, without frame and title bar, and is therefore
    // compared with the client rectangle.
    RECT whole{0, 0, Layout::Box.width, Layout::Box.height};
    MapDialogRect(box, &whole);
    EXPECT_TRUE(EqualRect(&client, &whole)) << "the box is " << client.right << "x" << client.bottom;
    // The notices in the small light font, the rest in the box's.
    const auto font = [](HWND control) {
      LOGFONTW face{};
      GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof face, &face);
      return face;
    };
    for (const int notice : {IDC_LEGAL_WARNING, IDC_TRADEMARK_NOTICE}) {
      const LOGFONTW small = font(GetDlgItem(box, notice));
      // The rules' font, a little smaller where the scale's rounding leaves it no room.
      const int height = std::abs(small.lfHeight);
      EXPECT_LE(height, MulDiv(window::NoticeFontPixels, Dpi(), 96)) << notice;
      // The notice font may shrink to make its text fit, but not below three quarters of its
      // scaled size. At 96 dots per inch no shrinking is allowed.
      EXPECT_GE(height, MulDiv(window::NoticeFontPixels, Dpi(), 96) * 3 / 4) << notice;
      if (Dpi() == 96) {
        EXPECT_EQ(height, window::NoticeFontPixels) << notice;
      }
      // The width is kept in proportion to the height actually used, so a font made smaller keeps
      // its shape.
      EXPECT_EQ(small.lfWidth, MulDiv(height, window::NoticeFontWidth, window::NoticeFontPixels)) << notice;
      EXPECT_EQ(small.lfWeight, FW_EXTRALIGHT) << notice;
    }
    EXPECT_NE(font(GetDlgItem(box, IDC_ABOUT_NAME)).lfWeight, FW_EXTRALIGHT);
    SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
  });
  // Blocks until the step above clicks OK, so the driver has to be set up first.
  RunAboutBox(owner.Handle());
  EXPECT_TRUE(driver.AllRan());
}

// Each link in blue with a blue line under it, the hand over it, and a click that hands
// its page to the browser; the pointer and the clicks are real.
TEST_F(AboutBoxTest, TheLinksAreBlueUnderlinedTakeTheHandAndOpenTheirPages) {
  DialogDriver driver;
  driver.When(window::AboutTitle, owner.Handle(), [&](HWND box) {
    Win32Desktop desktop;
    // The pointer and the clicks below are real input and go to whatever window lies under them,
    // so the box has to be in front and settled before its places are worked out.
    SetForegroundWindow(box);
    PumpDialog(box, Opening);
    const HCURSOR hand = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND));
    const struct {
      window::DialogPlace place;
      window::Link link;
    } links[] = {{window::AboutLayout::WebsiteLink, window::Link::Website},
                 {window::AboutLayout::ContactLink, window::Link::Contact}};
    for (const auto& l : links) {
      SCOPED_TRACE(window::LinkText(l.link));
      const RECT area = OnScreen(box, l.place);
      PlatformBitmap shot;
      ASSERT_TRUE(desktop.CaptureScreen(area.left, area.top, area.right - area.left, area.bottom - area.top, shot));
      int blue = 0, longestRow = 0;
      for (int y = 0; y < shot.Height(); ++y) {
        int row = 0;
        for (int x = 0; x < shot.Width(); ++x) {
          const Colour c = shot.GetPixel(x, y);
          // Strong blue with little red and green. Softened edges of the letters may fall outside
          // these limits, which makes the count a low estimate.
          const bool isBlue = BlueOf(c) > 200 && RedOf(c) < 80 && GreenOf(c) < 80;
          blue += isBlue;
          row += isBlue;
        }
        longestRow = std::max(longestRow, row);
      }
      SIZE text{};
      const HDC dc = GetDC(box);
      const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(box, WM_GETFONT, 0, 0)));
      const std::wstring shown = Wide(window::LinkText(l.link));
      GetTextExtentPoint32W(dc, shown.c_str(), int(shown.size()), &text);
      SelectObject(dc, previous);
      ReleaseDC(box, dc);
      // An underline one pixel thick gives about as many blue pixels as the text is wide, so
      // having more means the letters are blue too. The longest row may miss a tenth of the width:
      // a text 200 pixels wide needs 180 blue pixels in one row.
      EXPECT_GT(blue, text.cx) << "the link is drawn in blue";
      EXPECT_GE(longestRow, text.cx * 9 / 10) << "a line under the whole link";

      desktop.SendMouseMove({int(Centre(area).x), int(Centre(area).y)});
      // The cursor changes when the box handles the messages of the move, so they are pumped
      // before the cursor is read.
      PumpDialog(box, 100ms);
      EXPECT_EQ(GetCursor(), hand);
      // Emptied per link, so the comparison below also fails when one click opens its page twice.
      addresses.clear();
      desktop.SendMouseButton(MouseButton::Left, true);
      desktop.SendMouseButton(MouseButton::Left, false);
      PumpDialog(box, 100ms);
      EXPECT_EQ(addresses, std::vector<std::string>{window::LinkAddress(l.link)});
    }
    // Elsewhere in the box: the arrow, and a click opens nothing.
    const RECT notice = OnScreen(box, window::AboutLayout::Notice);
    // Two pixels in from the lower left corner of the notice, a spot that belongs to neither link.
    desktop.SendMouseMove({int(notice.left + 2), int(notice.bottom - 2)});
    PumpDialog(box, 100ms);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
    addresses.clear();
    desktop.SendMouseButton(MouseButton::Left, true);
    desktop.SendMouseButton(MouseButton::Left, false);
    PumpDialog(box, 100ms);
    EXPECT_TRUE(addresses.empty());
    SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
  });
  RunAboutBox(owner.Handle());
  EXPECT_TRUE(driver.AllRan());
}

// ---------------------------------------------------------------------------------
// The bug-report window and the shell.

using SupportTest = Dialogs;

TEST_F(SupportTest, TheBugReportWindowIsOwnedNamesTheGameWindowCopiesAndSends) {
  Win32Desktop desktop;
  win32test::TestWindow game("Slots - A Browser", {60, 60, 300, 200}, Rgb(10, 120, 10), "ZelboTestBrowser");
  // The context holds a pointer to the local `desktop`, so it is reset at the end of the test,
  // before that object goes away.
  support::SetSupportContext({&desktop, [] { return std::string("XXX2..X"); }, WindowHandle(owner.Handle())});
  support::BugReport(window::BugReportContext, WindowHandle(game.Handle()));
  // The report window is modeless: the call returns with the window open, so the test works it
  // directly and pumps messages itself instead of using a driver.
  const auto report = reinterpret_cast<HWND>(support::BugReportWindow());
  ASSERT_NE(report, nullptr);
  win32test::PumpFor(100ms);
  EXPECT_EQ(FindWindowW(L"libBRDlg", L"Send Bug Report"), report) << "found by class and title";
  EXPECT_TRUE(IsWindowVisible(report));
  EXPECT_EQ(GetWindow(report, GW_OWNER), owner.Handle());

  // Of the numbered controls used here, 1302 is the report's text, 1303 copies it and 1304 opens
  // the contact page.
  const HWND textField = GetDlgItem(report, 1302);
  const std::string text = Text(textField);
  for (const char* line : {"Game window: \"Slots - A Browser\", class \"ZelboTestBrowser\"\r\n",
                           "Reported from: hlpmenu\r\n", "Last game state: XXX2..X\r\n", "Platform: Windows",
                           "(zelbo " ZELBO_VERSION ")"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;

  // The user says what happened, then copies the whole report.
  const int end = GetWindowTextLengthW(textField);
  // An empty selection at the very end makes the replacement an insertion there, as if the user
  // had typed on after the text.
  SendMessageW(textField, EM_SETSEL, WPARAM(end), end);
  SendMessageW(textField, EM_REPLACESEL, TRUE, LPARAM(L"It stopped."));
  SendMessageW(GetDlgItem(report, 1303), BM_CLICK, 0, 0);
  ASSERT_TRUE(OpenClipboard(nullptr));
  // The memory stays the clipboard's own, so it is locked, copied and unlocked but not freed, and
  // this has to happen before the clipboard is closed.
  const auto* copied = static_cast<const wchar_t*>(GlobalLock(GetClipboardData(CF_UNICODETEXT)));
  const std::string clipboard = copied ? Narrow(copied) : "";
  if (copied) GlobalUnlock(GetClipboardData(CF_UNICODETEXT));
  CloseClipboard();
  // The copy must hold the user's words too, so it is compared with the text read earlier plus
  // what was added.
  EXPECT_EQ(clipboard, text + "It stopped.");

  SendMessageW(GetDlgItem(report, 1304), BM_CLICK, 0, 0);
  EXPECT_EQ(addresses, std::vector<std::string>{"https://zelbo.example.com/contact-support.php"});

  // A second report while one is open must bring up the same window and not another.
  support::BugReport(window::BugReportContext, NoWindow);
  EXPECT_EQ(reinterpret_cast<HWND>(support::BugReportWindow()), report) << "one report window at a time";
  SaveWindowShot(report, "win32-bug-report");

  SendMessageW(GetDlgItem(report, IDCANCEL), BM_CLICK, 0, 0);
  // Cancel destroys the window instead of hiding it, and the stored handle is cleared with it. The
  // next report therefore starts with a new window.
  EXPECT_FALSE(IsWindow(report));
  EXPECT_EQ(support::BugReportWindow(), NoWindow);

  // Before the game is found, and once its window is gone.
  for (const WindowHandle gone : {NoWindow, WindowHandle(game.Handle())}) {
    // The second round passes a handle that is not null but whose window has just been destroyed,
    // and it has to read the same as having no game window.
    if (gone != NoWindow) DestroyWindow(game.Handle());
    support::BugReport(window::BugReportContext, gone);
    const auto again = reinterpret_cast<HWND>(support::BugReportWindow());
    ASSERT_NE(again, nullptr);
    EXPECT_NE(Text(GetDlgItem(again, 1302)).find("Game window: no game window"), std::string::npos);
    SendMessageW(again, WM_CLOSE, 0, 0);
    EXPECT_EQ(support::BugReportWindow(), NoWindow);
  }
  support::SetSupportContext({});
}

TEST_F(SupportTest, ThePagesOpenOverHttps) {
  const struct {
    // Plain functions without arguments, the form menu commands have, so each can be called from
    // the table.
    void (*command)();
    const char* address;
  } cases[] = {{&support::RequestAFeature, "https://zelbo.example.com/request-a-feature.php"},
               {&support::HelpFile, "https://zelbo.example.com/help/"},
               {&support::Forum, "https://zelbo.example.com/forum/"}};
  for (const auto& c : cases) {
    addresses.clear();
    c.command();
    EXPECT_EQ(addresses, std::vector<std::string>{c.address});
  }
}

// Without the test's opener, an address that names a program is refused before the
// shell could start it.
TEST_F(SupportTest, AProgramIsNeverHandedToTheShell) {
  // Takes the recorder out, so that OpenUrl decides by itself what to do with the address.
  support::SetUrlOpener({});
  for (const char* address : {"notepad.exe", "C:\\windows\\notepad.exe", "file:///C:/windows/notepad.exe",
                              "cmd /c notepad.exe"})
    EXPECT_FALSE(support::OpenUrl(address)) << address;
  // A program starts in its own time, so the search for its window waits a moment; looking at once
  // could miss one that was started.
  win32test::PumpFor(1500ms);
  EXPECT_EQ(FindWindowW(L"Notepad", nullptr), nullptr) << "a program was started";
}

// ---------------------------------------------------------------------------------
// Where the three open, what they show fits them, and what they look like.

using PlacingTest = Dialogs;

TEST_F(PlacingTest, EachOpensCentredOverItsOwnerInsideTheWorkArea) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  // The primary monitor holds the point (0, 0). Its work area leaves out the taskbar, and
  // positions are checked against that.
  GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT work = monitor.rcWork;
  enum class Owner { Middle, BottomRight, Hidden, Minimised, None };
  const struct {
    const char* what;
    Owner state;
  } cases[] = {{"middle", Owner::Middle},       {"bottom right", Owner::BottomRight}, {"hidden", Owner::Hidden},
               {"minimised", Owner::Minimised}, {"none", Owner::None}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Undoes the hiding or minimising of the case before; otherwise the owner would enter this one
    // in the wrong state.
    ShowWindow(owner.Handle(), SW_SHOWNORMAL);
    // So close to the corner that a dialog centred on the owner would reach past the work area,
    // and has to be moved back inside.
    if (c.state == Owner::BottomRight)
      SetWindowPos(owner.Handle(), nullptr, work.right - 150, work.bottom - 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    else
      SetWindowPos(owner.Handle(), nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    if (c.state == Owner::Hidden) ShowWindow(owner.Handle(), SW_HIDE);
    if (c.state == Owner::Minimised) ShowWindow(owner.Handle(), SW_MINIMIZE);
    win32test::PumpFor(200ms);
    const HWND ownerHandle = c.state == Owner::None ? nullptr : owner.Handle();
    // An owner that is hidden, minimised or missing has no useful place on the screen, so the
    // middle of the work area is expected instead.
    const RECT over = c.state == Owner::Middle || c.state == Owner::BottomRight ? ScreenRect(owner.Handle()) : work;

    // Where each is once it has opened, as the user finds it.
    std::vector<RECT> placed;
    // Waits out the opening before it records the place, then posts Cancel. The message is handled
    // by the dialog's own loop after this step has returned.
    const auto look = [&](HWND dialog) {
      PumpDialog(dialog, Opening);
      placed.push_back(ScreenRect(dialog));
      PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    };
    {
      DialogDriver driver;
      // Both steps are queued up front: the second waits until the options dialog has closed and
      // the About box is shown by the next blocking call.
      driver.When(window::OptionsTitle, ownerHandle, look);
      driver.When(window::AboutTitle, ownerHandle, look);
      RunOptionsDialog(ownerHandle, settings, file);
      RunAboutBox(ownerHandle);
    }
    // The bug report takes its owner from the support context and not from an argument. It is
    // opened last, which makes it the third entry of `placed`.
    support::SetSupportContext({nullptr, {}, WindowHandle(ownerHandle)});
    support::BugReport(window::BugReportContext, NoWindow);
    win32test::PumpFor(Opening);
    placed.push_back(ScreenRect(reinterpret_cast<HWND>(support::BugReportWindow())));
    SendMessageW(reinterpret_cast<HWND>(support::BugReportWindow()), WM_CLOSE, 0, 0);
    support::SetSupportContext({});

    ASSERT_EQ(placed.size(), 3u);
    for (const RECT& r : placed) {
      SCOPED_TRACE(&r == &placed[0] ? "options" : &r == &placed[1] ? "About" : "bug report");
      EXPECT_GE(r.left, work.left);
      EXPECT_GE(r.top, work.top);
      EXPECT_LE(r.right, work.right);
      EXPECT_LE(r.bottom, work.bottom);
      // For this owner, being inside the work area is the whole demand, since the dialog cannot
      // also be centred.
      if (c.state == Owner::BottomRight) continue;
      // One pixel of play is allowed for halving odd sizes: a span from 0 to 301 has its centre at
      // 150 and not 150.5.
      EXPECT_LE(std::abs(Centre(r).x - Centre(over).x), 1) << r.left << "," << r.top;
      EXPECT_LE(std::abs(Centre(r).y - Centre(over).y), 1) << r.left << "," << r.top;
    }
  }
  ShowWindow(owner.Handle(), SW_SHOWNORMAL);
}

// At the screen's scale (also run at 120, 144 and 192 dots per inch): every text has the
// room its font needs, and the screenshots show it.
TEST_F(PlacingTest, WhatEachShowsFitsItAtTheScreensScale) {
  // Turns on the options that show the most: the sound controls are enabled, and the bet list
  // shows "Random", its item 6.
  settings.playSoundOnStart = true;
  settings.betMax = false;
  settings.betValue = 6;
  DialogDriver driver;
  driver.When(window::OptionsTitle, owner.Handle(), [&](HWND dialog) {
    EXPECT_EQ(Clipped(dialog), "");
    const Options d(dialog);
    // The icons fit their buttons.
    for (const int button : {IDC_PLAY_SOUND, IDC_BROWSE}) {
      ICONINFO info{};
      const auto icon = reinterpret_cast<HICON>(SendMessageW(d.Item(button), BM_GETIMAGE, IMAGE_ICON, 0));
      // GetIconInfo hands out new bitmaps that the caller owns, so both are deleted once the
      // colour one has been measured.
      ASSERT_TRUE(GetIconInfo(icon, &info));
      BITMAP picture{};
      GetObjectW(info.hbmColor, sizeof picture, &picture);
      DeleteObject(info.hbmColor);
      DeleteObject(info.hbmMask);
      RECT inside{};
      GetClientRect(d.Item(button), &inside);
      // The icon leaves four pixels of the button's height free, scaled, and is at least three
      // quarters of a scaled 16. At 192 dots per inch that means 8 pixels free and a height of 24
      // or more.
      EXPECT_LE(picture.bmHeight, inside.bottom - MulDiv(4, Dpi(), 96)) << button;
      EXPECT_GE(picture.bmHeight, MulDiv(16, Dpi(), 96) * 3 / 4) << button << " has an icon of its scale";
    }
    SaveWindowShot(dialog, "win32-options");
    d.Click(IDCANCEL);
  });
  driver.When(window::AboutTitle, owner.Handle(), [&](HWND box) {
    EXPECT_EQ(Clipped(box), "");
    SaveWindowShot(box, "win32-about");
    SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
  });
  // The two calls block one after the other, in the order their steps were queued. Swapped, the
  // first step would wait for a dialog that could not open.
  RunOptionsDialog(owner.Handle(), settings, file);
  RunAboutBox(owner.Handle());
  EXPECT_TRUE(driver.AllRan());

  Win32Desktop desktop;
  support::SetSupportContext({&desktop, [] { return std::string("XXX1..X"); }, WindowHandle(owner.Handle())});
  support::BugReport(window::BugReportContext, WindowHandle(owner.Handle()));
  const auto report = reinterpret_cast<HWND>(support::BugReportWindow());
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(Clipped(report), "");
  // At 96 dots per inch the bug report test saves its picture under this same name, so this one is
  // taken at the other scales.
  if (Dpi() != 96) SaveWindowShot(report, "win32-bug-report");
  SendMessageW(report, WM_CLOSE, 0, 0);
  support::SetSupportContext({});
}

}  // namespace
}  // namespace zelbo::win32ui
