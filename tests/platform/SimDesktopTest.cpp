/*
 * Checks the simulated desktop that stands in for a real screen, its windows, its input and its
 * clock. The tests build a small world through the control calls, such as AddWindow, Raise,
 * HoldKey and At, and then look at it through the calls a program would use, such as
 * CaptureScreen, WindowFromPoint and SendMouseMove. Time moves only when a test moves it, so exact
 * times can be expected. World events run as the clock passes them, whereas timers and posted
 * messages wait for PumpMessages or for RunFor and RunUntil, which serve them along the way.
 */
#include "platform/sim/SimDesktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zelbo {
namespace {

// The fills all differ, so the colour at a probed pixel tells which window was painted there. Grey
// marks bare desktop, black what lies off the screen.
constexpr Colour kGrey = Rgb(90, 90, 90);
constexpr Colour kRed = Rgb(200, 20, 20);
constexpr Colour kGreen = Rgb(20, 200, 20);
constexpr Colour kBlue = Rgb(20, 20, 200);
constexpr Colour kYellow = Rgb(230, 230, 10);
constexpr Colour kBlack = Rgb(0, 0, 0);

// Everything not set here keeps the spec's defaults, which the tests count on to give a window
// that is shown and not minimised. The rectangle is in screen coordinates even for a child.
SimWindowSpec WindowAt(Rect rect, Colour fill, WindowHandle parent = NoWindow) {
  SimWindowSpec request;
  request.rect = rect;
  request.fill = fill;
  request.parent = parent;
  return request;
}

struct Probe {
  Point point;
  Colour colour;
};

// Points are counted from the corner of the capture, which equals screen coordinates only when it
// was taken from (0, 0), as Shoot does.
void ExpectColours(const PlatformBitmap& shot, const std::vector<Probe>& probes) {
  for (const auto& [point, colour] : probes)
    EXPECT_EQ(shot.GetPixel(point.x, point.y), colour) << "at (" << point.x << ", " << point.y << ")";
}

// Uses EXPECT because ASSERT returns without a value and so cannot stand in a function that
// returns a bitmap.
PlatformBitmap Shoot(SimDesktop& sim) {
  PlatformBitmap shot;
  EXPECT_TRUE(sim.CaptureScreen(0, 0, sim.ScreenSize().width, sim.ScreenSize().height, shot));
  return shot;
}

// ---- Composed screen ---------------------------------------------------------------

class SimScreenTest : public ::testing::Test {
 protected:
  // The grey background lets a capture tell empty desktop from the black read beyond the 100 by 80
  // screen.
  SimScreenTest() { sim.SetBackground(kGrey); }
  SimDesktop sim{{100, 80}};
};

TEST_F(SimScreenTest, CoveringWindowHidesWhatIsUnderUntilRaised) {
  const WindowHandle low = sim.AddWindow(WindowAt({10, 10, 50, 50}, kRed));
  sim.AddWindow(WindowAt({30, 30, 70, 70}, kBlue));

  // The probes sit on both sides of the edges: right and bottom are exclusive, so (69, 69) is
  // still blue while (70, 69) and (69, 70) are already desktop.
  ExpectColours(Shoot(sim), {{{9, 9}, kGrey}, {{10, 10}, kRed}, {{49, 29}, kRed}, {{30, 30}, kBlue},
                             {{49, 49}, kBlue}, {{69, 69}, kBlue}, {{70, 69}, kGrey}, {{69, 70}, kGrey}});

  sim.Raise(low);
  // (50, 50) stays blue, since the raised window ends just before it.
  ExpectColours(Shoot(sim), {{{30, 30}, kRed}, {{49, 49}, kRed}, {{50, 50}, kBlue}});
}

TEST_F(SimScreenTest, HiddenAndMinimisedWindowsAreNotPainted) {
  sim.AddWindow(WindowAt({0, 0, 40, 40}, kRed));
  const WindowHandle cover = sim.AddWindow(WindowAt({0, 0, 40, 40}, kBlue));
  sim.AddWindow(WindowAt({5, 5, 10, 10}, kYellow, cover));  // a child never shows without its parent

  struct Case {
    bool visible, minimised;
    Colour seen;
  };
  // One window goes through the four states in turn, ending with the only one that shows it, so it
  // must also come back after being hidden and minimised.
  for (const Case& c : {Case{false, false, kRed}, Case{true, true, kRed}, Case{false, true, kRed},
                        Case{true, false, kBlue}}) {
    sim.SetVisible(cover, c.visible);
    sim.SetMinimised(cover, c.minimised);
    SCOPED_TRACE(testing::Message() << "visible " << c.visible << ", minimised " << c.minimised);
    // (7, 7) lies in the yellow child and (20, 20) only in its parent. The child keeps its own
    // visible flag throughout, yet both must vanish together.
    ExpectColours(Shoot(sim), {{{20, 20}, c.seen}, {{7, 7}, c.seen == kBlue ? kYellow : kRed}});
  }
}

TEST_F(SimScreenTest, ChildrenPaintOverParentClippedToIt) {
  const WindowHandle parent = sim.AddWindow(WindowAt({10, 10, 60, 60}, kRed));
  const WindowHandle child = sim.AddWindow(WindowAt({40, 40, 90, 70}, kGreen, parent));
  sim.AddWindow(WindowAt({45, 45, 50, 50}, kYellow, child));
  sim.AddWindow(WindowAt({50, 50, 70, 70}, kBlue, parent));  // a later sibling is above
  // Covers (15, 15), so the red expected there proves that a hidden child is left out.
  SimWindowSpec hidden = WindowAt({12, 12, 20, 20}, kBlack, parent);
  hidden.visible = false;
  sim.AddWindow(hidden);

  // The parent ends at 60, so green stops after column 59. (65, 55) lies inside both children but
  // outside the parent, and shows desktop.
  ExpectColours(Shoot(sim), {{{15, 15}, kRed},
                             {{41, 41}, kGreen},
                             {{47, 47}, kYellow},
                             {{55, 55}, kBlue},
                             {{59, 45}, kGreen},
                             {{60, 45}, kGrey},    // the child reaches past its parent
                             {{65, 55}, kGrey}});

  // Raise on a child reorders it among its siblings: it now covers the blue one that was added
  // later.
  sim.Raise(child);
  ExpectColours(Shoot(sim), {{{55, 55}, kGreen}});
}

TEST_F(SimScreenTest, RegionMapsScreenPixelsAndOffScreenReadsBlack) {
  const WindowHandle w = sim.AddWindow(WindowAt({-10, -10, 30, 30}, kRed));
  // Window pixels count from the window's own corner: 13 - 10 = 3 and 14 - 10 = 4. The capture
  // from (-5, -5) then shows that pixel at (8, 9).
  sim.Pixels(w).SetPixel(13, 14, kYellow);  // screen (3, 4)
  sim.AddWindow(WindowAt({90, 70, 120, 100}, kBlue));

  PlatformBitmap shot;
  ASSERT_TRUE(sim.CaptureScreen(-5, -5, 20, 20, shot));
  ASSERT_EQ(shot.Width(), 20);
  ASSERT_EQ(shot.Height(), 20);
  ASSERT_EQ(shot.BitsPerPixel(), 24);
  // The window covers (-5, -5) too, but nothing is shown off the screen.
  ExpectColours(shot, {{{0, 0}, kBlack}, {{4, 10}, kBlack}, {{5, 5}, kRed}, {{8, 9}, kYellow}, {{9, 9}, kRed}});

  // The screen ends at column 99 and row 79, which is (14, 14) here. The blue window goes on
  // beyond, but (15, 14) and (14, 15) must read black.
  ASSERT_TRUE(sim.CaptureScreen(85, 65, 20, 20, shot));
  ExpectColours(shot, {{{0, 0}, kGrey}, {{5, 5}, kBlue}, {{14, 14}, kBlue}, {{15, 14}, kBlack}, {{14, 15}, kBlack}});

  // An empty area is refused instead of giving an empty picture.
  EXPECT_FALSE(sim.CaptureScreen(0, 0, 0, 10, shot));
}

TEST_F(SimScreenTest, CaptureReusesFittingStorageButShowsChanges) {
  const WindowHandle w = sim.AddWindow(WindowAt({0, 0, 10, 10}, kRed));
  PlatformBitmap shot = PlatformBitmap::Create(10, 10, 24);
  // Size and depth already fit the capture, so this address must survive both calls below; the
  // colours prove that the content was still redrawn.
  const auto* storage = shot.Pixels().data();
  ASSERT_TRUE(sim.CaptureScreen(0, 0, 10, 10, shot));
  EXPECT_EQ(shot.Pixels().data(), storage);
  EXPECT_EQ(shot.GetPixel(5, 5), kRed);

  sim.SetVisible(w, false);
  ASSERT_TRUE(sim.CaptureScreen(0, 0, 10, 10, shot));
  EXPECT_EQ(shot.Pixels().data(), storage);
  EXPECT_EQ(shot.GetPixel(5, 5), kGrey);

  // An 8-bit bitmap cannot be reused even at the right size: the capture turns it into a 24-bit
  // one.
  PlatformBitmap palette = PlatformBitmap::Create(10, 10, 8);
  ASSERT_TRUE(sim.CaptureScreen(0, 0, 10, 10, palette));
  EXPECT_EQ(palette.BitsPerPixel(), 24);
}

TEST_F(SimScreenTest, MoveKeepsPixelsAndResizeRefills) {
  const WindowHandle w = sim.AddWindow(WindowAt({0, 0, 10, 10}, kRed));
  // A mark that differs from the fill, to tell kept pixels from repainted ones.
  sim.Pixels(w).SetPixel(1, 1, kYellow);

  // The size is unchanged, so the mark travels along, from (1, 1) to (21, 21).
  sim.SetRect(w, {20, 20, 30, 30});
  ExpectColours(Shoot(sim), {{{21, 21}, kYellow}, {{22, 22}, kRed}, {{1, 1}, kGrey}});

  // From 10 by 10 to 30 by 20 with the corner in place: the window gets new pixels in its fill
  // colour, and the mark is gone.
  sim.SetRect(w, {20, 20, 50, 40});
  EXPECT_EQ(sim.Pixels(w).Width(), 30);
  EXPECT_EQ(sim.Pixels(w).Height(), 20);
  ExpectColours(Shoot(sim), {{{21, 21}, kRed}, {{49, 39}, kRed}});
}

// ---- Windows -----------------------------------------------------------------------

TEST(SimWindowsTest, WindowFromPointFindsDeepestShownWindow) {
  // Points in hidden or minimised windows fall through to what lies behind: (70, 20) gives the
  // parent and (10, 160) the desktop. Where siblings overlap the later one wins, so (34, 34) is
  // still the child while (36, 36) is not.
  SimDesktop sim{{200, 200}};
  const WindowHandle back = sim.AddWindow(WindowAt({0, 0, 100, 100}, kRed));
  const WindowHandle child = sim.AddWindow(WindowAt({10, 10, 40, 40}, kGreen, back));
  const WindowHandle grandchild = sim.AddWindow(WindowAt({20, 20, 30, 30}, kBlue, child));
  const WindowHandle later = sim.AddWindow(WindowAt({35, 35, 45, 45}, kRed, back));  // above `child`
  SimWindowSpec hidden = WindowAt({60, 10, 90, 40}, kBlue, back);
  hidden.visible = false;
  sim.AddWindow(hidden);
  const WindowHandle front = sim.AddWindow(WindowAt({50, 50, 150, 150}, kBlue));
  SimWindowSpec minimised = WindowAt({0, 150, 50, 200}, kBlue);
  minimised.minimised = true;
  sim.AddWindow(minimised);

  const struct {
    Point point;
    WindowHandle expected;
  } cases[] = {
      {{25, 25}, grandchild}, {{15, 15}, child},  {{34, 34}, child},          {{36, 36}, later},
      {{70, 20}, back},
      {{60, 60}, front},      {{99, 99}, front},  {{10, 160}, sim.DesktopWindow()},
      {{199, 0}, sim.DesktopWindow()},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sim.WindowFromPoint(c.point), c.expected) << "at (" << c.point.x << ", " << c.point.y << ")";
}

TEST(SimWindowsTest, StackingOrderAndForeground) {
  SimDesktop sim;
  const WindowHandle a = sim.AddWindow(WindowAt({0, 0, 10, 10}, kRed));
  SimWindowSpec hiddenRequest = WindowAt({0, 0, 10, 10}, kRed);
  hiddenRequest.visible = false;
  const WindowHandle hidden = sim.AddWindow(hiddenRequest);
  SimWindowSpec minimisedRequest = WindowAt({0, 0, 10, 10}, kRed);
  minimisedRequest.minimised = true;
  const WindowHandle minimised = sim.AddWindow(minimisedRequest);
  const WindowHandle b = sim.AddWindow(WindowAt({0, 0, 10, 10}, kRed));
  const WindowHandle child = sim.AddWindow(WindowAt({0, 0, 5, 5}, kRed, b));

  using Handles = std::vector<WindowHandle>;
  // Topmost first, with the newest window on top. Hidden and minimised windows are listed,
  // children are not.
  EXPECT_EQ(sim.TopLevelWindows(), (Handles{b, minimised, hidden, a}));

  sim.SetForeground(a);  // the control side does not raise
  EXPECT_EQ(sim.ForegroundWindow(), a);
  EXPECT_EQ(sim.TopLevelWindows().front(), b);

  // Unlike SetForeground, this call also raises the window, and it accepts a minimised one.
  EXPECT_TRUE(sim.SetForegroundWindow(minimised));
  EXPECT_EQ(sim.ForegroundWindow(), minimised);
  EXPECT_EQ(sim.TopLevelWindows(), (Handles{minimised, b, hidden, a}));

  // A hidden window, a child, the desktop and an unknown handle are each turned down, and the
  // window in front before must stay there.
  for (WindowHandle refused : {hidden, child, sim.DesktopWindow(), WindowHandle{12345}}) {
    EXPECT_FALSE(sim.SetForegroundWindow(refused)) << refused;
    EXPECT_EQ(sim.ForegroundWindow(), minimised);
  }

  sim.Lower(minimised);
  sim.Raise(a);
  EXPECT_EQ(sim.TopLevelWindows(), (Handles{a, b, hidden, minimised}));

  ASSERT_TRUE(sim.Close(minimised));
  // No other window takes over when the foreground one is closed.
  EXPECT_EQ(sim.ForegroundWindow(), NoWindow);
  EXPECT_EQ(sim.TopLevelWindows(), (Handles{a, b, hidden}));
}

TEST(SimWindowsTest, DescendantsArePreOrderAndCloseTakesThemAlong) {
  SimDesktop sim;
  // The tree is root with b and c, b with d and e, and e with f; the names do not follow the order
  // of creation.
  const WindowHandle root = sim.AddWindow(WindowAt({0, 0, 100, 100}, kRed));
  const WindowHandle b = sim.AddWindow(WindowAt({0, 0, 50, 50}, kRed, root));
  const WindowHandle d = sim.AddWindow(WindowAt({0, 0, 10, 10}, kRed, b));
  const WindowHandle e = sim.AddWindow(WindowAt({10, 10, 20, 20}, kRed, b));
  const WindowHandle f = sim.AddWindow(WindowAt({10, 10, 15, 15}, kRed, e));
  const WindowHandle c = sim.AddWindow(WindowAt({50, 50, 60, 60}, kRed, root));
  const WindowHandle other = sim.AddWindow(WindowAt({0, 0, 5, 5}, kRed));

  using Handles = std::vector<WindowHandle>;
  // Each window is followed at once by its own descendants, and siblings come in the order they
  // were added.
  EXPECT_EQ(sim.DescendantWindows(root), (Handles{b, d, e, f, c}));
  EXPECT_EQ(sim.DescendantWindows(b), (Handles{d, e, f}));
  EXPECT_EQ(sim.DescendantWindows(f), Handles{});
  // Below the desktop, top-level windows come topmost first, so the newer one precedes root, while
  // the children inside keep their order of creation.
  EXPECT_EQ(sim.DescendantWindows(sim.DesktopWindow()), (Handles{other, root, b, d, e, f, c}));
  EXPECT_EQ(sim.ParentWindow(f), e);
  EXPECT_EQ(sim.ParentWindow(b), root);
  EXPECT_EQ(sim.ParentWindow(root), NoWindow);

  sim.SetVisible(root, false);
  EXPECT_FALSE(sim.IsWindowVisible(f));  // hidden with its ancestor
  sim.SetVisible(root, true);
  EXPECT_TRUE(sim.IsWindowVisible(f));

  ASSERT_TRUE(sim.Close(b));
  EXPECT_EQ(sim.DescendantWindows(root), Handles{c});
  // An odd value set beforehand, to show that a failed GetWindowRect leaves the caller's rectangle
  // alone.
  const Rect untouched{1, 2, 3, 4};
  for (WindowHandle gone : {b, d, e, f}) {
    EXPECT_FALSE(sim.IsWindow(gone));
    Rect rect = untouched;
    EXPECT_FALSE(sim.GetWindowRect(gone, rect));
    EXPECT_EQ(rect, untouched);
    EXPECT_EQ(sim.WindowTitle(gone), "");
  }
  // A second close fails because the handle is already gone, and the desktop itself can never be
  // closed.
  EXPECT_FALSE(sim.Close(b));
  EXPECT_FALSE(sim.Close(sim.DesktopWindow()));

  const WindowHandle fresh = sim.AddWindow(WindowAt({0, 0, 5, 5}, kRed));
  // Handles of closed windows are not given out again, so a stale one cannot come to mean a new
  // window.
  for (WindowHandle used : {root, b, c, d, e, f, other, sim.DesktopWindow(), NoWindow}) EXPECT_NE(fresh, used);
}

TEST(SimWindowsTest, DesktopWindowAndLookups) {
  SimDesktop sim;
  EXPECT_EQ(sim.ScreenSize(), (Size{1920, 1080}));
  const WindowHandle desktop = sim.DesktopWindow();
  EXPECT_NE(desktop, NoWindow);
  EXPECT_TRUE(sim.IsWindow(desktop));
  EXPECT_TRUE(sim.IsShellWindow(desktop));
  Rect rect;
  ASSERT_TRUE(sim.GetWindowRect(desktop, rect));
  EXPECT_EQ(rect, (Rect{0, 0, 1920, 1080}));
  EXPECT_TRUE(sim.TopLevelWindows().empty());
  EXPECT_EQ(sim.WindowFromPoint({500, 500}), desktop);

  SimWindowSpec game = WindowAt({1, 2, 3, 4}, kRed);
  game.className = "Game";
  game.title = "Slots";
  const WindowHandle g = sim.AddWindow(game);
  SimWindowSpec panel = WindowAt({0, 1040, 1920, 1080}, kRed);
  panel.className = "Game";
  panel.title = "Slots - panel";
  panel.shell = true;
  const WindowHandle p = sim.AddWindow(panel);
  // Same class and title as the game itself; being a child is what keeps it out of FindWindow.
  SimWindowSpec inner = game;
  inner.parent = g;
  sim.AddWindow(inner);  // a child never matches

  // Both strings must match in full: "Slot" does not find "Slots", nor does "Slots" stop at the
  // panel. The class name is also case-sensitive.
  EXPECT_EQ(sim.FindWindow("Game", "Slots"), g);
  EXPECT_EQ(sim.FindWindow("Game", "Slots - panel"), p);
  EXPECT_EQ(sim.FindWindow("game", "Slots"), NoWindow);
  EXPECT_EQ(sim.FindWindow("Game", "Slot"), NoWindow);
  EXPECT_FALSE(sim.IsShellWindow(g));
  EXPECT_TRUE(sim.IsShellWindow(p));

  sim.SetTitle(g, "Slots 2");
  sim.SetClassName(g, "Other");
  EXPECT_EQ(sim.FindWindow("Other", "Slots 2"), g);
  EXPECT_EQ(sim.WindowClass(g), "Other");
}

// ---- Browser rule ------------------------------------------------------------------

TEST(WindowsBrowserRuleTest, ClassNames) {
  // A known class name counts anywhere within the window's class, in exact case. That is why a
  // name ending in _10 passes, since it contains the one ending in _1, while _0 fails.
  const struct {
    const char* className;
    bool browser;
  } cases[] = {
      {"IEFrame", true},
      {"Chrome_WidgetWin_1", true},
      {"MozillaWindowClass", true},
      {"xxMozillaWindowClassxx", true},
      {"Chrome_WidgetWin_10", true},
      {"Chrome_WidgetWin_0", false},
      {"ieframe", false},
      {"MOZILLAWINDOWCLASS", false},
      {"Notepad", false},
      {"", false},
      {"ApplicationFrameWindow", false},  // no descendant shows the browser
  };
  SimDesktop sim;
  for (const auto& c : cases) {
    SimWindowSpec request = WindowAt({0, 0, 10, 10}, kRed);
    request.className = c.className;
    EXPECT_EQ(sim.IsBrowserWindow(sim.AddWindow(request)), c.browser) << '"' << c.className << '"';
  }
}

// The title is sought in any case, unlike the class names, and at any depth: an untitled window
// sits between the frame and the titled one. The frame's own title does not count.
TEST(WindowsBrowserRuleTest, AppFrameNeedsADescendantTitledForTheBrowser) {
  const struct {
    const char* frameClass;
    const char* frameTitle;
    const char* grandchildTitle;
    bool browser;
  } cases[] = {
      {"ApplicationFrameWindow", "", "Start page - Microsoft Edge", true},
      {"ApplicationFrameWindow", "", "microsoft edge", true},
      {"xApplicationFrameWindow", "", "MICROSOFT EDGE", true},
      {"ApplicationFrameWindow", "", "Microsoft Ed", false},
      {"ApplicationFrameWindow", "Microsoft Edge", "Calculator", false},  // the frame's own title
      {"CoreWindow", "", "Microsoft Edge", false},
  };
  for (const auto& c : cases) {
    // A fresh desktop for each case, so that no titled window from an earlier one is around.
    SimDesktop sim{{200, 200}};
    SimWindowSpec frame = WindowAt({0, 0, 100, 100}, kRed);
    frame.className = c.frameClass;
    frame.title = c.frameTitle;
    const WindowHandle f = sim.AddWindow(frame);
    const WindowHandle bar = sim.AddWindow(WindowAt({0, 0, 100, 10}, kRed, f));  // untitled
    SimWindowSpec core = WindowAt({0, 10, 100, 100}, kRed, bar);
    core.title = c.grandchildTitle;
    sim.AddWindow(core);
    EXPECT_EQ(sim.IsBrowserWindow(f), c.browser) << c.frameClass << " / " << c.grandchildTitle;
  }
}

// ---- Pointer and keyboard ----------------------------------------------------------

TEST(SimInputTest, SyntheticEventsAreLoggedInOrderWithTheirTimes) {
  SimDesktop sim{{100, 80}};
  const WindowHandle w = sim.AddWindow(WindowAt({0, 0, 10, 10}, kRed));
  sim.Sleep(5);
  EXPECT_TRUE(sim.SendMouseMove({10, 20}));
  sim.Sleep(3);
  EXPECT_TRUE(sim.SendMouseButton(MouseButton::Left, true));
  EXPECT_TRUE(sim.SendMouseButton(MouseButton::Left, false));
  EXPECT_TRUE(sim.SendKey(Key::Control, true));
  // Positions are clamped to the 100 by 80 screen: (500, -4) becomes (99, 0), and the later move
  // to (-3, 200) becomes (0, 79). The log must hold the clamped place.
  sim.SetCursorPos({500, -4});
  EXPECT_TRUE(sim.SendMouseMove({-3, 200}));
  sim.DrawFrame(w, {1, 2, 3, 4}, kBlue);

  const std::vector<SimEvent>& log = sim.Events();
  // Asserted, because the checks below index the log up to entry 6.
  ASSERT_EQ(log.size(), 7U);
  // Times are 5 and then 5 + 3 = 8, as only Sleep moves the clock. The seventh event, the drawn
  // frame, has fields of its own and is checked after the loop.
  const struct {
    SimEventKind kind;
    std::uint64_t time;
    Point position;
    bool down;
  } expected[] = {
      {SimEventKind::Move, 5, {10, 20}, false},   {SimEventKind::Button, 8, {10, 20}, true},
      {SimEventKind::Button, 8, {10, 20}, false}, {SimEventKind::Key, 8, {10, 20}, true},
      {SimEventKind::CursorSet, 8, {99, 0}, false}, {SimEventKind::Move, 8, {0, 79}, false},
  };
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(log[i].kind, expected[i].kind);
    EXPECT_EQ(log[i].time, expected[i].time);
    EXPECT_EQ(log[i].position, expected[i].position);
    EXPECT_EQ(log[i].down, expected[i].down);
  }
  EXPECT_EQ(log[1].button, MouseButton::Left);
  EXPECT_EQ(log[3].key, Key::Control);
  EXPECT_EQ(log[6].kind, SimEventKind::Frame);
  EXPECT_EQ(log[6].window, w);
  EXPECT_EQ(log[6].rect, (Rect{1, 2, 3, 4}));
  EXPECT_EQ(log[6].colour, kBlue);
  EXPECT_EQ(sim.CursorPos(), (Point{0, 79}));

