/*
 * Runs the game screen against a simulated desktop, where a test paints a browser page with a game
 * on it and checks what is found, read and pressed. A search takes a snapshot of the window and
 * fixes the game's origin; the click points and the readings all hang on that origin, so a test
 * that calls a single reader directly searches first, while reading the whole state does its own
 * search. Input is checked through the desktop's event record. Time is simulated too, so delays
 * are exact and cost no waiting.
 */
#include "play/GameScreen.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/sim/SimDesktop.h"
#include "play/GameGeometry.h"
#include "tests/support/GameScene.h"
#include "tests/support/TempFolder.h"

namespace zelbo {
namespace {

using test::Anchor;
using test::GameLook;

// The corner is not at (0, 0), so mixing up window and screen coordinates gives a wrong point.
constexpr Rect BrowserRect{100, 50, 1300, 900};  // 1200 x 850

// Sets up one browser window in front and a game screen that watches it. The members are built in
// the order declared, and that order matters: the log needs the folder, the input needs the
// desktop, the random source and the log, and the screen needs the input and the log.
class GameScreenTest : public ::testing::Test {
 protected:
  GameScreenTest() {
    browser = desktop.AddWindow({.className = "Chrome_WidgetWin_1", .title = "Slots - Browser", .rect = BrowserRect});
    desktop.SetForeground(browser);
  }

  // Shows the game with its origin at `origin` in window coordinates.
  void Show(Point origin, const GameLook& look = {}) {
    // The page is drawn anew each time, so nothing of an earlier look stays behind.
    PlatformBitmap page = test::BrowserPage(BrowserRect.Width(), BrowserRect.Height());
    test::DrawGame(page, origin, look);
    desktop.Pixels(browser) = std::move(page);
  }

  // Searches until the game is located or `searches` have failed.
  int SearchesToLocate(int searches = 6) {
    // One call makes one step of the search cycle, so the count tells which step found the game; 0
    // means none did.
    for (int i = 1; i <= searches; ++i)
      if (screen.LocateGame()) return i;
    return 0;
  }

