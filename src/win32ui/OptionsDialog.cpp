/*
 * Runs the options dialog as a round trip between controls and rules. A change that affects other
 * controls is read from the dialog as a whole Settings, passed to the matching method of rules_,
 * and the Settings that comes back is put on the controls by Show. Procedure ties the window to
 * its object at WM_INITDIALOG, and OnInit then fills the lists and ranges before the first Show.
 * OnOk saves through the rules and ends the dialog only when that succeeds.
 */
#include "win32ui/OptionsDialog.h"

#include <commctrl.h>
#include <commdlg.h>

#include <array>
#include <string>
#include <utility>

#include "platform/win32/WideText.h"
#include "play/SettingsStore.h"
#include "win32ui/DialogIds.h"
#include "win32ui/DialogPlace.h"
#include "win32ui/SoundPlayer.h"
#include "window/Options.h"
#include "window/Sound.h"

namespace zelbo::win32ui {
namespace {

// The sizes icons 133 and 134 are drawn at (res/icons/133.ico and 134.ico).
constexpr std::array<int, 4> ButtonIconSizes = {16, 20, 24, 32};

// The icon size for a button `height` pixels high: the largest drawn size that leaves it
// a border, or the smallest.
int ButtonIconSize(int height) {
  // The sizes rise, so the last one that fits is the largest. A height of 28 allows 28 * 3 / 4 =
  // 21 and gives 20; a height of 12 allows 9, which none fits, and keeps 16.
  int size = ButtonIconSizes.front();
  for (const int drawn : ButtonIconSizes)
    if (drawn <= height * 3 / 4) size = drawn;
  return size;
}

// One run of the dialog. The window stores this object's address, so the object must stay in place
// until Run returns, and it is not copyable because it owns two icons.
class OptionsDialog {
 public:
  OptionsDialog(Settings& settings, std::filesystem::path file) : rules_(settings), file_(std::move(file)) {}
  ~OptionsDialog();
  OptionsDialog(const OptionsDialog&) = delete;
  OptionsDialog& operator=(const OptionsDialog&) = delete;

  bool Run(HWND owner);

 private:
  static INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnInit();
  void OnCommand(int id, int code);
  void OnPlaySound();
  void OnBrowse();
  void OnOk();

  [[nodiscard]] HWND Item(int id) const { return GetDlgItem(dialog_, id); }
  [[nodiscard]] bool Checked(int id) const { return IsDlgButtonChecked(dialog_, id) == BST_CHECKED; }
  void Check(int id, bool checked) const { CheckDlgButton(dialog_, id, checked ? BST_CHECKED : BST_UNCHECKED); }
  [[nodiscard]] int Selected(int list) const { return int(SendMessageW(Item(list), CB_GETCURSEL, 0, 0)); }
  [[nodiscard]] int Speed() const { return int(SendMessageW(Item(IDC_SPEED), TBM_GETPOS, 0, 0)); }
  [[nodiscard]] std::string Text(int id) const { return Narrow(WindowText(Item(id))); }
  // The options as the controls show them; the bet value is the list's selected item.
  [[nodiscard]] Settings Read() const;
  // Puts the controls to what the rules say they show, with the enable states that
  // follow. Only what differs is changed, so a field keeps its cursor and the bet list
  // keeps text typed into it; no control reports this back as the user's doing.
  void Show(const Settings& shown);
  void UpdateSpeedTitle();
  void SetButtonIcon(int button, int icon, HICON& held);
  void AddTip(int control, const wchar_t* text);

