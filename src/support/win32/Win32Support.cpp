// The support component on Win32: the bug-report window, a modeless dialog of class
// BugReportClass owned by the main window, and the shell's handler of web addresses.

#include "platform/win32/WindowsApi.h"
#include <shellapi.h>

#include <cstring>
#include <string>

#include "platform/win32/WideText.h"
#include "support/Support.h"
#include "support/SupportParts.h"
#include "support/UrlOpener.h"
#include "support/win32/BugReportIds.h"
#include "win32ui/DialogPlace.h"
#include "window/Sites.h"

namespace zelbo::support {
namespace {

// The open report window and the font of its report, which lives as long as it does.
struct OpenReport {
  HWND window = nullptr;
  HFONT font = nullptr;
};
OpenReport& Open() {
  static OpenReport open;
  return open;
}

// The edit control wants its lines ended by CR LF.
std::wstring WithCrLf(const std::string& text) {
  std::string crlf;
  for (const char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return Wide(crlf);
}

bool CopyToClipboard(HWND owner, const std::wstring& text) {
  if (!OpenClipboard(owner)) return false;
  EmptyClipboard();
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  bool copied = false;
  if (const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    std::memcpy(GlobalLock(memory), text.c_str(), bytes);
    GlobalUnlock(memory);
    copied = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    if (!copied) GlobalFree(memory);
  }
  CloseClipboard();
  return copied;
}

// A fixed-pitch font as tall as the dialog's own, for the report's columns.
HFONT ReportFont(HWND dialog) {
  LOGFONTW face{};
  if (const auto dialogFont = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)))
    GetObjectW(dialogFont, sizeof face, &face);
  LOGFONTW fixed{};
  fixed.lfHeight = face.lfHeight ? face.lfHeight : -win32ui::ScaledForWindow(dialog, 13);
  fixed.lfWeight = FW_NORMAL;
  fixed.lfCharSet = DEFAULT_CHARSET;
  fixed.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  wcscpy(fixed.lfFaceName, L"Courier New");
  return CreateFontIndirectW(&fixed);
}

void OnInit(HWND dialog, const std::string& report) {
  SetWindowTextW(dialog, Wide(BugReportTitle).c_str());
  Open().font = ReportFont(dialog);
  const HWND text = GetDlgItem(dialog, IDC_BUG_REPORT_TEXT);
  SendMessageW(text, WM_SETFONT, WPARAM(Open().font), FALSE);
  SetWindowTextW(text, WithCrLf(report).c_str());
}

INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      OnInit(dialog, *reinterpret_cast<const std::string*>(lParam));
      // The focus on Copy, not in the report, whose text would show all selected.
      SetFocus(GetDlgItem(dialog, IDC_BUG_REPORT_COPY));
      return FALSE;
    case WM_COMMAND:
      if (HIWORD(wParam) != BN_CLICKED) break;
      switch (LOWORD(wParam)) {
        case IDC_BUG_REPORT_COPY:
          CopyToClipboard(dialog, WindowText(GetDlgItem(dialog, IDC_BUG_REPORT_TEXT)));
          return TRUE;
        case IDC_BUG_REPORT_CONTACT:
          OpenUrl(sites::ContactPage());
          return TRUE;
        case IDCANCEL:
          DestroyWindow(dialog);
          return TRUE;
        default:
          break;
      }
      break;
    case WM_CLOSE:
      DestroyWindow(dialog);
      return TRUE;
    case WM_NCDESTROY:
      if (Open().font) DeleteObject(Open().font);
      Open() = {};
      break;
    default:
      break;
  }
  return FALSE;
}

// The dialog's own class, under which the program and the play controller find it.
bool RegisterReportClass(HINSTANCE instance) {
  const std::wstring name = Wide(BugReportClass);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  if (GetClassInfoExW(instance, name.c_str(), &windowClass)) return true;
  windowClass.lpfnWndProc = DefDlgProcW;
  windowClass.cbWndExtra = DLGWINDOWEXTRA;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = name.c_str();
  return RegisterClassExW(&windowClass) != 0;
}

using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
using WineVersionFunction = const char*(CDECL*)();

// A function of ntdll, which every process has loaded, or null.
template <typename Function>
Function NtdllFunction(const char* name) {
  const FARPROC function = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name);
  Function typed = nullptr;
  static_assert(sizeof typed == sizeof function);
  std::memcpy(&typed, &function, sizeof typed);
  return typed;
}

}  // namespace

std::string SystemDescription() {
  // The version the system really is: GetVersionEx answers what a program without a
  // list of supported systems in its manifest is told.
  std::string text = "Windows";
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (const auto rtlGetVersion = NtdllFunction<RtlGetVersionFunction>("RtlGetVersion");
      rtlGetVersion && rtlGetVersion(&version) == 0)
    text += " " + std::to_string(version.dwMajorVersion) + "." + std::to_string(version.dwMinorVersion) + " (build " +
            std::to_string(version.dwBuildNumber) + ")";
  // Under Wine a report is about Wine as much as about the version it stands in for.
  if (const auto wineVersion = NtdllFunction<WineVersionFunction>("wine_get_version"))
    text += std::string(" under Wine ") + wineVersion();
  return text + ", Win32";
}

bool HandToDesktop(const std::string& address) {
  // The address alone, with the "open" verb: no parameters and no folder, so the shell
  // gives it to the handler of its scheme.
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", Wide(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;
}

void BugReport(std::string_view context, WindowHandle window) {
  if (const HWND open = Open().window) {
    ShowWindow(open, SW_SHOWNORMAL);
    SetForegroundWindow(open);
    return;
  }
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!RegisterReportClass(instance)) return;
  // Owned by the main window: above it while it stays on top, and gone with it.
  HWND owner = reinterpret_cast<HWND>(CurrentContext().owner);
  if (owner && !IsWindow(owner)) owner = nullptr;
  const std::string report = BugReportText(context, window);
  const HWND dialog = CreateDialogParamW(instance, MAKEINTRESOURCEW(IDD_BUG_REPORT), owner, &Procedure,
                                         reinterpret_cast<LPARAM>(&report));
  if (!dialog) return;
  Open().window = dialog;
  win32ui::OpenOverOwner(dialog, owner);
  ShowWindow(dialog, SW_SHOWNORMAL);
}

WindowHandle BugReportWindow() { return reinterpret_cast<WindowHandle>(Open().window); }

}  // namespace zelbo::support