  test::TempFolder temp;
  const std::filesystem::path folder = temp.Path();
  SimDesktop desktop;
  Random random{7};
  DebugLog log{folder / "debug.log"};
  SyntheticInput input{desktop, desktop, random, &log};
  GameScreen screen{input, log, folder};
  WindowHandle browser = NoWindow;
};

// ---- Locator ------------------------------------------------------------------------

TEST_F(GameScreenTest, EachQuarterAndBandIsSearchedInTurn) {
  // W = 1200, H = 850: the quarters split at (600, 425); the bands are 60 pixels wide.
  struct Case { Point origin; int searches; };
  // (300, 200) lies left of 600 and above 425, the first quarter. The order is then top right,
  // bottom left, bottom right.
  for (Case c : {Case{{300, 200}, 1}, {{900, 200}, 2}, {{250, 600}, 3}, {{900, 620}, 4}}) {
    Show(c.origin);
    // A new screen for each case, because one that has located the game goes on searching near its
    // last match instead of at the first quarter.
    GameScreen s{input, log, folder};
    int found = 0;
    for (int i = 1; i <= 6 && !found; ++i)
      if (s.LocateGame()) found = i;
    EXPECT_EQ(found, c.searches) << c.origin.x << "," << c.origin.y;
    EXPECT_EQ((Point{s.originX, s.originY}), c.origin);
    EXPECT_TRUE(s.IsLocated());
  }
}

TEST_F(GameScreenTest, ClickPointsFollowTheOrigin) {
  Show({300, 200});
  ASSERT_EQ(SearchesToLocate(), 1);
  // The offset from the origin is fixed: (300 + 220, 200 + 87) for Spin.
  EXPECT_EQ(screen.clickPoints[Spin], (Point{520, 287}));
  EXPECT_EQ(screen.clickPoints[BetOne], (Point{408, 377}));
  EXPECT_EQ(screen.clickPoints[BetMax], (Point{408, 417}));
  // Entry 3 has no button; in the state string that position holds the bet level.
  EXPECT_EQ(screen.clickPoints[3], (Point{0, 0}));
  EXPECT_EQ(screen.clickPoints[Play], (Point{269, 339}));
  EXPECT_EQ(screen.clickPoints[Button5], (Point{301, 371}));
  // Until a state reading finds the anchor button itself, its entry is the same point as Button5.
  EXPECT_EQ(screen.clickPoints[AnchorButton], (Point{301, 371}));
  EXPECT_TRUE(screen.Locator().anchorInLeftThird) << "300 < 1200 / 3";
}

TEST_F(GameScreenTest, LocatedSearchesFollowThePageAndAResizeStartsOver) {
  Show({700, 620});
  ASSERT_EQ(SearchesToLocate(), 4);
  EXPECT_FALSE(screen.Locator().anchorInLeftThird);
  // The page scrolls a little: the search near the last match follows it.
  Show({712, 610});
  ASSERT_TRUE(screen.LocateGame());
  // Phase 7 is the search near the last match, outside the cycle of quarters and bands.
  EXPECT_EQ(screen.Locator().searchPhase, 7);
  EXPECT_EQ((Point{screen.originX, screen.originY}), (Point{712, 610}));
  // Moving the window keeps the search near the last match.
  desktop.SetRect(browser, {150, 60, 1350, 910});
  // The window is still 1200 x 850, only moved by (50, 10). The origin is in window coordinates,
  // so the same page gives the same origin.
  Show({712, 610});
  ASSERT_TRUE(screen.LocateGame());
  EXPECT_EQ(screen.Locator().searchPhase, 7);
  // A resize starts the cycle again at the top-left quarter, where there is no game.
  desktop.SetRect(browser, {150, 60, 1360, 910});
  // Now 1210 wide; ten pixels of growth are enough to drop the last match.
  Show({712, 610});
  EXPECT_FALSE(screen.LocateGame());
  EXPECT_EQ(screen.Locator().searchPhase, 1);
  EXPECT_FALSE(screen.IsLocated());
  EXPECT_EQ((Point{screen.originX, screen.originY}), (Point{0, 0}));
}

TEST_F(GameScreenTest, RejectedStripesFallBackToThePatches) {
  struct Case { GameLook look; Point extraShade; bool located; };
  GameLook noDark;
  noDark.anchorDark = false;
  GameLook noOrange;
  noOrange.anchorOrange = false;
  for (const Case& c : {Case{noDark, {0, 0}, false}, {noOrange, {0, 0}, false}, {noDark, {420, 300}, true},
                        {noOrange, {420, 300}, true}}) {
    // The stripe counts only with its dark and orange parts. With either missing the search goes
    // on to the fallback templates, and fails if none is on the page.
    GameScreen s{input, log, folder};
    PlatformBitmap page = test::BrowserPage(BrowserRect.Width(), BrowserRect.Height());
    test::DrawGame(page, {300, 200}, c.look);
    if (c.located) test::DrawTemplateCentred(page, game::FallbackShade, c.extraShade);
    desktop.Pixels(browser) = std::move(page);
    EXPECT_EQ(s.LocateGame(), c.located);
    const Point lastMatch = c.located ? c.extraShade : Point{300, 200};
    // A refused stripe is still recorded, so a last match alone does not mean that the game was
    // located.
    EXPECT_EQ(s.Locator().lastMatch, lastMatch) << "the stripe was found, then refused";
    if (c.located) {
      // The shade template has its centre on the origin, so the two points are equal.
      EXPECT_EQ((Point{s.originX, s.originY}), c.extraShade);
    }
    EXPECT_FALSE(s.Locator().anchorInLeftThird);
    EXPECT_EQ(s.Screen().ColourTolerance, 0);
  }
}

TEST_F(GameScreenTest, FallbackAnchorsPlaceTheOriginAtTheirOffsets) {
  for (Anchor anchor : {Anchor::Patch, Anchor::Shade, Anchor::Corner}) {
    for (int stripe : {998, 997, 996}) {
      GameScreen s{input, log, folder};
      GameLook look;
      look.anchor = anchor;
      look.stripe = stripe;
      Show({400, 220}, look);
      EXPECT_TRUE(s.LocateGame());
      EXPECT_EQ((Point{s.originX, s.originY}), (Point{400, 220})) << int(anchor);
      // 400 is not below 1200 / 3 = 400.
      EXPECT_FALSE(s.Locator().anchorInLeftThird);
    }
  }
  // Each stripe works as the anchor.
  for (int stripe : {998, 997, 996}) {
    GameScreen s{input, log, folder};
    GameLook look;
    look.stripe = stripe;
    Show({400, 220}, look);
    EXPECT_TRUE(s.LocateGame()) << stripe;
  }
}

TEST_F(GameScreenTest, AnOriginOnTheTopRowIsFoundButNotLocated) {
  GameLook look;
  look.anchor = Anchor::Patch;
  PlatformBitmap page = test::BrowserPage(BrowserRect.Width(), BrowserRect.Height());
  test::DrawTemplateCentred(page, game::FallbackPatch, {200, 10});  // origin (378, 0)
  desktop.Pixels(browser) = std::move(page);
  EXPECT_TRUE(screen.LocateGame());
  // A failed search resets the origin to (0, 0), and a y of 0 counts as no origin. A game right at
  // the top edge is therefore found, yet the readers treat it as absent and return 0.
  EXPECT_FALSE(screen.IsLocated());
  EXPECT_EQ(screen.ReadBetLevel(), 0);
  EXPECT_EQ(screen.ReadWinAmount(), 0);
}

TEST_F(GameScreenTest, AHeldButtonRepeatsTheLastOutcomeWithoutASnapshot) {
  Show({300, 200});
  ASSERT_TRUE(screen.LocateGame());
  const std::string state = screen.GetGameState();
  const Colour before = screen.Screen().SnapshotBitmap.GetPixel(300, 200);
  // The game is wiped from the page. A fresh snapshot would fail the search and change the pixel
  // at the origin, so the unchanged answers prove that none was taken.
  desktop.Pixels(browser).Fill(Rgb(1, 2, 3));
  desktop.HoldButton(MouseButton::Left, true);
  EXPECT_TRUE(screen.LocateGame());
  EXPECT_EQ(screen.GetGameState(), state);
  EXPECT_EQ(screen.Screen().SnapshotBitmap.GetPixel(300, 200), before);
  desktop.HoldButton(MouseButton::Left, false);
  // With the button up the next call looks again and finds the page empty.
  EXPECT_FALSE(screen.LocateGame());
  EXPECT_EQ(screen.GetGameState(), NoGameState());
  EXPECT_EQ(NoGameState(), std::string(250, '.'));
}

TEST_F(GameScreenTest, ZoomResetGoesToANewBrowserWindowOnceInFrontForThreeSeconds) {
  Show({300, 200});
  auto keys = [&] {
    int n = 0;
    // Counts key presses and releases alike, so one Ctrl+0 chord makes four.
    for (const SimEvent& e : desktop.Events()) n += e.kind == SimEventKind::Key;
    return n;
  };
  desktop.SetForeground(NoWindow);
  screen.LocateGame();
  desktop.Advance(3500);
  screen.LocateGame();
  EXPECT_EQ(keys(), 0) << "not in front";
  EXPECT_TRUE(screen.Locator().zoomResetPending);
  desktop.SetForeground(browser);
  // The keys go out at once: the 3500 ms that passed while the window was behind count towards the
  // three seconds.
  screen.LocateGame();
  ASSERT_EQ(keys(), 4);
  const auto& e = desktop.Events();
  std::vector<std::pair<Key, bool>> chord;
  for (const SimEvent& ev : e)
    if (ev.kind == SimEventKind::Key) chord.emplace_back(ev.key, ev.down);
  // Control must go down first and come up last, or the digit would reach the page as a plain 0.
  EXPECT_EQ(chord, (std::vector<std::pair<Key, bool>>{
                       {Key::Control, true}, {Key::Digit0, true}, {Key::Digit0, false}, {Key::Control, false}}));
  desktop.Advance(5000);
  screen.LocateGame();
  EXPECT_EQ(keys(), 4) << "once per window";

  // Too early, then on time; and a window that is no browser gets nothing.
  const WindowHandle other = desktop.AddWindow({.className = "SomeEditor", .title = "Notes", .rect = BrowserRect});
  desktop.SetForeground(other);
  GameScreen fresh{input, log, folder};
  fresh.LocateGame();
  desktop.Advance(2999);
  fresh.LocateGame();
  EXPECT_TRUE(fresh.Locator().zoomResetPending);
  // At exactly 3000 ms the pending reset is settled even for a window that is no browser, but the
  // key count stays at 4.
  desktop.Advance(1);
  fresh.LocateGame();
  EXPECT_FALSE(fresh.Locator().zoomResetPending);
  EXPECT_EQ(keys(), 4);
}

TEST_F(GameScreenTest, TheConfirmedWindowIsKeptUnderOtherWindowsUntilItGoes) {
  Show({300, 200});
  ASSERT_TRUE(screen.LocateGame());
  // The first search only finds the origin. The second checks that the screen at that point
  // belongs to the browser, and only then is the window remembered.
  ASSERT_TRUE(screen.LocateGame());  // confirms: the origin's point shows the browser
  EXPECT_EQ(screen.Locator().rememberedWindow, browser);
  const WindowHandle editor = desktop.AddWindow({.title = "Editor", .rect = {0, 0, 1920, 1080}});
  // The editor covers the whole browser, but a confirmed window is kept without looking again at
  // what lies on top.
  EXPECT_TRUE(screen.PickGameWindow());
  EXPECT_EQ(screen.gameWindow, browser);

  // Minimised, it is forgotten at the next pick, and the origin goes with it.
  desktop.SetMinimised(browser, true);
  EXPECT_FALSE(screen.LocateGame());
  EXPECT_EQ(screen.Locator().rememberedWindow, NoWindow);
  EXPECT_EQ((Point{screen.originX, screen.originY}), (Point{0, 0}));
  EXPECT_TRUE(screen.PickGameWindow());
  EXPECT_EQ(screen.gameWindow, editor) << "then the topmost candidate, on trust";
}

TEST_F(GameScreenTest, AnOriginCoveredAtConfirmationFailsThePick) {
  Show({300, 200});
  ASSERT_TRUE(screen.LocateGame());
  // A window too small to be a candidate covers the origin's screen point (400, 250).
  desktop.AddWindow({.title = "Tip", .rect = {380, 230, 420, 270}});
  // Unlike a remembered window, one still awaiting confirmation is given up when something covers
  // its origin, and the origin is cleared with it.
  EXPECT_FALSE(screen.LocateGame());
  EXPECT_EQ(screen.gameWindow, NoWindow);
  EXPECT_EQ((Point{screen.originX, screen.originY}), (Point{0, 0}));
}

// ---- State reading --------------------------------------------------------------------

TEST_F(GameScreenTest, StateStringsOfTypicalScreens) {
  // Positions 0 to 2 stand for the spin and two bet buttons, 3 is the bet level, 4 Play, 5 Button5
  // and 6 the anchor button. A dot means not seen.
  struct Case { const char* name; GameLook look; const char* state; };
  GameLook waiting;
  GameLook alternate;
  alternate.alternateMarkers = true;
  alternate.play = alternate.button5 = true;
  GameLook spinning;
  spinning.betOne = spinning.betMax = spinning.spin = false;
  spinning.betLevel = 3;
  GameLook start;
  start.spin = start.betOne = start.betMax = false;
  start.play = true;
  // With no level on the page the digit becomes 0.
  start.betLevel.reset();
  start.anchor = Anchor::Shade;
  GameLook twelve;
  // Only the first digit of 12 enters the string, which keeps the later positions where they
  // belong.
  twelve.betLevel = 12;
  for (const Case& c : {Case{"waiting", waiting, "XXX5..X"}, {"alternate", alternate, "XXX5XXX"},
                        {"spinning", spinning, "...3..X"}, {"start", start, "...0X.."},
                        {"two digits", twelve, "XXX1..X"}}) {
    GameScreen s{input, log, folder};
    Show({300, 200}, c.look);
    EXPECT_EQ(s.GetGameState(), c.state) << c.name;
    EXPECT_EQ(s.Screen().ColourTolerance, 0);
  }
}

TEST_F(GameScreenTest, DigitStripsReadEveryDigitIncludingNine) {
  // Between them the values use all ten digits and run from one to six digits in length.
  for (int value : {0, 1, 7, 9, 10, 129, 4096, 35802, 999999}) {
    GameLook look;
    look.winAmount = value;
    Show({300, 200}, look);
    ASSERT_TRUE(screen.LocateGame());
    EXPECT_EQ(screen.ReadWinAmount(), value);
  }
  GameLook blank;
  blank.betLevel.reset();
  Show({300, 200}, blank);
  ASSERT_TRUE(screen.LocateGame());
  // A blank strip reads as 0, just like a real zero, so callers cannot tell the two apart.
  EXPECT_EQ(screen.ReadBetLevel(), 0);
}

TEST_F(GameScreenTest, WinsCountOnceAfterTheBanner) {
  GameLook banner;
  banner.banner = true;
  GameLook amount;
  amount.winAmount = 120;
  GameLook nothing;

  Show({300, 200}, amount);
  screen.GetGameState();
  EXPECT_EQ(screen.Reading().winTotal, 120) << "the banner counts as seen before the first read";
  screen.GetGameState();
  EXPECT_EQ(screen.Reading().winTotal, 120) << "no banner at the previous read";
  Show({300, 200}, banner);
  screen.GetGameState();
  EXPECT_TRUE(screen.Reading().bannerSeen);
  Show({300, 200}, amount);
  screen.GetGameState();
  // The amount stays on screen over many readings. Only the first one after the banner adds it,
  // 120 + 120 = 240, and this second one must not.
  screen.GetGameState();
  EXPECT_EQ(screen.Reading().winTotal, 240);
  Show({300, 200}, nothing);
  screen.GetGameState();
  EXPECT_EQ(screen.Reading().winTotal, 240);
}

TEST_F(GameScreenTest, TheTextValueIsReadBehindItsTriggerUntilTaken) {
  GameLook look;
  look.textTrigger = true;
  look.text = "1500";
  Show({300, 200}, look);
  screen.GetGameState();
  EXPECT_EQ(screen.Reading().textValue, 1500);
  look.text = "20";
  Show({300, 200}, look);
  screen.GetGameState();
  EXPECT_EQ(screen.Reading().textValue, 1500) << "not read again while a value is pending";
  // Setting the value to 0 is how a reader takes it; until then a new text is ignored.
  screen.Reading().textValue = 0;
  screen.GetGameState();
  EXPECT_EQ(screen.Reading().textValue, 20);
  look.textTrigger = false;
  look.text = "777";
  Show({300, 200}, look);
  screen.Reading().textValue = 0;
  screen.GetGameState();
  EXPECT_EQ(screen.Reading().textValue, 0) << "no trigger, no reading";
}

TEST_F(GameScreenTest, TheAnchorButtonMovesItsClickPoint) {
  Show({300, 200});
  EXPECT_EQ(screen.GetGameState()[6], 'X');
  // The button was found 90 pixels right of the origin, and its real place replaces the computed
  // (301, 371).
  EXPECT_EQ(screen.clickPoints[AnchorButton], (Point{390, 200}));
  // Without the button the entry keeps what the search computed from the origin.
  GameLook hidden;
  hidden.anchor = Anchor::Shade;
  Show({300, 200}, hidden);
  EXPECT_EQ(screen.GetGameState()[6], '.');
  EXPECT_EQ(screen.clickPoints[AnchorButton], (Point{301, 371}));
}

// ---- Move player ----------------------------------------------------------------------

class PlayMovesTest : public GameScreenTest {
 protected:
  // EXPECT rather than ASSERT, since the ASSERT macros return from the function and cannot be used
  // in a constructor. Without play.running the player presses nothing, and a speed of 4 gives
  // waits of 400 ms.
  PlayMovesTest() {
    Show({300, 200});
    EXPECT_TRUE(screen.LocateGame());
    play.running = true;
    settings.playSpeed = 4;
  }
  // Times and window points of the presses.
  std::vector<std::pair<std::uint64_t, Point>> Presses() const {
    std::vector<std::pair<std::uint64_t, Point>> out;
    for (const SimEvent& e : desktop.Events())
      if (e.kind == SimEventKind::Button && e.down)
        out.emplace_back(e.time, Point{e.position.x - BrowserRect.left, e.position.y - BrowserRect.top});
    return out;
  }
  PlayState play;
  Settings settings;
};

TEST_F(PlayMovesTest, PressesTheListPacedBySpeed) {
  desktop.ClearEvents();
  EXPECT_TRUE(screen.PlayMoves({BetOne, BetOne, Spin}, play, settings));
  const auto presses = Presses();
  ASSERT_EQ(presses.size(), 3u);
  EXPECT_EQ(presses[0].second, screen.clickPoints[BetOne]);
  EXPECT_EQ(presses[2].second, screen.clickPoints[Spin]);
  // Two waits of 400 ms, plus the click's own hold between the presses.
  for (int i = 1; i < 3; ++i) {
    const auto gap = presses[std::size_t(i)].first - presses[std::size_t(i) - 1].first;
    // 400 ms of waiting plus 8 to 15 ms for which the click holds the button.
    EXPECT_GE(gap, 408u);
    EXPECT_LE(gap, 415u);
  }
  EXPECT_EQ(desktop.CursorPos(), (Point{0, 0})) << "the pointer is put back";
}

TEST_F(PlayMovesTest, PlayHintPressesOnlyTheFirstMove) {
  play.singleMove = true;
  desktop.SetForeground(NoWindow);  // a Play Hint clicks even behind other windows
  desktop.ClearEvents();
  const std::uint64_t start = desktop.Now();
  screen.PlayMoves({BetOne, BetOne, Spin}, play, settings);
  ASSERT_EQ(Presses().size(), 1u);
  EXPECT_GE(desktop.Now() - start, 400u) << "one pacing wait after it";
}

TEST_F(PlayMovesTest, AUserPressAsThePointerArrivesIsLeftAlone) {
  // The user's hand presses (on STOP, say) just as our move has taken the pointer to the
  // second button: nothing of ours is pressed into that press, and the pointer goes back.
  int moves = 0;
  desktop.AddInputListener([&](const SimEvent& e) {
    // The first move goes to the first button, the second brings the pointer back, and the third
    // arrives at the second button.
    if (e.kind == SimEventKind::Move && ++moves == 3) desktop.HoldButton(MouseButton::Left, true);
  });
  desktop.ClearEvents();
  screen.PlayMoves({BetOne, BetOne, Spin}, play, settings);
  // The one press is our first BetOne; a button held through HoldButton is not recorded as a
  // press.
  EXPECT_EQ(Presses().size(), 1u);
  EXPECT_EQ(desktop.CursorPos(), (Point{0, 0}));
}

TEST_F(PlayMovesTest, StopsWhenToldOrWhenTheGameLosesTheFront) {
  struct Case { const char* name; std::function<void()> arrange; std::size_t presses; };
  // Presses fall at about 0, 410 and 820 ms. A stop at 200 ms comes after one press, and losing
  // the front at 500 ms after two.
  const Case cases[] = {
      {"not running", [&] { play.running = false; }, 0},
      {"button held", [&] { desktop.HoldButton(MouseButton::Left, true); }, 0},
      {"stopped during the first wait", [&] { desktop.After(200, [&] { play.running = false; }); }, 1},
      {"button pressed during the first wait", [&] { desktop.After(200, [&] { desktop.HoldButton(MouseButton::Left, true); }); }, 1},
      {"game sent behind during a wait", [&] { desktop.After(500, [&] { desktop.SetForeground(NoWindow); }); }, 2},
  };
  for (const Case& c : cases) {
    // Puts back whatever the previous case changed; arrange must come after this or it would be
    // undone.
    play.running = true;
    desktop.HoldButton(MouseButton::Left, false);
    desktop.SetForeground(browser);
    desktop.ClearEvents();
    c.arrange();
    EXPECT_TRUE(screen.PlayMoves({BetOne, BetOne, Spin}, play, settings));
    EXPECT_EQ(Presses().size(), c.presses) << c.name;
    // Lets anything still scheduled fire now and not in the middle of the next case.
    desktop.RunFor(2000);
  }
  play.running = true;
  desktop.ClearEvents();
  EXPECT_TRUE(screen.PlayMoves({}, play, settings));
  // An empty list does not even move the pointer.
  EXPECT_TRUE(desktop.Events().empty());
}

}  // namespace
}  // namespace zelbo
