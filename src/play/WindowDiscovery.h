#pragma once
// Which top-level windows may show the game, and small window-tree helpers.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"
#include "platform/Text.h"

namespace zelbo {

// A window whose class name contains one of these is never the game window.
inline constexpr std::array<std::string_view, 40> ExcludedClassTexts = {
    "ThumbnailClass", "Button", "Shell_TrayWnd", "Progman", "SysListView32", "SHELLDLL_DefView",
    "SysHeader", "CabinetWClass", "Desktop User Picture", "DV2ControlHost", "SideBar", "tooltips_class",
    "WorkerW", "Internet Explorer_Hidden", "ComboLBox", "ThumbnailStackClass", "#32770", "libBRDlg",
    "TCallMonitorForm", "HwndWrapper", "WindowsForms", "ACMON", "YahooBuddyMain", "ROCKETDOCK",
    "wndclass NumLock OSD", "BasicWindow", "TStarForm", "RfFloatingBar", "TForm1", "Afx:0000000000400000:0",
    "CompatWindowDesktop", "StartMenuSearchPane", "MagnifierWindow", "SymHTMLDialog",
    "Windows.UI.Core.CoreWindow", "PokkiSimpleAppClass", "OSKMainClass", "CisMainWizard", "OtakuSoftware",
    "Qt5QWindow"};

// Top-level windows that may show the game, the top of the stacking order first: visible,
// not minimised, titled, of no excluded class, neither the shell nor a dialog, not
// titled with "Microsoft Store", and larger than 450 x 400. Fills `list`; returns its
// length.
int EnumerateCandidateWindows(const Platform& platform, std::vector<WindowHandle>& list);

// The first descendant whose title holds every include text and no exclude text.
WindowHandle FindChildWindowByTitle(const Platform& platform, WindowHandle parent,
                                    const std::vector<std::string>& includes,
                                    const std::vector<std::string>& excludes, bool caseSensitive);

// The topmost ancestor below the desktop; NoWindow for NoWindow.
WindowHandle TopLevelAncestor(const Platform& platform, WindowHandle window);

}  // namespace zelbo
