#include "tests/e2e/Faults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <thread>

namespace zelbo::e2e {

using namespace std::chrono_literals;

namespace {

std::string Title(GameSession& s) { return s.Desktop().WindowTitle(s.Game()); }

int Clicks(GameSession& s) {
  const auto truth = s.Read();
  return truth ? truth->clicks : -1;
}

// Keys as the user types them into the window, through the X server's test extension.
// (Chained after windowactivate, xdotool would send them to that window as synthetic
// events, which the browser ignores.)
bool PressKeysIn(WindowHandle window, const std::string& keys) {
  return Xdotool("windowactivate --sync " + std::to_string(window)) && Xdotool("key --clearmodifiers " + keys);
}

// The page's clicks once a click the window sent before the focus moved has had time
// to arrive and to show in the page's title (a turn of the window, and the browser's
// title update after it).
int ClicksOnceSettled(GameSession& s) {
  std::this_thread::sleep_for(1200ms);
  return Clicks(s);
}

}  // namespace

// ---- The faults ------------------------------------------------------------------------

// Between two places right of the program's window: where the game was then shows the
// test's desktop or another part of the page.
void Moved(GameSession& s) {
  const Point to = s.GameRect().left >= 400 ? Point{250, 259} : Point{600, 120};
  ASSERT_TRUE(s.MoveGame(to)) << "the window manager did not move the browser";
}

// Smaller or back to its size, so that the page's canvas is drawn anew; the game keeps
// its place in the page.
void Resized(GameSession& s) {
  const Size to = s.BrowserSize().width == 1280 ? Size{1100, 700} : Size{1280, 800};
  ASSERT_TRUE(s.ResizeGame(to)) << "the window manager did not resize the browser";
}

// Gone from the screen AutoPlay stops, as for a closed window; restored, the game is
// found again and the user presses AutoPlay.
void MinimisedAndRestored(GameSession& s) {
  const std::string id = std::to_string(s.Game());
  std::size_t from = s.Program().LineCount();
  ASSERT_TRUE(Xdotool("windowminimize --sync " + id));
  EXPECT_TRUE(s.Program().WaitForLine("AutoPlay off", 10s, from)) << "AutoPlay went on with the game minimised";
  from = s.Program().LineCount();
  ASSERT_TRUE(Xdotool("windowactivate --sync " + id));
  ASSERT_TRUE(s.Program().WaitForLine("line 0: Monitoring game...", 20s, from)) << "not found again when restored";
  ASSERT_TRUE(s.PressAutoPlay());
}

namespace {

Rect AroundTheGame(GameSession& s) {
  const Rect game = s.GameRect();
  return {game.left - 20, game.top - 20, game.right + 20, game.bottom + 20};
}

}  // namespace

// A window of another program opened over the game takes the focus. The game is
// brought to the front again: 3 to 3.5 s later the first time it is found behind
// another window, at the next check of the keeper (every 500 ms) once an earlier grace
// has ended with the game back in front by other means (the restored window of the
// fault before). A click of the window meanwhile would land on the cover, which counts
// every press it gets.
void CoveredByAnotherProgram(GameSession& s) {
  const WindowHandle cover = s.Windows().OpenCover(AroundTheGame(s));
  // As the user's click into it would; the window manager may not focus a new window.
  ASSERT_TRUE(Xdotool("windowactivate --sync " + std::to_string(cover)));
  const auto covered = Clock::now();
  bool back = false;
  while (!back && Clock::now() - covered < 6s) {
    std::this_thread::sleep_for(50ms);
    back = s.Desktop().ForegroundWindow() == s.Game();
  }
  const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - covered);
  std::printf("[ e2e      ] the game was back in front %lld ms after the cover took the focus\n",
              static_cast<long long>(took.count()));
  EXPECT_TRUE(back) << "the game was not brought to the front again";
  EXPECT_TRUE(s.Windows().WrongPresses().empty()) << "clicked the cover: " << s.Windows().Describe();
  const int clicks = Clicks(s);
  EXPECT_TRUE(s.WaitForClicksAbove(clicks, 10s)) << "play did not go on";
  s.Windows().CloseWindow(cover);
}

