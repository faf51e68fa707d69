// The X11 backend against a real X server: windows made and painted by the test's
// own connection, read back through the seam. Skips without a display; under
// scripts/lib/with-display it runs on Xvfb with openbox.

#include "platform/x11/X11Desktop.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <set>
#include <string_view>
#include <thread>

#include "play/Input.h"
#include "play/WindowDiscovery.h"
#include "tests/platform/x11/XClient.h"

// Xlib last: its macros would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zelbo {
namespace {

using namespace std::chrono_literals;
using x11test::WindowSpec;
using x11test::XClient;

// Two X connections meet on one server here: the client creates, paints and changes windows, and
// the backend must report the same titles, rectangles, stacking, pixels and input. The two
// connections are not ordered with each other, and a window manager does its share in its own
// time, so changes are waited for with Eventually before anything depends on them. The base
// fixture opens both sides, the capture fixture adds a second backend without shared memory to
// compare with, and the input fixture holds what SyntheticInput needs. Screen, pointer and button
// mapping belong to the server, so what one test leaves behind can reach the next.
constexpr Colour kRed = Rgb(220, 30, 30);
constexpr Colour kGreen = Rgb(30, 200, 60);
constexpr Colour kBlue = Rgb(30, 60, 220);
constexpr Colour kYellow = Rgb(240, 220, 20);
// The colour expected for pixels of a capture that lie outside the screen.
constexpr Colour kBlack = Rgb(0, 0, 0);

// Polls until the condition holds or the limit passes.
template <class Condition>
bool Eventually(Condition condition, std::chrono::milliseconds limit = 5s) {
  // Measured on the steady clock, so that setting the system time cannot shorten or stretch the
  // wait.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Tested before the clock, so the condition runs at least once even with a limit of zero, and
    // one that comes true during the last sleep still counts.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
}

// SyntheticInput takes a MessagePump, but these tests have no message loop. Pumping does nothing,
// and the window's events stay for the client to read.
struct NoPump final : MessagePump {
  void PumpMessages() override {}
};

class X11DesktopTest : public ::testing::Test {
 protected:
  // A skip or a failed assertion leaves this method at once, with the later members still null.
  // Both return from this method alone, so a derived SetUp that calls it has to look before it
  // goes on.
  void SetUp() override {
    client = XClient::Open();
    if (!client) GTEST_SKIP() << "no X display";
    desktop = X11Desktop::Open();
    // A failure and not a skip, because the client has just shown that the display can be reached.
    ASSERT_TRUE(desktop) << "the display opens for the test but not for the backend";
    // Taken once per test; it decides whether frames are waited for and which expectations apply.
    wm = desktop->HasWindowManager();
  }

  bool Listed(WindowHandle window) const {
    const auto list = desktop->TopLevelWindows();
    return std::find(list.begin(), list.end(), window) != list.end();
  }

  // A top-level window, once the backend lists it as shown and any window manager
  // has framed it.
  Window Show(const WindowSpec& spec) {
    // An EXPECT, since a method that returns a value cannot use ASSERT: after a timeout the window
    // is returned all the same and the test runs on. Waiting for the frame extents matters because
    // framing can move the client area, and a rectangle read earlier would be out of date.
    const Window w = client->Create(spec);
    EXPECT_TRUE(Eventually([&] {
      return Listed(w) && desktop->IsWindowVisible(w) && (!wm || client->FrameExtents(w).has_value());
    })) << "window \"" << spec.title << "\" never shows";
    return w;
  }

  // The index of each window in the backend's list, in the given order.
  std::vector<long> Positions(const std::vector<Window>& windows) const {
    // One snapshot serves all the windows, so their indices can be compared. A window that is not
    // in the list gets the list's size as its index, which means two missing windows share one.
    const auto list = desktop->TopLevelWindows();
    std::vector<long> out;
    for (Window w : windows) out.push_back(std::find(list.begin(), list.end(), w) - list.begin());
    return out;
  }

  // The rectangle holds edges, not a size: the default of 200, 150, 500, 350 makes a window 300
  // wide and 200 high.
  static WindowSpec Titled(std::string title, Rect rect = {200, 150, 500, 350}) {
    WindowSpec spec;
    spec.title = std::move(title);
    spec.rect = rect;
    return spec;
  }