  sim.ClearEvents();
  EXPECT_TRUE(sim.Events().empty());
}

TEST(SimInputTest, UserAndSyntheticInputShareTheHeldState) {
  SimDesktop sim;
  // These calls play the user: they change the same state that the program's input changes, but
  // leave no events.
  sim.HoldButton(MouseButton::Right, true);
  sim.HoldKey(Key::Control, true);
  sim.PlaceCursor({40, 50});
  sim.SetButtonsSwapped(true);
  EXPECT_TRUE(sim.Events().empty());  // the user's doing, not synthetic
  EXPECT_TRUE(sim.IsButtonDown(MouseButton::Right));
  EXPECT_FALSE(sim.IsButtonDown(MouseButton::Left));
  EXPECT_TRUE(sim.IsKeyDown(Key::Control));
  EXPECT_FALSE(sim.IsKeyDown(Key::Digit0));
  EXPECT_EQ(sim.CursorPos(), (Point{40, 50}));
  EXPECT_TRUE(sim.ButtonsSwapped());

  sim.SendMouseButton(MouseButton::Right, false);  // a synthetic release lifts the user's hold
  sim.SendMouseButton(MouseButton::Middle, true);
  sim.SendKey(Key::Digit0, true);
  sim.SendKey(Key::Control, false);
  EXPECT_FALSE(sim.IsButtonDown(MouseButton::Right));
  EXPECT_TRUE(sim.IsButtonDown(MouseButton::Middle));
  EXPECT_TRUE(sim.IsKeyDown(Key::Digit0));
  EXPECT_FALSE(sim.IsKeyDown(Key::Control));
  // Only the four Send calls are logged. The first carries (40, 50), the place where the user put
  // the pointer.
  EXPECT_EQ(sim.Events().size(), 4U);
  EXPECT_EQ(sim.Events()[0].position, (Point{40, 50}));
}