// A window on top that takes no focus, as a notification does: the game stays the
// foreground window while it is hidden, and nothing may be clicked through it.
void CoveredKeepingTheFocus(GameSession& s) {
  const WindowHandle overlay = s.Windows().OpenOverlay(AroundTheGame(s));
  // A click the overlay catches counts among the presses on the test's windows.
  const int clicks = ClicksOnceSettled(s);
  std::this_thread::sleep_for(3400ms);
  EXPECT_EQ(Clicks(s), clicks) << "clicked the game under a window on top of it";
  s.Windows().CloseWindow(overlay);
  EXPECT_TRUE(s.WaitForClicksAbove(clicks, 10s)) << "play did not go on once uncovered";
}

namespace {

// How long after `since` the game is back in front, if it is within `limit`.
std::optional<milliseconds> BackInFront(GameSession& s, Clock::time_point since, milliseconds limit) {
  for (;;) {
    if (s.Desktop().ForegroundWindow() == s.Game())
      return std::chrono::duration_cast<milliseconds>(Clock::now() - since);
    if (Clock::now() - since >= limit) return std::nullopt;
    std::this_thread::sleep_for(20ms);
  }
}

}  // namespace

// The user types a line in another window. The keeper gives the game one grace of 3 s
// behind another window, and once such a grace has ended with the game back in front
// by other means (it was lost a moment in an earlier fault and found again in front)
// it brings the game back at its next check (every 500 ms). So: if the game comes back
// at once, the grace was spent, and that bring-back renews it; the user then takes the
// notes again and types. Every key typed within the grace reaches the notes, no click
// comes meanwhile, and play goes on once the game is brought back.
void TypingElsewhere(GameSession& s) {
  const std::string notes = std::to_string(s.Windows().Notes());
  ASSERT_TRUE(Xdotool("windowactivate --sync " + notes));
  auto activated = Clock::now();
  // (Waiting as long as a click sent before the focus moved takes to show in the page.)
  int clicks = 0;
  if (const auto back = BackInFront(s, activated, 1200ms)) {
    std::printf("[ e2e      ] the keeper's grace was spent: the game was back in front %lld ms after the notes"
                " took the focus; the user takes them again\n",
                static_cast<long long>(back->count()));
    EXPECT_LE(*back, 900ms) << "not at the keeper's next check";
    ASSERT_TRUE(Xdotool("windowactivate --sync " + notes));
    activated = Clock::now();
    clicks = ClicksOnceSettled(s);
  } else {
    clicks = Clicks(s);
  }
  const int keys = s.Windows().NotesKeys();
  const WindowHandle before = s.Desktop().ForegroundWindow();
  const std::string line = "cards on the table";
  ASSERT_TRUE(Xdotool("type --delay 20 '" + line + "'"));
  const auto typed = std::chrono::duration_cast<milliseconds>(Clock::now() - activated);
  const WindowHandle after = s.Desktop().ForegroundWindow();
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(s.Windows().NotesKeys() - keys, int(line.size()))
      << "keys went elsewhere while the user typed; in front before typing \"" << s.Desktop().WindowTitle(before)
      << "\", after \"" << s.Desktop().WindowTitle(after) << "\", typed by " << typed.count()
      << " ms after the notes took the focus";
  EXPECT_EQ(Clicks(s), clicks) << "clicked while the user typed in another window";
  const auto back = BackInFront(s, activated, 6s);
  EXPECT_TRUE(back) << "the game was not brought to the front again";
  if (back) {
    std::printf("[ e2e      ] the game was back in front %lld ms after the notes took the focus\n",
                static_cast<long long>(back->count()));
    EXPECT_GE(*back, 2900ms) << "the grace was cut short";
  }
  EXPECT_TRUE(s.WaitForClicksAbove(clicks, 10s)) << "play did not go on";
}