  std::unique_ptr<XClient> client;
  // Declared after the client, so it is destroyed first, while the client's windows still exist.
  std::unique_ptr<X11Desktop> desktop;
  bool wm = false;
};

// ---- Listing and finding -----------------------------------------------------------

TEST_F(X11DesktopTest, ListsTopLevelWindowsTopFirstAndFollowsARaise) {
  const Window a = Show(Titled("Alpha", {100, 100, 400, 300}));
  const Window b = Show(Titled("Beta", {150, 150, 450, 350}));
  const Window c = Show(Titled("Gamma", {200, 200, 500, 400}));
  // Holds when the indices rise strictly. Other programs' windows may lie between: 0, 2, 5 passes,
  // 2, 0, 5 is out of order, and 1, 4, 4 fails as two windows missing from a list of four.
  auto isStacked = [&](std::vector<Window> topFirst) {
    const auto at = Positions(topFirst);
    return std::is_sorted(at.begin(), at.end()) && std::adjacent_find(at.begin(), at.end()) == at.end();
  };
  EXPECT_TRUE(Eventually([&] { return isStacked({c, b, a}); }));

  // The raise comes from the client and not through the backend, so the backend has to notice an
  // order it did not ask for.
  XRaiseWindow(client->Dpy(), a);
  client->Sync();
  EXPECT_TRUE(Eventually([&] { return isStacked({a, c, b}); }));

  // Class and title must both match whole and in the same case: a lower-case class, a shortened
  // title and the instance name in place of the class each find nothing.
  EXPECT_EQ(desktop->FindWindow("ZelboTest", "Beta"), b);
  EXPECT_EQ(desktop->FindWindow("zelbotest", "Beta"), NoWindow);
  EXPECT_EQ(desktop->FindWindow("ZelboTest", "Bet"), NoWindow);
  EXPECT_EQ(desktop->FindWindow("zelbo-test", "Beta"), NoWindow) << "the instance is not the class";
}

// ---- What a window says about itself -----------------------------------------------

TEST_F(X11DesktopTest, TitleClassAndInstance) {
  // The literal is split before "ber" because a hex escape takes every hex digit that follows, and
  // b and e are hex digits.
  WindowSpec both = Titled("Spiel \xE2\x80\x93 \xC3\x9C" "ber");  // UTF-8 "Spiel – Über"
  // Differs from the UTF-8 title, so the expectation below shows which of the two wins.
  both.legacyTitle = "plain";
  both.instance = "Navigator";
  both.className = "firefox-esr";
  // With an empty title, the text has to come from the legacy one.
  WindowSpec legacy = Titled("");
  legacy.legacyTitle = "Caf\xE9";  // Latin-1
  const Window withBoth = Show(both);
  const Window withLegacy = client->Create(legacy);
  ASSERT_TRUE(Eventually([&] { return desktop->IsWindowVisible(withLegacy); }));

  EXPECT_EQ(desktop->WindowTitle(withBoth), "Spiel \xE2\x80\x93 \xC3\x9C" "ber");
  // The single Latin-1 byte E9 has to come back as the two UTF-8 bytes C3 A9, so the legacy title
  // is converted and not passed through.
  EXPECT_EQ(desktop->WindowTitle(withLegacy), "Caf\xC3\xA9");
  EXPECT_EQ(desktop->WindowClass(withBoth), "firefox-esr");
  EXPECT_EQ(desktop->WindowInstance(withBoth), "Navigator");
  EXPECT_EQ(desktop->WindowClass(withLegacy), "ZelboTest");
  EXPECT_EQ(desktop->WindowInstance(withLegacy), "zelbo-test");
}

TEST_F(X11DesktopTest, OuterRectangleHoldsTheFrameAroundTheClient) {
  const Window w = Show(Titled("Framed", {300, 200, 640, 420}));
  client->Fill(w, {0, 0, 340, 220}, kGreen);
  // A window manager may place the window elsewhere than asked, so the real position is read back
  // and just the size, 340 by 220, is held to the request.
  const Rect area = client->ClientArea(w);
  ASSERT_EQ(area.Width(), 340);
  ASSERT_EQ(area.Height(), 220);

  // Stays at zero without a window manager, and the expected outer rectangle is then the client
  // area itself.
  std::array<long, 4> extents{};  // left, right, top, bottom
  if (wm) {
    extents = *client->FrameExtents(w);
    EXPECT_GT(extents[2], 0) << "a window manager that frames windows gives them a title bar";
  }
  Rect rect;
  ASSERT_TRUE(desktop->GetWindowRect(w, rect));
  // The client area grown by the frame on each side. With extents 1, 1, 20, 5, a client area of
  // 300, 200, 640, 420 gives 299, 180, 641, 425.
  EXPECT_EQ(rect, (Rect{area.left - int(extents[0]), area.top - int(extents[2]), area.right + int(extents[1]),
                        area.bottom + int(extents[3])}));

  // What the screen shows there: the client's paint inside, the frame above it.
  PlatformBitmap shot;
  ASSERT_TRUE(desktop->CaptureScreen(rect.left, rect.top, rect.Width(), rect.Height(), shot));
  // Where the client area begins inside the captured outer rectangle; both are zero when there is
  // no frame.
  const int dx = area.left - rect.left, dy = area.top - rect.top;
  EXPECT_EQ(shot.GetPixel(dx, dy), kGreen);
  // The last column and row of a client area of 340 by 220, so a capture shifted by a single pixel
  // shows up here or at the first corner.
  EXPECT_EQ(shot.GetPixel(dx + 339, dy + 219), kGreen);
  // Without a frame dy is zero, and the row above the client would lie outside the bitmap.
  if (wm) {
    EXPECT_NE(shot.GetPixel(dx + 100, dy - 1), kGreen) << "the row above the client is the frame's";
  }

  // A child's rectangle is its own, in screen coordinates, without the frame.
  WindowSpec childSpec = Titled("", {10, 20, 40, 60});
  childSpec.parent = w;
  const Window child = client->Create(childSpec);
  Rect childRect;
  ASSERT_TRUE(desktop->GetWindowRect(child, childRect));
  // The child was placed at 10, 20 to 40, 60 in its parent, so its screen rectangle starts from
  // the parent's client area and not from the frame.
  EXPECT_EQ(childRect, (Rect{area.left + 10, area.top + 20, area.left + 40, area.top + 60}));
}

TEST_F(X11DesktopTest, MinimisedAndWithdrawnWindows) {
  // XIconifyWindow sends a request that a window manager has to carry out; with none running the
  // window would stay as it is.
  if (!wm) GTEST_SKIP() << "minimising needs a window manager";
  const Window w = Show(Titled("Minimise me"));
  EXPECT_FALSE(desktop->IsMinimised(w));

  XIconifyWindow(client->Dpy(), w, DefaultScreen(client->Dpy()));
  client->Sync();
  EXPECT_TRUE(Eventually([&] { return desktop->IsMinimised(w) && !desktop->IsWindowVisible(w); }));
  // Being listed and being visible are separate answers: minimising changes the second and leaves
  // the first.
  EXPECT_TRUE(Listed(w)) << "a minimised window is still a top-level window";
  // The focus keeper must not undo the user's minimise.
  EXPECT_FALSE(desktop->SetForegroundWindow(w));
  // A fixed sleep, because polling cannot show that something does not happen: the window is
  // minimised already, so Eventually would succeed at once. The pause gives an unwanted restore
  // time to appear.
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(desktop->IsMinimised(w)) << "brought to the front, the window was restored";

  // Mapping an iconified window is how a client asks for it to be restored.
  XMapWindow(client->Dpy(), w);
  client->Sync();
  EXPECT_TRUE(Eventually([&] { return !desktop->IsMinimised(w) && desktop->IsWindowVisible(w); }));

  XWithdrawWindow(client->Dpy(), w, DefaultScreen(client->Dpy()));
  client->Sync();
  EXPECT_TRUE(Eventually([&] { return !Listed(w) && !desktop->IsWindowVisible(w); }));
  // Minimised and withdrawn windows are both off the screen, so the backend has to tell them apart
  // by more than their visibility.
  EXPECT_FALSE(desktop->IsMinimised(w));
  // Withdrawing takes the window away from the window manager but does not destroy it, so its id
  // stays valid.
  EXPECT_TRUE(desktop->IsWindow(w));
}

TEST_F(X11DesktopTest, ShellAndBrowserWindows) {
  WindowSpec dock = Titled("Panel", {0, 0, 400, 30});
  dock.type = "_NET_WM_WINDOW_TYPE_DOCK";
  WindowSpec normal = Titled("Normal");
  normal.type = "_NET_WM_WINDOW_TYPE_NORMAL";
  WindowSpec chromium = Titled("Game - Chromium");
  chromium.instance = "chromium";
  chromium.className = "Chromium";
  // Made with Create, because Show would also wait for frame extents, which a dock need not be
  // given.
  const Window dockWindow = client->Create(dock);
  const Window normalWindow = Show(normal);
  const Window browser = Show(chromium);

  EXPECT_TRUE(desktop->IsShellWindow(dockWindow));
  // The root window counts as part of the shell too, so it cannot pass for an application's
  // window.
  EXPECT_TRUE(desktop->IsShellWindow(desktop->DesktopWindow()));
  EXPECT_FALSE(desktop->IsShellWindow(normalWindow));
  EXPECT_FALSE(desktop->IsShellWindow(browser));
  EXPECT_TRUE(desktop->IsBrowserWindow(browser));
  EXPECT_FALSE(desktop->IsBrowserWindow(normalWindow));
  EXPECT_FALSE(desktop->IsBrowserWindow(dockWindow));
}

// A browser's file and print dialogs may be larger than the browser and in front of it;
// neither kind is ever taken for the game window.
TEST_F(X11DesktopTest, DialogsByTypeOrOwnerAreNeverCandidates) {
  WindowSpec chromium = Titled("Game - Chromium", {100, 100, 700, 600});
  chromium.instance = "chromium";
  chromium.className = "Chromium";
  const Window browser = Show(chromium);
  // Copied from the browser, so class and instance agree and the window type is what sets this
  // dialog apart. At 800 by 650 it is also larger than the browser's 600 by 500, so size would
  // favour it.
  WindowSpec typed = chromium;
  typed.title = "Print";
  typed.rect = {50, 50, 850, 700};
  typed.type = "_NET_WM_WINDOW_TYPE_DIALOG";
  // Copied from the browser and not from the typed dialog, so it has no dialog type and can be
  // told by its owner alone.
  WindowSpec owned = chromium;
  owned.title = "Open File";
  owned.rect = {60, 60, 860, 710};
  owned.transientFor = browser;
  // The control: an ordinary window with neither a dialog type nor an owner, which has to stay a
  // candidate.
  WindowSpec normal = Titled("Notes", {150, 150, 800, 650});
  normal.type = "_NET_WM_WINDOW_TYPE_NORMAL";
  const Window typedDialog = Show(typed);
  const Window ownedDialog = Show(owned);
  const Window plain = Show(normal);

  EXPECT_TRUE(desktop->IsDialogWindow(typedDialog));
  EXPECT_TRUE(desktop->IsDialogWindow(ownedDialog));
  EXPECT_FALSE(desktop->IsDialogWindow(browser));
  EXPECT_FALSE(desktop->IsDialogWindow(plain));
  EXPECT_FALSE(desktop->IsDialogWindow(desktop->DesktopWindow()));

  std::vector<WindowHandle> candidates;
  // Runs the shared window discovery on the real backend, so the dialogs have to be left out of
  // the resulting list and not just be recognised by IsDialogWindow.
  EnumerateCandidateWindows(*desktop, candidates);
  auto listed = [&](Window w) { return std::find(candidates.begin(), candidates.end(), w) != candidates.end(); };
  EXPECT_TRUE(listed(browser));
  EXPECT_TRUE(listed(plain));
  EXPECT_FALSE(listed(typedDialog));
  EXPECT_FALSE(listed(ownedDialog));
}

// ---- The window tree ---------------------------------------------------------------

TEST_F(X11DesktopTest, WindowFromPointGivesTheClientOrItsDeepestChild) {
  const Window top = Show(Titled("Tree", {400, 300, 800, 600}));
  WindowSpec spec = Titled("");
  spec.parent = top;
  spec.rect = {20, 20, 220, 220};
  const Window child = client->Create(spec);
  // Rectangles are relative to the parent: at 50, 50 in a child that sits at 20, 20, the
  // grandchild covers 70 to 120 of the top window's client area.
  spec.parent = child;
  spec.rect = {50, 50, 100, 100};
  const Window grandchild = client->Create(spec);
  spec.parent = top;
  spec.rect = {250, 20, 350, 120};
  const Window second = client->Create(spec);
  // The hit tests need these windows on the screen, since a window that is not mapped cannot be
  // found under a point.
  ASSERT_TRUE(Eventually([&] { return desktop->IsWindowVisible(grandchild) && desktop->IsWindowVisible(second); }));

  const Rect area = client->ClientArea(top);
  Rect outer;
  ASSERT_TRUE(desktop->GetWindowRect(top, outer));
  struct Case {
    Point point;
    Window expected;
  };
  // In client coordinates, 25, 25 lies in the child alone, 75, 75 in the grandchild inside it, and
  // 300, 100 in the second child, which spans 250 to 350 across and 20 to 120 down. The first and
  // fifth points touch no child.
  const Case cases[] = {
      {{area.left + 5, area.top + 5}, top},
      {{area.left + 25, area.top + 25}, child},
      {{area.left + 75, area.top + 75}, grandchild},
      {{area.left + 300, area.top + 100}, second},
      {{area.right - 1, area.bottom - 1}, top},
      {{outer.left + outer.Width() / 2, outer.top + 1}, top},  // the title bar, under a window manager
  };
  for (const Case& c : cases) {
    EXPECT_EQ(desktop->WindowFromPoint(c.point), c.expected) << "at (" << c.point.x << ", " << c.point.y << ")";
    // Whichever window is hit, climbing its parents has to end at the same top-level window,
    // including from the title bar.
    EXPECT_EQ(TopLevelAncestor(*desktop, desktop->WindowFromPoint(c.point)), top);
  }

  EXPECT_EQ(desktop->ParentWindow(grandchild), child);
  EXPECT_EQ(desktop->ParentWindow(child), top);
  const WindowHandle topParent = desktop->ParentWindow(top);
  // Both answers are accepted for the parent of a top-level window; what matters is that it is no
  // other window.
  EXPECT_TRUE(topParent == NoWindow || topParent == desktop->DesktopWindow());
  // The order is fixed too: depth first, so the grandchild follows its parent and comes before the
  // second child.
  EXPECT_EQ(desktop->DescendantWindows(top), (std::vector<WindowHandle>{child, grandchild, second}));

  // Where no window is, the desktop.
  const Size screen = desktop->ScreenSize();
  const Point corner{screen.width - 3, screen.height - 3};
  const auto list = desktop->TopLevelWindows();
  // Other programs may have windows on this screen. The corner is tested just when no visible
  // listed window covers it, so the test does not depend on an empty desktop.
  const bool bare = std::none_of(list.begin(), list.end(), [&](WindowHandle w) {
    Rect r;
    return desktop->IsWindowVisible(w) && desktop->GetWindowRect(w, r) && r.Contains(corner);
  });
  if (bare) {
    EXPECT_EQ(desktop->WindowFromPoint(corner), desktop->DesktopWindow());
  }
}

TEST_F(X11DesktopTest, VanishedWindowGivesEmptyAnswers) {
  const Window top = Show(Titled("Short-lived", {100, 500, 400, 700}));
  WindowSpec spec = Titled("inner");
  spec.parent = top;
  spec.rect = {10, 10, 60, 60};
  const Window child = client->Create(spec);
  Rect rect;
  ASSERT_TRUE(desktop->GetWindowRect(top, rect));
  // Worked out while the window still exists, since its rectangle cannot be asked for afterwards.
  // The same point is looked up again at the end.
  const Point inside{rect.left + rect.Width() / 2, rect.bottom - 5};
  client->Destroy(top);

  // Destroying the top window takes the child with it, as X destroys subwindows along with their
  // parent, so both ids have gone. The third is a bare number that was not returned by any Create
  // here.
  for (const WindowHandle gone : {WindowHandle(top), WindowHandle(child), WindowHandle(0x7ffffff0)}) {
    SCOPED_TRACE(gone);
    EXPECT_FALSE(desktop->IsWindow(gone));
    EXPECT_FALSE(desktop->IsWindowVisible(gone));
    EXPECT_FALSE(desktop->IsMinimised(gone));
    EXPECT_EQ(desktop->WindowTitle(gone), "");
    EXPECT_EQ(desktop->WindowClass(gone), "");
    EXPECT_EQ(desktop->WindowInstance(gone), "");
    // Recognisable values, so that a failed query which still writes to its output is noticed.
    Rect untouched{1, 2, 3, 4};
    EXPECT_FALSE(desktop->GetWindowRect(gone, untouched));
    EXPECT_EQ(untouched, (Rect{1, 2, 3, 4}));
    EXPECT_EQ(desktop->ParentWindow(gone), NoWindow);
    EXPECT_TRUE(desktop->DescendantWindows(gone).empty());
    EXPECT_FALSE(desktop->IsBrowserWindow(gone));
    EXPECT_FALSE(desktop->IsShellWindow(gone));
    EXPECT_FALSE(desktop->IsDialogWindow(gone));
    EXPECT_FALSE(desktop->SetForegroundWindow(gone));
    // Nothing is returned to check. The call has to survive the X error for a missing window,
    // which Xlib's default handler would answer by ending the process.
    desktop->DrawFrame(gone, {0, 0, 10, 10}, kRed);
  }
  // Polled, because the list of top-level windows may catch up with the destruction a little
  // later.
  EXPECT_TRUE(Eventually([&] { return !Listed(top); }));
  EXPECT_NE(desktop->WindowFromPoint(inside), WindowHandle(top));
  EXPECT_TRUE(desktop->IsWindow(desktop->DesktopWindow())) << "the backend still answers";
}

// Another program that makes windows, each with a child, and destroys them again as
// fast as the server lets it, until the test closes the pipe. A process of its own, so
// that its connection is used by nobody else.
class WindowChurn {
 public:
  static constexpr char Class[] = "ZelboChurn";