  window::OptionsRules rules_;
  std::filesystem::path file_;
  HWND owner_ = nullptr;
  HWND dialog_ = nullptr;
  // Owned by dialog_ and destroyed with it. Null when it could not be made, and the dialog then
  // works without tips.
  HWND tips_ = nullptr;
  // BM_SETIMAGE leaves a button's icon with the program, so both handles are kept for the
  // destructor.
  HICON playIcon_ = nullptr;
  HICON browseIcon_ = nullptr;
};

// Runs after the modal call has returned, when no button is left that could still draw these
// icons.
OptionsDialog::~OptionsDialog() {
  for (const HICON icon : {playIcon_, browseIcon_})
    if (icon) DestroyIcon(icon);
}

bool OptionsDialog::Run(HWND owner) {
  // Registers the slider and tooltip classes. This has to come before the dialog is made, since a
  // template naming an unregistered control class fails to open.
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  owner_ = owner;
  // Cancelling gives IDCANCEL and a dialog that cannot be made gives 0 or -1, so both come back as
  // false.
  return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_OPTIONS), owner, &Procedure,
                         reinterpret_cast<LPARAM>(this)) == IDOK;
}

INT_PTR CALLBACK OptionsDialog::Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<OptionsDialog*>(lParam);
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    // Set before OnInit, because every helper that looks up a control goes through dialog_.
    self->dialog_ = dialog;
    self->OnInit();
    return TRUE;
  }
  // Some messages, WM_SETFONT among them, arrive before WM_INITDIALOG. The stored pointer is still
  // null then, and FALSE leaves them to the default handling.
  auto* self = reinterpret_cast<OptionsDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  return self ? self->OnMessage(message, wParam, lParam) : FALSE;
}

INT_PTR OptionsDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_HSCROLL:
      // Every move of the slider, by key, by mouse or by wheel.
      if (reinterpret_cast<HWND>(lParam) == Item(IDC_SPEED)) UpdateSpeedTitle();
      return TRUE;
    default:
      return FALSE;
  }
}

void OptionsDialog::OnInit() {
  SetWindowTextW(dialog_, Wide(window::OptionsTitle).c_str());
  for (const char* item : window::PlayTimeItems)
    SendMessageW(Item(IDC_PLAY_TIME), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item).c_str()));
  for (const char* item : window::BetValueItems)
    SendMessageW(Item(IDC_BET_VALUE_LIST), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item).c_str()));
  const HWND slider = Item(IDC_SPEED);
  // The range must be set before Show, because the slider limits any position it is given to its
  // range. Likewise the lists above need their items before Show can select one by index.
  SendMessageW(slider, TBM_SETRANGE, FALSE, MAKELPARAM(window::FastestSpeed, window::SlowestSpeed));
  SendMessageW(slider, TBM_SETTICFREQ, 1, 0);
  SendMessageW(slider, TBM_SETPAGESIZE, 0, 1);
  SetButtonIcon(IDC_PLAY_SOUND, IDI_PLAY_SOUND, playIcon_);
  SetButtonIcon(IDC_BROWSE, IDI_BROWSE, browseIcon_);
  tips_ = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog_, nullptr, GetModuleHandleW(nullptr),
                          nullptr);
  AddTip(IDC_PLAY_SOUND, L"Play the sound");
  AddTip(IDC_BROWSE, L"Choose a sound file");
  Show(rules_.Shown());
  OpenOverOwner(dialog_, owner_);
}

// Takes the size from the button as laid out, since a dialog's font scales its controls. `held`
// receives the icon, or null when loading fails, which leaves the button without a picture.
void OptionsDialog::SetButtonIcon(int button, int icon, HICON& held) {
  RECT place{};
  GetClientRect(Item(button), &place);
  const int size = ButtonIconSize(place.bottom);
  held = static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(icon), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
  SendMessageW(Item(button), BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(held));
}