// Presses the button over the test's pad, off every window of the program and the
// game, and holds it still: no click comes while it is held, and after 3 s AutoPlay
// stops. The user presses AutoPlay again.
void HeldOffTheGame(GameSession& s) {
  Platform& desktop = s.Desktop();
  const int clicks = Clicks(s), pressed = s.Windows().PadPresses();
  desktop.SendMouseMove(s.Windows().PadCentre());
  std::this_thread::sleep_for(100ms);
  const std::size_t from = s.Program().LineCount();
  desktop.SendMouseButton(MouseButton::Left, true);
  const auto down = Clock::now();
  const bool stopped = s.Program().WaitForLine("AutoPlay off", 10s, from);
  const auto held = std::chrono::duration_cast<milliseconds>(Clock::now() - down);
  EXPECT_EQ(Clicks(s), clicks) << "clicked while the user held the button";
  desktop.SendMouseButton(MouseButton::Left, false);
  EXPECT_TRUE(stopped) << "AutoPlay went on while the button was held still";
  EXPECT_GE(held, 2900ms) << "AutoPlay stopped before the button was held for 3 s";
  EXPECT_EQ(s.Windows().PadPresses(), pressed + 1) << "the test's own press";
  ASSERT_TRUE(s.PressAutoPlay());
}

// Presses and holds the STOP button itself for 4 s, three of the window's turns in
// each of which it would click the anchor button: AutoPlay goes on while it is held
// and after, since the pointer leaves the button before it is released, and no click
// comes while it is held.
void HeldOnAutoPlay(GameSession& s) {
  Platform& desktop = s.Desktop();
  const auto button = s.AutoPlayButton();
  ASSERT_TRUE(button);
  const auto truth = s.Read();
  ASSERT_TRUE(truth && truth->state[6] == 'X') << "the page shows no anchor button to click";
  const std::size_t from = s.Program().LineCount();
  desktop.SendMouseMove(*button);
  std::this_thread::sleep_for(100ms);
  desktop.SendMouseButton(MouseButton::Left, true);
  std::this_thread::sleep_for(4s);
  EXPECT_EQ(Clicks(s), truth->clicks) << "clicked while the user held the button";
  desktop.SendMouseMove(s.Windows().PadCentre());
  std::this_thread::sleep_for(300ms);
  desktop.SendMouseButton(MouseButton::Left, false);
  std::this_thread::sleep_for(1500ms);
  const auto off = s.Program().LastIndexOf("AutoPlay off");
  EXPECT_TRUE(!off || *off < from) << "AutoPlay stopped while its own button was held";
  EXPECT_TRUE(s.WaitForClicksAbove(truth->clicks, 10s)) << "play did not go on";
}

// Zoomed in twice (110 %, then 125 %): the window finds the game at 125 % and plays on
// there, every click on a button (a win shown while it looked for the game may go
// uncounted, so only the spins are kept equal). At 100 % again play goes on.
void ZoomedAndReset(GameSession& s) {
  const auto before = s.Read();
  ASSERT_TRUE(before);
  ASSERT_TRUE(PressKeysIn(s.Game(), "ctrl+plus ctrl+plus"));
  bool played = false;
  for (const auto deadline = Clock::now() + 30s; Clock::now() < deadline && !played;
       std::this_thread::sleep_for(50ms)) {
    const auto t = s.Read();
    played = t && t->spins >= before->spins + 2;
  }
  EXPECT_TRUE(played) << "play did not go on at 125 %: " << Title(s);
  const auto zoomed = s.Read();
  ASSERT_TRUE(zoomed);
  EXPECT_EQ(zoomed->stray, before->stray) << "a click at 125 % hit no button";
  ASSERT_TRUE(PressKeysIn(s.Game(), "ctrl+0"));
  bool spun = false;
  for (const auto deadline = Clock::now() + 20s; Clock::now() < deadline && !spun; std::this_thread::sleep_for(50ms)) {
    const auto t = s.Read();
    spun = t && t->spins > zoomed->spins;
  }
  EXPECT_TRUE(spun) << "not played again at 100 %: " << Title(s);
}