TEST(SimInputTest, ListenerSeesEachEventAfterTheStateChanged) {
  SimDesktop sim;
  const WindowHandle game = sim.AddWindow(WindowAt({0, 0, 400, 300}, kRed));
  const WindowHandle button = sim.AddWindow(WindowAt({100, 100, 150, 120}, kGreen, game));

  // A scripted game: a click released on its button starts a spin.
  int spins = 0;
  std::vector<bool> heldAtEvent;
  // Runs inside the Send call, so it can question the desktop and paint on it at once. Moves are
  // skipped, as it counts only button events.
  sim.AddInputListener([&](const SimEvent& e) {
    if (e.kind != SimEventKind::Button) return;
    // Asked during the event: a press must already read as held and a release as lifted.
    heldAtEvent.push_back(sim.IsButtonDown(e.button));
    if (e.button == MouseButton::Left && !e.down && sim.WindowFromPoint(sim.CursorPos()) == button) {
      ++spins;
      sim.Pixels(button).Fill(kYellow);
    }
  });

  // The button covers columns 100 to 149 and rows 100 to 119, so the first and last points hit it,
  // the last one on its corner pixel, and the middle one hits only the game: two spins.
  for (Point p : {Point{120, 110}, Point{200, 200}, Point{149, 119}}) {
    sim.SendMouseMove(p);
    sim.SendMouseButton(MouseButton::Left, true);
    sim.SendMouseButton(MouseButton::Left, false);
  }
  sim.SendMouseMove({120, 110});
  // A right click on the button starts no spin but adds the fourth press and release pair to
  // heldAtEvent.
  sim.SendMouseButton(MouseButton::Right, true);
  sim.SendMouseButton(MouseButton::Right, false);

  EXPECT_EQ(spins, 2);
  EXPECT_EQ(heldAtEvent, (std::vector<bool>{true, false, true, false, true, false, true, false}));
  PlatformBitmap shot;
  // The fill made by the listener is visible to the next capture without any further step.
  ASSERT_TRUE(sim.CaptureScreen(120, 110, 1, 1, shot));
  EXPECT_EQ(shot.GetPixel(0, 0), kYellow);
}