  WindowChurn() {
    // The parent keeps the write end and the child the read end. No byte is ever written: closing
    // the write end is the signal to stop.
    int ends[2];
    // Leaves pid_ at zero, so Stop returns false and the test reports that the window maker
    // failed.
    if (::pipe(ends) != 0) return;
    pid_ = ::fork();
    // The child closes its copy of the write end, as the pipe would otherwise stay open and the
    // hang-up never come. It leaves through _exit, so no exit handlers or static destructors
    // inherited from the test process run in it.
    if (pid_ == 0) {
      ::close(ends[1]);
      ::_exit(Run(ends[0]));
    }
    ::close(ends[0]);
    stop_ = ends[1];
  }
  // Also ends the child when a test leaves its scope early. After an explicit Stop this does
  // nothing.
  ~WindowChurn() { static_cast<void>(Stop()); }
  // A copy would close the same descriptor and wait for the same child a second time.
  WindowChurn(const WindowChurn&) = delete;
  WindowChurn& operator=(const WindowChurn&) = delete;

  // Ends the churn; whether it ran and ended well.
  bool Stop() {
    // Covers a pipe or fork that failed as well as a second call.
    if (pid_ <= 0) return false;
    ::close(stop_);
    // The pipe is closed before the wait; the other way round, the child would run on and waitpid
    // would not return.
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Marks the child as collected, so the destructor's call returns early and does not close the
    // descriptor again.
    pid_ = 0;
    // Run gives 0 when it was told to stop and 2 when it could not open the display; death by a
    // signal counts as a failure too.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  static int Run(int stop) {
    // Opened after the fork: an Xlib connection inherited from the parent cannot be used by two
    // processes at once.
    const auto client = XClient::Open();
    if (!client) return 2;
    std::deque<Window> live;
    for (int i = 0;; ++i) {
      pollfd closed{stop, POLLIN, 0};
      // With a timeout of zero this looks without blocking. A hang-up is reported whatever events
      // were asked for, so the closed pipe makes the result nonzero. Returning drops the
      // connection, and the server then destroys the windows still open.
      if (::poll(&closed, 1, 0) != 0) return 0;
      WindowSpec outer;
      outer.title = "Churn " + std::to_string(i);
      outer.className = Class;
      // Each window is 600 by 500 and its place shifts from one to the next: number 8 has
      // remainders 1 and 3 and starts at 140, 190. The pattern repeats after 35 windows.
      outer.rect = {100 + i % 7 * 40, 100 + i % 5 * 30, 700 + i % 7 * 40, 600 + i % 5 * 30};
      const Window w = client->Create(outer);
      WindowSpec inner;
      inner.parent = w;
      inner.rect = {10, 10, 200, 150};
      // The id is not kept, because the inner window is destroyed together with the outer one.
      client->Create(inner);
      live.push_back(w);
      // Long enough for a window manager to take each one on, often enough to vanish
      // under the test's questions.
      std::this_thread::sleep_for(10ms);
      // The eleventh window pushes out the oldest, so each lives for about eleven pauses, at least
      // 110 ms, and ten remain after the trim.
      if (live.size() > 10) {
        client->Destroy(live.front());
        live.pop_front();
      }
    }
  }