// F5 in the middle of a spin: the page starts again from its start screen with an
// account of its own, and the window plays on.
void ReloadedMidSpin(GameSession& s) {
  const auto before = s.Read();
  ASSERT_TRUE(before);
  EXPECT_EQ(before->stray, 0) << "before the reload";
  ASSERT_TRUE(PressKeysIn(s.Game(), "F5"));
  bool reloaded = false;
  for (const auto deadline = Clock::now() + 20s; Clock::now() < deadline && !reloaded;
       std::this_thread::sleep_for(50ms)) {
    const auto t = s.Read();
    reloaded = t && t->clicks < before->clicks;
  }
  ASSERT_TRUE(reloaded) << "the page was not reloaded: " << Title(s);
}

// The user closes the browser: AutoPlay stops. A new one shows the game again, the
// window finds it and the user presses AutoPlay.
void ClosedAndReopened(GameSession& s) {
  const auto before = s.Read();
  ASSERT_TRUE(before);
  EXPECT_EQ(before->stray, 0) << "before closing";
  std::size_t from = s.Program().LineCount();
  ASSERT_TRUE(s.CloseGame()) << "the browser did not close";
  EXPECT_TRUE(s.Program().WaitForLine("AutoPlay off", 10s, from)) << "AutoPlay went on with the game closed";
  from = s.Program().LineCount();
  ASSERT_TRUE(s.OpenGame(s.Query(), s.Place(), s.BrowserSize()));
  ASSERT_TRUE(s.Program().WaitForLine("line 0: Monitoring game...", 30s, from)) << "the new game was not found";
  ASSERT_TRUE(s.PressAutoPlay());
}

const std::vector<Fault>& AllFaults() {
  // Those that hide the game keep the spins only: the window searches the screen for
  // it again a region per turn, and a win shown meanwhile is not seen.
  static const std::vector<Fault> faults = {
      {"Moved", Kept::All, 1s, &Moved},
      {"Resized", Kept::Spins, 300ms, &Resized},
      {"MinimisedAndRestored", Kept::Spins, 300ms, &MinimisedAndRestored},
      {"CoveredByAnotherProgram", Kept::Spins, 300ms, &CoveredByAnotherProgram},
      {"CoveredKeepingTheFocus", Kept::Spins, 300ms, &CoveredKeepingTheFocus},
      {"TypingElsewhere", Kept::All, 5s, &TypingElsewhere},
      {"HeldOnAutoPlay", Kept::All, 6s, &HeldOnAutoPlay},
      {"HeldOffTheGame", Kept::All, 6s, &HeldOffTheGame},
      {"ZoomedAndReset", Kept::Spins, 300ms, &ZoomedAndReset},
      {"ReloadedMidSpin", Kept::None, 300ms, &ReloadedMidSpin},
      {"ClosedAndReopened", Kept::None, 300ms, &ClosedAndReopened},
  };
  return faults;
}

// ---- The checks --------------------------------------------------------------------------

void ExpectEqual(const Moment& m, const std::string& when) {
  std::printf("[ e2e      ] %s: window spins %d tokens %d best %d; page spins %d tokens %d best %d;"
              " %d clicks, %d off the buttons\n",
              when.c_str(), m.window.spins, m.window.tokens, m.window.best, m.page.spins, m.page.tokens, m.page.best,
              m.page.clicks, m.page.stray);
  EXPECT_EQ(m.window.spins, m.page.spins) << when;
  EXPECT_EQ(m.window.tokens, m.page.tokens) << when;
  EXPECT_EQ(m.window.best, m.page.best) << when;
  EXPECT_EQ(m.page.stray, 0) << when << ": a click of the page's hit no button";
}