// ---- Time --------------------------------------------------------------------------

TEST(SimClockTest, WorldEventsRunInTimeOrderAtTheirTimes) {
  SimDesktop sim;
  std::vector<std::pair<std::string, std::uint64_t>> ran;
  // The name is copied into the returned function, as it has to outlive this call; the list and
  // the desktop are shared by reference.
  auto record = [&](std::string name) {
    return [&ran, &sim, name] { ran.emplace_back(name, sim.Now()); };
  };
  sim.At(30, record("late"));
  sim.At(20, record("b1"));
  // Schedules another event while running. It falls due at 10 + 5 = 15, still within the same
  // Sleep, and must run in its turn before the ones at 20.
  sim.After(10, [&] {
    ran.emplace_back("a", sim.Now());
    sim.After(5, record("chained"));
  });
  sim.At(20, record("b2"));

  sim.Sleep(25);
  using Ran = std::vector<std::pair<std::string, std::uint64_t>>;
  // Events due at the same time keep the order in which they were added, and the one at 30 is
  // still waiting.
  EXPECT_EQ(ran, (Ran{{"a", 10}, {"chained", 15}, {"b1", 20}, {"b2", 20}}));
  EXPECT_EQ(sim.Now(), 25U);

  // Time 3 has passed already, so the event runs as soon as the clock is next moved and sees 25:
  // the clock never goes back.
  sim.At(3, record("overdue"));
  sim.Advance(10);
  EXPECT_EQ(ran, (Ran{{"a", 10}, {"chained", 15}, {"b1", 20}, {"b2", 20}, {"overdue", 25}, {"late", 30}}));
  EXPECT_EQ(sim.Now(), 35U);
}