  pid_t pid_ = 0;
  int stop_ = -1;
};

// An Xlib error handler is a plain function with no argument for data of one's own, so its state
// has to live outside the fixture.
Display* testConnection = nullptr;
int strayErrors = 0;

// An error on any connection but the test's own got past the backend's trap.
int CountStrayError(Display* display, XErrorEvent*) {
  // Errors on the test's own connection are let through uncounted; the test judges the backend's
  // connection.
  if (display != testConnection) ++strayErrors;
  return 0;
}

TEST_F(X11DesktopTest, WindowsVanishingWhileQueriedGiveOrdinaryAnswers) {
  // Both globals are set before the handler goes in, so that no error is judged by what an earlier
  // run left there.
  testConnection = client->Dpy();
  strayErrors = 0;
  // The handler applies to the whole process, so the previous one is kept and put back once the
  // churn is over.
  const auto previous = XSetErrorHandler(&CountStrayError);
  std::set<WindowHandle> seen;
  const auto listedBefore = desktop->TopLevelWindows();
  // Windows that were there before the churn are left out, since their titles would not begin with
  // "Churn ".
  const std::set<WindowHandle> before(listedBefore.begin(), listedBefore.end());
  {
    // The block ends the other process before the handler is restored, whichever way the loop
    // finishes.
    WindowChurn churn;
    // Stops after 80 different windows, or after 1000 rounds if they come too slowly, so the loop
    // has an end even when the window maker fails.
    for (int round = 0; round < 1000 && seen.size() < 80; ++round) {
      std::vector<WindowHandle> candidates;
      EnumerateCandidateWindows(*desktop, candidates);
      // The list is a snapshot. A window in it may go before or between any of the questions
      // below, which is the race this test is after.
      for (const WindowHandle w : desktop->TopLevelWindows()) {
        if (before.contains(w)) continue;
        seen.insert(w);
        const std::string title = desktop->WindowTitle(w);
        // Empty is a fair answer for a window that has just vanished; anything else has to be the
        // title the window maker gave.
        EXPECT_TRUE(title.empty() || title.starts_with("Churn ")) << title;
        Rect rect{1, 2, 3, 4};
        if (!desktop->GetWindowRect(w, rect)) {
          EXPECT_EQ(rect, (Rect{1, 2, 3, 4})) << "a failed answer leaves the rectangle alone";
        }
        // Any of these may be true or false; none may let an X error through.
        const bool answers[] = {desktop->IsWindowVisible(w), desktop->IsMinimised(w), desktop->IsShellWindow(w),
                                desktop->IsDialogWindow(w), desktop->IsBrowserWindow(w)};
        static_cast<void>(answers);
        for (const WindowHandle child : desktop->DescendantWindows(w)) {
          static_cast<void>(desktop->ParentWindow(child));
          static_cast<void>(desktop->WindowTitle(child));
        }
        // If the rectangle could not be read, the values set above are still there and the point
        // is simply 31, 32, which is just as good for a lookup.
        static_cast<void>(desktop->WindowFromPoint({rect.left + 30, rect.top + 30}));
      }
    }
    EXPECT_TRUE(churn.Stop()) << "the window maker failed";
  }
  XSetErrorHandler(previous);
  EXPECT_EQ(strayErrors, 0);
  // Guards against a test that passes because hardly any window appeared.
  EXPECT_GT(seen.size(), 3u) << "too few windows came and went to test anything";
  // The maker has gone, and its windows with it; once the window manager has caught
  // up, the list has forgotten them too (and the next test finds a quiet screen).
  for (const WindowHandle w : seen) {
    EXPECT_FALSE(desktop->IsWindow(w));
    EXPECT_FALSE(desktop->IsWindowVisible(w));
    EXPECT_EQ(desktop->WindowTitle(w), "");
  }
  EXPECT_TRUE(Eventually([&] {
    const auto list = desktop->TopLevelWindows();
    return std::none_of(list.begin(), list.end(), [&](WindowHandle w) { return seen.contains(w); });
  }));
}

// ---- Foreground --------------------------------------------------------------------

TEST_F(X11DesktopTest, ForegroundRequestActivatesAndRaises) {
  const Window a = Show(Titled("First", {100, 100, 500, 400}));
  const Window b = Show(Titled("Second", {150, 150, 550, 450}));
  // Returning to the first window shows that one which has already lost the foreground can be
  // brought back.
  for (const Window target : {a, b, a}) {
    EXPECT_TRUE(desktop->SetForegroundWindow(target));
    EXPECT_TRUE(Eventually([&] { return desktop->ForegroundWindow() == target; })) << target;
    // Focus and stacking are waited for separately, because one may change before the other.
    EXPECT_TRUE(Eventually([&] { return desktop->TopLevelWindows().front() == target; }));
  }
  EXPECT_FALSE(desktop->SetForegroundWindow(desktop->DesktopWindow()));
  WindowSpec spec = Titled("");
  spec.parent = b;
  spec.rect = {5, 5, 50, 50};
  EXPECT_FALSE(desktop->SetForegroundWindow(client->Create(spec))) << "a child is not a top-level window";
}

// ---- Screen capture ----------------------------------------------------------------

class X11CaptureTest : public X11DesktopTest {
 protected:
  void SetUp() override {
    X11DesktopTest::SetUp();
    // The skip in the base returned from that method alone; going on here would use a null client
    // and desktop.
    if (IsSkipped()) return;
    X11Options options;
    options.allowShm = false;
    plain = X11Desktop::Open(options);
    ASSERT_TRUE(plain);
    // If this backend used shared memory as well, the comparisons below would set one way of
    // reading against itself.
    ASSERT_FALSE(plain->UsesShm());
    // A local server attaches shared memory; the default options must use it.
    if (LocalShm() && !ShmOffInEnvironment()) {
      EXPECT_TRUE(desktop->UsesShm());
    }
  }

