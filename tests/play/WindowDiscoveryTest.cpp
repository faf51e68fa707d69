/*
 * Checks which windows of a simulated desktop count as possible game windows and in what order
 * they come, and how the window tree is searched downwards by title and climbed to its top. Tests
 * build their own desktop, add windows and compare the handles found with those AddWindow
 * returned. The order of the AddWindow calls matters, because a later window lies over an earlier
 * one.
 */
#include "play/WindowDiscovery.h"

#include <gtest/gtest.h>

#include "platform/sim/SimDesktop.h"

namespace zelbo {
namespace {

// The first three rows pin the size limits: 451 by 401 passes, while a width of 450 or a height of
// 400 fails, so both sides must exceed those numbers. Most later rows use 800 by 600, which is
// large enough, so that the title, the class or a flag decides.
TEST(CandidateWindows, Filter) {
  struct Case { SimWindowSpec spec; bool candidate; };
  const Case cases[] = {
      {{.className = "Chrome_WidgetWin_1", .title = "Game", .rect = {0, 0, 451, 401}}, true},
      {{.className = "Chrome_WidgetWin_1", .title = "Game", .rect = {0, 0, 450, 600}}, false},
      {{.className = "Chrome_WidgetWin_1", .title = "Game", .rect = {0, 0, 800, 400}}, false},
      {{.className = "Chrome_WidgetWin_1", .title = "Game", .rect = {0, 0, 800, 600}, .minimised = true}, false},
      {{.className = "Chrome_WidgetWin_1", .title = "Game", .rect = {0, 0, 800, 600}, .visible = false}, false},
      {{.className = "Chrome_WidgetWin_1", .title = "", .rect = {0, 0, 800, 600}}, false},
      {{.className = "Shell_TrayWnd", .title = "Taskbar", .rect = {0, 0, 1920, 600}}, false},
      {{.className = "#32770", .title = "Dialog", .rect = {0, 0, 800, 600}}, false},
      {{.className = "MyQt5QWindowIcon", .title = "Tool", .rect = {0, 0, 800, 600}}, false},
      {{.className = "qt5qwindow", .title = "Tool", .rect = {0, 0, 800, 600}}, true},  // the test is case-sensitive
      {{.className = "ApplicationFrameWindow", .title = "Microsoft Store - Apps", .rect = {0, 0, 800, 600}}, false},
      {{.className = "MozillaWindowClass", .title = "microsoft store", .rect = {0, 0, 800, 600}}, true},
      {{.className = "dock", .title = "Dock", .rect = {0, 0, 1920, 600}, .shell = true}, false},
  };
  for (const Case& c : cases) {
    // A new desktop for each row keeps windows of earlier rows out of the count.
    SimDesktop desktop;
    const WindowHandle w = desktop.AddWindow(c.spec);
    std::vector<WindowHandle> list;
    EXPECT_EQ(EnumerateCandidateWindows(desktop, list), c.candidate ? 1 : 0) << c.spec.className << " / " << c.spec.title;
    if (c.candidate) {
      EXPECT_EQ(list.at(0), w);
    }
  }
}

TEST(CandidateWindows, ComeTopFirst) {
  SimDesktop desktop;
  const WindowHandle a = desktop.AddWindow({.title = "a", .rect = {0, 0, 800, 600}});
  const WindowHandle b = desktop.AddWindow({.title = "b", .rect = {0, 0, 800, 600}});
  std::vector<WindowHandle> list;
  EnumerateCandidateWindows(desktop, list);
  EXPECT_EQ(list, (std::vector<WindowHandle>{b, a}));
}

// A browser's file or print dialog in front of it, larger than it, and of the browser's
// own class, leaves the browser the first candidate.
TEST(CandidateWindows, ADialogInFrontOfTheBrowserIsPassedOver) {
  SimDesktop desktop;
  const WindowHandle browser =
      desktop.AddWindow({.className = "Chromium", .title = "Game - Chromium", .rect = {100, 100, 900, 700}});
  // At 1200 by 900 it passes the size limits, and it has a title and the browser's class, so the
  // dialog flag is what must rule it out.
  desktop.AddWindow({.className = "Chromium", .title = "Print", .rect = {0, 0, 1200, 900}, .dialog = true});
  std::vector<WindowHandle> list;
  EnumerateCandidateWindows(desktop, list);
  EXPECT_EQ(list, (std::vector<WindowHandle>{browser}));
}

TEST(WindowTree, FindChildByTitleAndTopLevelAncestor) {
  SimDesktop desktop;
  const WindowHandle frame = desktop.AddWindow({.className = "ApplicationFrameWindow", .title = "Page", .rect = {0, 0, 800, 600}});
  const WindowHandle pane = desktop.AddWindow({.title = "", .rect = {0, 0, 800, 600}, .parent = frame});
  // The match lies two levels below the frame, under an untitled pane, so a search of direct
  // children alone would miss it.
  const WindowHandle edge = desktop.AddWindow({.title = "Start page - microsoft edge", .rect = {0, 0, 800, 600}, .parent = pane});
  EXPECT_EQ(FindChildWindowByTitle(desktop, frame, {"Microsoft Edge"}, {}, false), edge);
  EXPECT_EQ(FindChildWindowByTitle(desktop, frame, {"Microsoft Edge"}, {}, true), NoWindow);
  // Both wanted words are in the title, yet an excluded phrase found there rejects the window. The
  // next call excludes a phrase the title lacks and finds it.
  EXPECT_EQ(FindChildWindowByTitle(desktop, frame, {"start", "edge"}, {"Start page"}, false), NoWindow);
  EXPECT_EQ(FindChildWindowByTitle(desktop, frame, {"start", "edge"}, {"InPrivate"}, false), edge);
  EXPECT_EQ(TopLevelAncestor(desktop, edge), frame);
  EXPECT_EQ(TopLevelAncestor(desktop, frame), frame);
  EXPECT_EQ(TopLevelAncestor(desktop, NoWindow), NoWindow);
}

}  // namespace
}  // namespace zelbo