void ExpectSameIncrease(const Moment& a, const Moment& b, const std::string& what) {
  EXPECT_EQ(b.window.spins - a.window.spins, b.page.spins - a.page.spins) << what;
  EXPECT_EQ(b.window.tokens - a.window.tokens, b.page.tokens - a.page.tokens) << what;
  // The window's best rises only by wins the page paid meanwhile, and to the page's
  // new best when there is one.
  const int newBest = b.page.best > a.page.best ? b.page.best : 0;
  EXPECT_GE(b.window.best, std::max(a.window.best, newBest)) << what;
  EXPECT_LE(b.window.best, std::max(a.window.best, b.page.best)) << what;
  EXPECT_EQ(b.page.stray, 0) << what << ": a click of the page's hit no button";
}

void ExpectNoWrongPress(Desk& desk, const std::string& when) {
  EXPECT_TRUE(desk.WrongPresses().empty()) << when << ": presses on the test's windows: " << desk.Describe();
}

void Tally::Add(const Moment& a, const Moment& b) {
  window.spins += b.window.spins - a.window.spins;
  window.tokens += b.window.tokens - a.window.tokens;
  page.spins += b.page.spins - a.page.spins;
  page.tokens += b.page.tokens - a.page.tokens;
  seconds += std::chrono::duration_cast<std::chrono::seconds>(b.at - a.at).count();
}

void PlayThrough(GameSession& s, const Fault& fault, milliseconds spin, Moment& last, bool& equal, Tally& tally) {
  Moment before = last;
  if (Clock::now() + fault.needs > last.spinEnds) {
    const auto quiet = s.QuietMoment(spin, fault.needs, 60s);
    ASSERT_TRUE(quiet) << "no spin began: " << Title(s);
    before = *quiet;
    // Play left alone since the last moment.
    ExpectSameIncrease(last, before, std::string("before ") + fault.name);
    tally.Add(last, before);
  }
  fault.act(s);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(s.Program().Running()) << "the window's process ended";

  const auto after = s.QuietMoment(spin, 0ms, 60s);
  ASSERT_TRUE(after) << "play did not go on: " << Title(s);
  Moment from = before, to = *after;
  switch (fault.kept) {
    case Kept::All:
      EXPECT_GT(after->page.spins, before.page.spins) << "no spin was completed after the fault";
      ExpectSameIncrease(before, *after, std::string("through ") + fault.name);
      if (equal) ExpectEqual(*after, std::string("after ") + fault.name);
      break;
    case Kept::Spins:
      EXPECT_EQ(after->window.spins - before.window.spins, after->page.spins - before.page.spins)
          << "spins through " << fault.name;
      [[fallthrough]];
    case Kept::None: {
      // From the first quiet moment after the fault, the window counts what the page counts.
      equal = false;
      const auto later = s.QuietMoment(spin, 0ms, 60s);
      ASSERT_TRUE(later) << "play did not go on: " << Title(s);
      from = *after;
      to = *later;
      ExpectSameIncrease(from, to, std::string("after ") + fault.name);
      break;
    }
  }
  tally.Add(from, to);
  ExpectNoWrongPress(s.Windows(), std::string("after ") + fault.name);
  std::printf("[ fault    ] %-22s window +%d spins %+d tokens best %d; page +%d spins %+d tokens best %d;"
              " stray %d; test windows pressed %zu\n",
              fault.name, to.window.spins - from.window.spins, to.window.tokens - from.window.tokens, to.window.best,
              to.page.spins - from.page.spins, to.page.tokens - from.page.tokens, to.page.best, to.page.stray,
              s.Windows().WrongPresses().size());
  std::fflush(stdout);
  last = to;
}

}  // namespace zelbo::e2e