  bool LocalShm() const {
    const std::string name = DisplayString(client->Dpy());
    // A display name that starts with a colon, such as ":99", stands for a local connection, while
    // "host:0" goes over the network. The extension alone is not enough, since a server on another
    // machine cannot attach this one's memory.
    return ShmAvailable() && !name.empty() && name[0] == ':';
  }

  static bool ShmOffInEnvironment() {
    const char* value = std::getenv("ZELBO_NO_SHM");
    // Just the exact value "1" counts as off here; an unset variable or another value does not.
    return value && std::string_view(value) == "1";
  }

  bool ShmAvailable() const {
    int opcode = 0, event = 0, error = 0;
    // Xlib insists on the three output arguments; just the returned yes or no is used.
    return XQueryExtension(client->Dpy(), "MIT-SHM", &opcode, &event, &error);
  }

  // A window in four painted quarters: red, green / blue, yellow.
  Window Quarters(Rect rect) {
    const Window w = Show(Titled("Quarters", rect));
    // For 200 by 120 the halves are 100 and 60. With an odd size the right and lower quarters get
    // the extra pixel, so no strip stays unpainted.
    const int hw = rect.Width() / 2, hh = rect.Height() / 2;
    client->Fill(w, {0, 0, hw, hh}, kRed);
    client->Fill(w, {hw, 0, rect.Width(), hh}, kGreen);
    client->Fill(w, {0, hh, hw, rect.Height()}, kBlue);
    client->Fill(w, {hw, hh, rect.Width(), rect.Height()}, kYellow);
    return w;
  }