void OptionsDialog::AddTip(int control, const wchar_t* text) {
  if (!tips_) return;
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  // With TTF_IDISHWND, uId holds the control's window handle instead of a number. TTF_SUBCLASS
  // lets the tooltip watch the control's mouse messages itself, so the dialog has none to relay.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = dialog_;
  tool.uId = reinterpret_cast<UINT_PTR>(Item(control));
  tool.lpszText = const_cast<wchar_t*>(text);
  SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

// Buttons and lists report focus changes and the like through the same message, so `code` is
// checked to let only clicks and picks reach the rules. The remaining check boxes, the radio
// buttons and the sound field have no case here: their values are picked up by the next Read.
void OptionsDialog::OnCommand(int id, int code) {
  switch (id) {
    case IDC_PLAY_SOUND_ON_START:
      if (code == BN_CLICKED) Show(rules_.SoundToggled(Read()));
      break;
    case IDC_ALWAYS_PLAY_AGAIN:
      if (code == BN_CLICKED) Show(rules_.PlayAgainToggled(Read()));
      break;
    // A selection change is a pick, from the open list or by the arrow keys; the
    // program's own selections and text typed into the bet list's field send none.
    case IDC_PLAY_TIME:
      if (code == CBN_SELCHANGE) Show(rules_.PlayTimePicked(Read()));
      break;
    case IDC_BET_VALUE_LIST:
      if (code == CBN_SELCHANGE) Show(rules_.BetPicked(Read()));
      break;
    case IDC_PLAY_SOUND:
      if (code == BN_CLICKED) OnPlaySound();
      break;
    case IDC_BROWSE:
      if (code == BN_CLICKED) OnBrowse();
      break;
    case IDC_DEFAULT:
      if (code == BN_CLICKED) Show(rules_.Default());
      break;
    case IDOK:
      OnOk();
      break;
    // Esc and the title bar's close button arrive here too, as the dialog manager turns both into
    // IDCANCEL. Nothing has been written to the file by then.
    case IDCANCEL:
      EndDialog(dialog_, IDCANCEL);
      break;
    default:
      break;
  }
}

// A list with nothing selected reads as -1 (CB_ERR), which can happen once a bet is typed into the
// field. OnOk therefore takes the bet from the field's text instead.
Settings OptionsDialog::Read() const {
  return {.playSpeed = Speed(),
          .alwaysHint = Checked(IDC_ALWAYS_HINT),
          .minimizeToTray = Checked(IDC_MINIMIZE_TO_TRAY),
          .alwaysOnTop = Checked(IDC_ALWAYS_ON_TOP),
          .alwaysPlayAgain = Checked(IDC_ALWAYS_PLAY_AGAIN),
          .playTime = Selected(IDC_PLAY_TIME),
          .betValue = Selected(IDC_BET_VALUE_LIST),
          .betMax = Checked(IDC_BET_MAX),
          .playSoundOnStart = Checked(IDC_PLAY_SOUND_ON_START),
          .soundFile = Text(IDC_SOUND_FILE)};
}

void OptionsDialog::Show(const Settings& shown) {
  Check(IDC_ALWAYS_HINT, shown.alwaysHint);
  Check(IDC_MINIMIZE_TO_TRAY, shown.minimizeToTray);
  Check(IDC_ALWAYS_ON_TOP, shown.alwaysOnTop);
  Check(IDC_ALWAYS_PLAY_AGAIN, shown.alwaysPlayAgain);
  Check(IDC_PLAY_SOUND_ON_START, shown.playSoundOnStart);
  // With a typed bet the list reads as -1. If the rules hand -1 back, the two are equal and
  // nothing is sent; CB_SETCURSEL with -1 would clear the typed text.
  for (const auto& [list, index] :
       {std::pair{IDC_PLAY_TIME, shown.playTime}, std::pair{IDC_BET_VALUE_LIST, shown.betValue}})
    if (Selected(list) != index) SendMessageW(Item(list), CB_SETCURSEL, WPARAM(index), 0);
  if (Text(IDC_SOUND_FILE) != shown.soundFile) SetWindowTextW(Item(IDC_SOUND_FILE), Wide(shown.soundFile).c_str());
  if (Speed() != shown.playSpeed) SendMessageW(Item(IDC_SPEED), TBM_SETPOS, TRUE, shown.playSpeed);
  // Clears every button whose id lies from IDC_BET_VALUE to IDC_BET_MAX before checking one, so
  // the ids in that range must belong to this group alone.
  CheckRadioButton(dialog_, IDC_BET_VALUE, IDC_BET_MAX, shown.betMax ? IDC_BET_MAX : IDC_BET_VALUE);
  // TBM_SETPOS sends no WM_HSCROLL, so a position set by the program has to update the title here.
  UpdateSpeedTitle();
  // The enable states come from rules_ and not from `shown`, so `shown` should be what the latest
  // call on the rules returned.
  for (const int id : {IDC_SOUND_FILE, IDC_PLAY_SOUND, IDC_BROWSE})
    EnableWindow(Item(id), rules_.SoundControlsEnabled());
  EnableWindow(Item(IDC_PLAY_TIME), rules_.PlayTimeEnabled());
}

void OptionsDialog::UpdateSpeedTitle() {
  SetWindowTextW(Item(IDC_SPEED_GROUP), Wide(window::SpeedTitle(Speed())).c_str());
}

// Uses the field's text as it stands, so a file can be heard before OK saves it.
void OptionsDialog::OnPlaySound() { PlaySoundNow(window::SoundNamed(Text(IDC_SOUND_FILE))); }

void OptionsDialog::OnBrowse() {
  // The dialog opens on the present file where it is there, else in its folder.
  std::wstring file(32768, L'\0');
  std::wstring folder;
  if (const std::string text = Text(IDC_SOUND_FILE); !text.empty()) {
    const std::filesystem::path current = ResolveSoundPath(text);
    // The overloads taking an error code do not throw when a path cannot be examined; they answer
    // false, and the file dialog opens without a starting place.
    std::error_code ec;
    if (std::filesystem::is_regular_file(current, ec)) {
      // Overwrites the front of the buffer and keeps its length, so the zeros after the path end
      // it for the file dialog and size() still gives the full room for nMaxFile.
      file.replace(0, current.native().size(), current.native());
    } else if (std::filesystem::is_directory(current.parent_path(), ec)) {
      folder = current.parent_path().native();
    }
  }
  OPENFILENAMEW open{};
  open.lStructSize = sizeof open;
  open.hwndOwner = dialog_;
  // The filter is a list of pairs ended by two zeros: the one written last and the one that closes
  // the literal.
  open.lpstrFilter = L"Wave files (*.wav)\0*.wav\0";
  open.lpstrFile = file.data();
  open.nMaxFile = DWORD(file.size());
  open.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  open.lpstrTitle = L"Choose a sound file";
  open.lpstrDefExt = L"wav";
  open.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
  // Cancelling and failing both end here, with the sound field unchanged.
  if (!GetOpenFileNameW(&open)) return;
  // Cuts the buffer down to the chosen name: C:\a.wav leaves 8 characters of the 32768. Otherwise
  // the zeros behind it would become part of the path below.
  file.resize(file.find(L'\0'));
  SetWindowTextW(Item(IDC_SOUND_FILE), std::filesystem::absolute(file).c_str());
}

void OptionsDialog::OnOk() {
  Settings chosen = Read();
  // Replaces the selected index from Read, which misses a typed bet, with the item worked out from
  // the field's text.
  chosen.betValue = window::BetItemOf(Text(IDC_BET_VALUE_LIST));
  const SaveResult saved = rules_.Save(chosen, file_);
  if (saved) {
    EndDialog(dialog_, IDOK);
    return;
  }
  // Closing would silently lose what the user chose; they may fix the cause and retry.
  MessageBoxW(dialog_, Wide(window::SaveFailureText(file_.string(), saved.reason)).c_str(),
              Wide(window::OptionsTitle).c_str(), MB_OK | MB_ICONWARNING);
}

}  // namespace

bool RunOptionsDialog(HWND owner, Settings& settings, const std::filesystem::path& file) {
  OptionsDialog dialog(settings, file);
  return dialog.Run(owner);
}

}  // namespace zelbo::win32ui