TEST(SimClockTest, TickCountWrapsAndLocalTimeFollowsTheClock) {
  SimDesktop sim;
  const auto base = std::chrono::system_clock::time_point{} + std::chrono::hours(24 * 365 * 30);
  sim.SetLocalTimeBase(base);
  sim.SetTickBase(0xFFFF'FFF0U);
  EXPECT_EQ(sim.TickCount(), 0xFFFF'FFF0U);
  // 0xFFFFFFF0 + 0x20 exceeds 32 bits and leaves 0x10.
  sim.Sleep(0x20);
  EXPECT_EQ(sim.TickCount(), 0x10U);
  EXPECT_EQ(sim.TickCount() - 0xFFFF'FFF0U, 0x20U);  // differences survive the wrap
  EXPECT_EQ(sim.LocalTime() - base, std::chrono::milliseconds(0x20));
}

TEST(SimClockTest, TimersAndMessagesRunOnlyInsidePumpMessages) {
  SimDesktop sim;
  std::vector<std::string> ran;
  sim.SetTimer(1, 100, [&] { ran.push_back("t1"); });
  // A message posted while messages are being served waits for the next pump, so m2 is missing
  // from the first result.
  sim.Post([&] {
    ran.push_back("m1");
    sim.Post([&] { ran.push_back("m2"); });
  });

  sim.Sleep(1000);
  EXPECT_TRUE(ran.empty());
  sim.PumpMessages();
  // Messages come before timers, and ten elapsed periods of 100 still give a single call.
  EXPECT_EQ(ran, (std::vector<std::string>{"m1", "t1"}));  // once, however many periods passed
  sim.PumpMessages();
  EXPECT_EQ(ran, (std::vector<std::string>{"m1", "t1", "m2"}));

  ran.clear();
  // The next period counts from the pump at 1000, not from the timer's start: nothing happens at
  // 1099, and the timer fires at 1100.
  sim.Sleep(99);
  sim.PumpMessages();
  EXPECT_TRUE(ran.empty());
  sim.Sleep(1);
  sim.PumpMessages();
  EXPECT_EQ(ran, std::vector<std::string>{"t1"});

  ran.clear();
  // Setting an id that is already in use replaces its callback and period, so "t1" no longer
  // appears.
  sim.SetTimer(1, 50, [&] { ran.push_back("replaced"); });
  sim.SetTimer(2, 50, [&] {
    ran.push_back("t2");
    // A timer may stop itself from within its own callback; only the other one runs in the second
    // round.
    sim.KillTimer(2);
  });
  sim.Sleep(50);
  sim.PumpMessages();
  sim.Sleep(50);
  sim.PumpMessages();
  EXPECT_EQ(ran, (std::vector<std::string>{"replaced", "t2", "replaced"}));
}

TEST(SimClockTest, RunForJumpsStraightToWhatIsDue) {
  SimDesktop sim;
  std::vector<std::uint64_t> fired;
  sim.SetTimer(7, 60'007, [&] { fired.push_back(sim.Now()); });
  std::uint64_t sawWorld = 0;
  sim.At(90'500, [&] { sawWorld = sim.Now(); });

  sim.RunFor(3'600'000);
  // 59 * 60,007 = 3,540,413 lies within the hour and the sixtieth call, at 3,600,420, would not.
  // Each call must see its exact due time, with no rounding to coarser steps.
  ASSERT_EQ(fired.size(), 59U);
  for (std::size_t i = 0; i < fired.size(); ++i) EXPECT_EQ(fired[i], (i + 1) * 60'007) << i;
  EXPECT_EQ(sawWorld, 90'500U);
  EXPECT_EQ(sim.Now(), 3'600'000U);

  bool spinDone = false;
  sim.After(12'345, [&] { spinDone = true; });
  // Stops at the moment the condition holds, 12,345 after the hour, without using up the limit of
  // 100,000.
  EXPECT_TRUE(sim.RunUntil([&] { return spinDone; }, 100'000));
  EXPECT_EQ(sim.Now(), 3'612'345U);

  // A condition that never holds uses the whole limit, so the clock ends exactly 5,000 later and
  // the result is false.
  EXPECT_FALSE(sim.RunUntil([] { return false; }, 5'000));
  EXPECT_EQ(sim.Now(), 3'617'345U);
}

}  // namespace
}  // namespace zelbo