  // Reads the screen without shared memory and gives the reference picture.
  std::unique_ptr<X11Desktop> plain;
};

// Lets width and height be compared in one assertion.
Size BitmapSizeOf(const PlatformBitmap& b) { return {b.Width(), b.Height()}; }

TEST_F(X11CaptureTest, PaintedPixelsArriveAtTheirPlacesWithAndWithoutShm) {
  const Window w = Quarters({600, 300, 800, 420});
  const Rect area = client->ClientArea(w);
  ASSERT_EQ(area.Width(), 200);

  struct Probe {
    Point at;  // in the client area
    Colour colour;
  };
  // Two opposite corners of each quarter. The pairs 99 and 100 across and 59 and 60 down lie on
  // either side of the colour borders, so a shift of one pixel changes some colour.
  const Probe probes[] = {{{0, 0}, kRed},     {{99, 59}, kRed},      {{100, 0}, kGreen}, {{199, 59}, kGreen},
                          {{0, 60}, kBlue},   {{99, 119}, kBlue},    {{100, 60}, kYellow},
                          {{199, 119}, kYellow}};
  PlatformBitmap viaShm, viaPlain;
  // The window manager may still be drawing the new window's frame and the server
  // painting its quarters: capture once they show.
  ASSERT_TRUE(Eventually([&] {
    // Yellow is filled last, and the server carries out one connection's requests in order, so
    // once its far corner shows the other quarters are painted too.
    return plain->CaptureScreen(area.left, area.top, area.Width(), area.Height(), viaPlain) &&
           viaPlain.GetPixel(0, 0) == kRed && viaPlain.GetPixel(199, 119) == kYellow;
  }));
  // Larger, smaller, then larger again: the shared segment and the output are
  // reused, and a stale image size would show here.
  for (const int margin : {20, 3, 11}) {
    SCOPED_TRACE(margin);
    // Around the client area of 200 by 120, the margins make captures of 240 by 160, 206 by 126
    // and 222 by 142.
    const Rect region{area.left - margin, area.top - margin, area.right + margin, area.bottom + margin};
    ASSERT_TRUE(desktop->CaptureScreen(region.left, region.top, region.Width(), region.Height(), viaShm));
    ASSERT_TRUE(plain->CaptureScreen(region.left, region.top, region.Width(), region.Height(), viaPlain));
    ASSERT_EQ(viaShm.BitsPerPixel(), 24);
    ASSERT_EQ(viaShm.Width(), region.Width());
    ASSERT_EQ(viaShm.Height(), region.Height());
    for (const auto& [at, colour] : probes) {
      // The probes are in client coordinates; the client area begins one margin in from the
      // capture's corner.
      EXPECT_EQ(viaShm.GetPixel(at.x + margin, at.y + margin), colour) << at.x << ", " << at.y;
      EXPECT_EQ(viaPlain.GetPixel(at.x + margin, at.y + margin), colour) << at.x << ", " << at.y;
    }
    // Both ways read the same bytes, over the window (its frame around it may be
    // redrawn between the two captures, as the focus moves).
    bool same = true;
    for (int y = margin; y < margin + area.Height(); ++y)
      for (int x = margin; x < margin + area.Width(); ++x) same = same && viaShm.GetPixel(x, y) == viaPlain.GetPixel(x, y);
    EXPECT_TRUE(same);
  }

  // The address is kept just for comparison and is not read through afterwards, so it does no harm
  // if the capture replaces the storage.
  const std::uint8_t* storage = viaShm.Pixels().data();
  // 222 by 142 again, the size of the last capture above, but starting 11 pixels further right:
  // the picture is new while the size stays the same.
  ASSERT_TRUE(desktop->CaptureScreen(area.left, area.top - 11, area.Width() + 22, area.Height() + 22, viaShm));
  EXPECT_EQ(viaShm.Pixels().data(), storage) << "a bitmap of the right size is reused";
}

TEST_F(X11CaptureTest, AreasTallerThanOneBandOfSharedMemoryArriveWhole) {
  // Shared memory reads a large area in bands of rows: a window of stripes across
  // several bands, read whole and at odd offsets, gives what plain reads give.
  const Size screen = desktop->ScreenSize();
  // At most 1000 rows, and at least 60 rows of the screen are left free for a frame around the
  // window.
  const int height = std::min(screen.height - 60, 1000);
  const Window w = Show(Titled("Stripes", {0, 30, screen.width, 30 + height}));
  const Rect area = client->ClientArea(w);
  const Colour colours[] = {kRed, kGreen, kBlue, kYellow};
  // Stripes of 37 rows in four colours repeat every 148 rows, so a band that lands at the wrong
  // height shows unless it is off by a multiple of 148.
  for (int y = 0, i = 0; y < area.Height(); y += 37, ++i)
    client->Fill(w, {0, y, area.Width(), std::min(y + 37, area.Height())}, colours[i % 4]);
  PlatformBitmap viaShm, viaPlain;
  // First the whole screen, then a part that starts 3 columns and 1 row into the client area, so
  // that bands begin at other rows of the pattern.
  for (const Rect& r : {Rect{0, 0, screen.width, screen.height}, Rect{area.left + 3, area.top + 1, area.right - 5,
                                                                       area.bottom - 2}}) {
    ASSERT_TRUE(desktop->CaptureScreen(r.left, r.top, r.Width(), r.Height(), viaShm));
    ASSERT_TRUE(plain->CaptureScreen(r.left, r.top, r.Width(), r.Height(), viaPlain));
    ASSERT_EQ(BitmapSizeOf(viaShm), BitmapSizeOf(viaPlain));
    EXPECT_TRUE(std::equal(viaShm.Pixels().begin(), viaShm.Pixels().end(), viaPlain.Pixels().begin(),
                           viaPlain.Pixels().end()))
        << r.Width() << " x " << r.Height();
    // Row 187 of the client area lies in stripe 5, and 5 modulo 4 picks green. Subtracting the
    // region's corner turns the point into bitmap coordinates: column 10 becomes column 7 in the
    // second region.
    EXPECT_EQ(viaShm.GetPixel(area.left - r.left + 10, area.top - r.top + 37 * 5 + 2), kGreen);
  }
}

TEST_F(X11CaptureTest, AWholeScreenReadOnceIsNotHeldForTheSmallReadsAfterIt) {
  if (!desktop->UsesShm()) GTEST_SKIP() << "no shared memory";
  const Size screen = desktop->ScreenSize();
  PlatformBitmap shot;
  ASSERT_TRUE(desktop->CaptureScreen(0, 0, 300, 200, shot));
  // The size a small read needs, and the mark the segment has to come back to.
  const std::size_t usual = desktop->SharedMemoryBytes();
  ASSERT_TRUE(desktop->CaptureScreen(0, 0, screen.width, screen.height, shot));
  EXPECT_GT(desktop->SharedMemoryBytes(), 3 * usual);
  // At least three bytes for each pixel of the screen; the minus one turns "greater than" into "at
  // least".
  EXPECT_GT(shot.HeldBytes(), std::size_t(screen.width) * std::size_t(screen.height) * 3 - 1);
  // Many reads in a row of a small part: the segment and the bitmap come down to it.
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(desktop->CaptureScreen(10 + i, 10, 300, 200, shot));
  // Exactly the earlier size, so the large segment has been given back and not merely left unused.
  EXPECT_EQ(desktop->SharedMemoryBytes(), usual);
  // The bitmap may keep some spare room, but less than twice what 200 rows of the small picture
  // need.
  EXPECT_LT(shot.HeldBytes(), 2 * std::size_t(shot.RowStride()) * 200);
}

TEST_F(X11CaptureTest, AWholeScreenReadBetweenMidSizedReadsKeepsTheSegmentItsSize) {
  // The search reads parts of about a megabyte; the probe of why the game is not found
  // reads the whole window now and then, in bands of the segment already held.
  if (!desktop->UsesShm()) GTEST_SKIP() << "no shared memory";
  const Size screen = desktop->ScreenSize();
  // Covers the screen but for 100 pixels on each side, so the bands of a full read carry painted
  // content.
  const Window w = Quarters({100, 100, screen.width - 100, screen.height - 100});
  PlatformBitmap viaShm, viaPlain;
  ASSERT_TRUE(desktop->CaptureScreen(0, 0, 600, 400, viaShm));
  const std::size_t usual = desktop->SharedMemoryBytes();
  // 600 by 400 at four bytes a pixel is 960,000 bytes: large enough to read the screen in bands,
  // unlike the small segment in the test before.
  ASSERT_GE(usual, std::size_t(600) * 400 * 4);
  // The plain read lies between two through the segment that agree, so that nothing
  // on the screen (the window manager still drawing a frame on a busy machine) changed
  // meanwhile.
  auto same = [](const PlatformBitmap& a, const PlatformBitmap& b) {
    return std::equal(a.Pixels().begin(), a.Pixels().end(), b.Pixels().begin(), b.Pixels().end());
  };
  PlatformBitmap again;
  bool settled = false;
  // Up to 20 attempts with 100 ms between them, so about two seconds of waiting before the screen
  // is taken to be restless.
  for (int attempt = 0; attempt < 20 && !settled; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(desktop->CaptureScreen(0, 0, screen.width, screen.height, viaShm));
    // The full read has to make do with the segment already held; growing it for a rare large read
    // is what this test rules out.
    EXPECT_EQ(desktop->SharedMemoryBytes(), usual);
    ASSERT_TRUE(plain->CaptureScreen(0, 0, screen.width, screen.height, viaPlain));
    ASSERT_TRUE(desktop->CaptureScreen(0, 0, screen.width, screen.height, again));
    // Equal pictures before and after mean that the plain read between them can be compared
    // fairly.
    settled = same(viaShm, again);
  }
  ASSERT_TRUE(settled) << "the screen kept changing";
  EXPECT_TRUE(same(viaShm, viaPlain));
  const Rect area = client->ClientArea(w);
  EXPECT_EQ(viaShm.GetPixel(area.left + 5, area.top + 5), kRed);
  EXPECT_EQ(viaShm.GetPixel(area.right - 5, area.bottom - 5), kYellow);
}

TEST_F(X11CaptureTest, ShmIsTurnedOffFromTheEnvironment) {
  // If the variable is already set there is nothing to compare, and clearing it below would undo
  // the setting for the tests that follow.
  if (!LocalShm() || ShmOffInEnvironment()) GTEST_SKIP() << "no shared memory to turn off";
  ::setenv("ZELBO_NO_SHM", "1", 1);
  const auto withoutShm = X11Desktop::Open();
  ::unsetenv("ZELBO_NO_SHM");
  // Asserted after the variable is cleared again, so that a failure, which leaves the test here,
  // cannot pass the setting on.
  ASSERT_TRUE(withoutShm);
  EXPECT_FALSE(withoutShm->UsesShm());
  // A backend opened afterwards uses shared memory again, so the setting is read at each opening
  // and not remembered.
  EXPECT_TRUE(X11Desktop::Open()->UsesShm());
}

TEST_F(X11CaptureTest, PixelsOffTheScreenReadBlack) {
  const Window w = Quarters({400, 300, 600, 420});
  const Rect area = client->ClientArea(w);
  const Size screen = desktop->ScreenSize();
  const int left = -16, top = -8;
  for (X11Desktop* backend : {desktop.get(), plain.get()}) {
    SCOPED_TRACE(backend->UsesShm() ? "shm" : "plain");
    PlatformBitmap all;
    // The region reaches 16 columns past the left and right edges of the screen and 8 rows past
    // the top and bottom.
    ASSERT_TRUE(backend->CaptureScreen(left, top, screen.width + 32, screen.height + 16, all));
    // Column 15 is the last one left of the screen and row 7 the last one above it; width + 16 and
    // height + 8 are the first ones beyond the other edges. The remaining two points are the
    // region's outermost corners.
    for (const Point p : {Point{0, 0}, Point{15, 500}, Point{100, 7}, Point{screen.width + 16, 300},
                          Point{700, screen.height + 8}, Point{screen.width + 31, screen.height + 15}})
      EXPECT_EQ(all.GetPixel(p.x, p.y), kBlack) << p.x << ", " << p.y;
    // Subtracting the negative origin moves the point inwards: screen position 400, 300 is found
    // at 416, 308 in the bitmap.
    EXPECT_EQ(all.GetPixel(area.left - left, area.top - top), kRed);
    EXPECT_EQ(all.GetPixel(area.right - 1 - left, area.bottom - 1 - top), kYellow);

    PlatformBitmap nothing;
    // Wholly off the screen, the capture still succeeds and gives zeros, whereas an empty size is
    // refused below.
    ASSERT_TRUE(backend->CaptureScreen(-500, -500, 40, 30, nothing));
    EXPECT_TRUE(std::all_of(nothing.Pixels().begin(), nothing.Pixels().end(), [](auto b) { return b == 0; }));
    EXPECT_FALSE(backend->CaptureScreen(0, 0, 0, 10, nothing));
  }
}

TEST_F(X11CaptureTest, DrawFrameOutlinesInWindowCoordinates) {
  const Window w = Show(Titled("Canvas", {500, 400, 700, 560}));
  client->Fill(w, {0, 0, 200, 160}, kGreen);
  const Rect area = client->ClientArea(w);
  Rect outer;
  ASSERT_TRUE(desktop->GetWindowRect(w, outer));
  const int dx = area.left - outer.left, dy = area.top - outer.top;

  // DrawFrame counts from the corner of the outer rectangle, frame included, so the offset of the
  // client area is added to reach client position 10, 20.
  desktop->DrawFrame(w, {dx + 10, dy + 20, dx + 60, dy + 50}, kRed);
  PlatformBitmap shot;
  ASSERT_TRUE(desktop->CaptureScreen(area.left, area.top, 200, 160, shot));
  // The right and bottom edges are part of the outline: columns 10 to 60 and rows 20 to 50 are
  // touched, 51 by 31 pixels.
  for (const Point p : {Point{10, 20}, Point{60, 20}, Point{10, 50}, Point{60, 50}, Point{35, 20}, Point{10, 35}})
    EXPECT_EQ(shot.GetPixel(p.x, p.y), kRed) << p.x << ", " << p.y;
  // The inside stays unpainted, and so do the pixels just outside the left, right and bottom
  // edges.
  for (const Point p : {Point{35, 35}, Point{9, 20}, Point{61, 50}, Point{35, 51}})
    EXPECT_EQ(shot.GetPixel(p.x, p.y), kGreen) << p.x << ", " << p.y;
}

// ---- Pointer and keyboard ----------------------------------------------------------

// Puts the pointer mapping back however the test ends.
class PointerMappingGuard {
 public:
  // Asks with room for 256 entries and then shrinks to the number of buttons the server reports,
  // because setting a mapping takes exactly that many.
  explicit PointerMappingGuard(Display* display) : display_(display), map_(256) {
    map_.resize(std::size_t(XGetPointerMapping(display_, map_.data(), int(map_.size()))));
  }
  ~PointerMappingGuard() {
    // X refuses to remap a button that is held down, so buttons have to be released before the
    // guard goes. The sync makes the server finish before the next test starts.
    XSetPointerMapping(display_, map_.data(), int(map_.size()));
    XSync(display_, False);
  }
  PointerMappingGuard(const PointerMappingGuard&) = delete;
  PointerMappingGuard& operator=(const PointerMappingGuard&) = delete;
  [[nodiscard]] std::vector<unsigned char> Swapped() const {
    std::vector<unsigned char> map = map_;
    // Trades the entries of the first and third physical buttons: 1, 2, 3 becomes 3, 2, 1. It
    // starts from the saved map, so calling it again does not swap them back.
    std::swap(map[0], map[2]);
    return map;
  }

 private:
  Display* display_;
  std::vector<unsigned char> map_;
};

class X11InputTest : public X11DesktopTest {
 protected:
  Window Target() {
    WindowSpec spec = Titled("Click target", {300, 250, 700, 550});
    // X delivers button events just to clients that select them, so without this mask no click
    // would be seen.
    spec.eventMask = ButtonPressMask | ButtonReleaseMask;
    const Window w = Show(spec);
    // Clears what arrived while the window was being shown, so the next button event belongs to
    // the test.
    client->DrainEvents();
    return w;
  }

  NoPump pump;
  // A fixed seed, so that each run starts from the same state.
  Random random{7};
};

TEST_F(X11InputTest, ClickArrivesAtTheWindowRelativePoint) {
  const Window w = Target();
  const Rect area = client->ClientArea(w);
  Rect outer;
  ASSERT_TRUE(desktop->GetWindowRect(w, outer));
  SyntheticInput input(*desktop, pump, random);
  struct Case {
    int button;  // as ClickAt takes it
    unsigned expected;
    Point at;  // in the client area
  };
  // An ordinary point, one 10 pixels from the far corner, and the very first client pixel, which
  // touches the frame and would miss the client if the offset were off by one.
  for (const Case& c : {Case{PrimaryButton, 1, {37, 23}}, Case{SecondaryButton, 3, {390, 290}},
                        Case{MiddleButton, 2, {0, 0}}}) {
    SCOPED_TRACE(c.button);
    // Parks the pointer at a known place away from the target, so its return after the click can
    // be checked.
    desktop->SetCursorPos({5, 5});
    // ClickAt counts from the outer rectangle. With a frame 1 wide and 20 high above the client,
    // client point 37, 23 is passed as 38, 43.
    ASSERT_TRUE(input.ClickAt(w, area.left - outer.left + c.at.x, area.top - outer.top + c.at.y, c.button,
                              /*restore=*/true, false, 0, 0));
    // The press has to come first and the release second, both at the same point and with the same
    // button.
    for (const int type : {ButtonPress, ButtonRelease}) {
      const auto event = client->NextButtonEvent(w, 3s);
      ASSERT_TRUE(event);
      EXPECT_EQ(event->type, type);
      EXPECT_EQ(event->button, c.expected);
      EXPECT_EQ(event->x, c.at.x);
      EXPECT_EQ(event->y, c.at.y);
    }
    EXPECT_TRUE(Eventually([&] { return desktop->CursorPos() == Point{5, 5}; })) << "the pointer goes back";
  }

  // A window on top of the point: nothing is sent.
  const Window cover = Show(Titled("Cover", {area.left + 100, area.top + 100, area.left + 200, area.top + 200}));
  // Until the cover really lies over the point, the click would still find its target and the
  // refusal below would prove nothing.
  ASSERT_TRUE(Eventually([&] { return desktop->WindowFromPoint({area.left + 150, area.top + 150}) == cover; }));
  EXPECT_FALSE(input.ClickAt(w, area.left - outer.left + 150, area.top - outer.top + 150, PrimaryButton, true,
                             false, 0, 0));
  // A short wait, as an event sent by mistake could still be on its way when ClickAt returns.
  EXPECT_FALSE(client->NextButtonEvent(w, 200ms));
}

TEST_F(X11InputTest, HeldButtonsAndSwappedMapping) {
  const Window w = Target();
  const Rect area = client->ClientArea(w);
  // Made before the first change, so the mapping is restored even when an assertion ends the test
  // half-way.
  PointerMappingGuard guard(client->Dpy());
  EXPECT_FALSE(desktop->ButtonsSwapped());

  // The plain mapping comes first, since nothing in the loop sets it back; the mapping is still
  // swapped when the loop ends.
  for (const bool swapped : {false, true}) {
    SCOPED_TRACE(swapped);
    if (swapped) {
      const auto map = guard.Swapped();
      // Works because each round releases the button first; with a button to be changed held down,
      // X answers busy instead of success.
      ASSERT_EQ(XSetPointerMapping(client->Dpy(), map.data(), int(map.size())), MappingSuccess);
      client->Sync();
    }
    EXPECT_EQ(desktop->ButtonsSwapped(), swapped);
    ASSERT_TRUE(desktop->SendMouseMove({area.left + 50, area.top + 60}));
    ASSERT_TRUE(desktop->SendMouseButton(MouseButton::Left, true));
    // The backend reports the physical button, so this holds under both mappings, while the
    // window's event below carries the mapped number.
    EXPECT_TRUE(Eventually([&] { return desktop->IsButtonDown(MouseButton::Left); }));
    EXPECT_FALSE(desktop->IsButtonDown(MouseButton::Right));
    EXPECT_FALSE(desktop->IsButtonDown(MouseButton::Middle));
    ASSERT_TRUE(desktop->SendMouseButton(MouseButton::Left, false));
    EXPECT_TRUE(Eventually([&] { return !desktop->IsButtonDown(MouseButton::Left); }));
    // The physical left button is the window's button 3 once swapped.
    const auto press = client->NextButtonEvent(w, 3s);
    ASSERT_TRUE(press);
    EXPECT_EQ(press->button, swapped ? 3u : 1u);
    // The matching release is still queued and would otherwise be taken for the press of the next
    // round.
    client->DrainEvents();
  }

  // The core's primary button stays the user's primary button.
  SyntheticInput input(*desktop, pump, random);
  Rect outer;
  ASSERT_TRUE(desktop->GetWindowRect(w, outer));
  // With the buttons still swapped, the click has to be sent with the physical right button to
  // reach the window as button 1.
  ASSERT_TRUE(input.ClickAt(w, area.left - outer.left + 20, area.top - outer.top + 20, PrimaryButton, false, false,
                            0, 0));
  const auto press = client->NextButtonEvent(w, 3s);
  ASSERT_TRUE(press);
  EXPECT_EQ(press->button, 1u);
}

TEST_F(X11InputTest, KeysAreHeldUntilReleased) {
  Show(Titled("Key target"));
  // Each key takes a turn as the one held and as the one that must stay up, so a mix-up between
  // the two shows either way.
  for (const auto& [key, other] : {std::pair{Key::Control, Key::Digit0}, std::pair{Key::Digit0, Key::Control}}) {
    SCOPED_TRACE(int(key));
    ASSERT_TRUE(desktop->SendKey(key, true));
    EXPECT_TRUE(Eventually([&] { return desktop->IsKeyDown(key); }));
    EXPECT_FALSE(desktop->IsKeyDown(other));
    // Key state belongs to the server, so a key left down would still be held for whatever runs
    // next.
    ASSERT_TRUE(desktop->SendKey(key, false));
    EXPECT_TRUE(Eventually([&] { return !desktop->IsKeyDown(key); }));
  }
}

TEST_F(X11InputTest, PointerGoesWhereItIsSent) {
  const Size screen = desktop->ScreenSize();
  // The client's own connection gives the reference size, so the backend is not checked against
  // itself.
  EXPECT_EQ(screen, (Size{DisplayWidth(client->Dpy(), 0), DisplayHeight(client->Dpy(), 0)}));
  // The second point is the last pixel of the screen, the furthest the pointer can go.
  for (const Point p : {Point{10, 10}, Point{screen.width - 1, screen.height - 1}, Point{517, 333}}) {
    desktop->SetCursorPos(p);
    EXPECT_TRUE(Eventually([&] { return desktop->CursorPos() == p; })) << "warp to " << p.x << ", " << p.y;
    // Differs from the point just reached, so the move has to change something: 517, 333 leads to
    // 258, 111. The pointer is first warped and then moved as input, which tests both ways.
    const Point moved{p.x / 2, p.y / 3};
    ASSERT_TRUE(desktop->SendMouseMove(moved));
    EXPECT_TRUE(Eventually([&] { return desktop->CursorPos() == moved; })) << "move to " << moved.x << ", " << moved.y;
  }
}

}  // namespace
}  // namespace zelbo
