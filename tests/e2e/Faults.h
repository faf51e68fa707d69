#pragma once
// The faults a user's desktop brings while the window plays, and the play through one
// of them with its checks, shared by the fault scenarios and the soak. The checks are
// GoogleTest's; a caller looks for a fatal failure after each fault.

#include <chrono>
#include <string>
#include <vector>

#include "tests/e2e/GameSession.h"

namespace zelbo::e2e {

// What the fault leaves of the window's account.
enum class Kept {
  All,    // the game stays in sight, or the fault is over before the spin under
          // way ends: the counters stay equal
  Spins,  // a spin may end while the window cannot read the game: it is counted
          // when the buttons come back, but a win shown only meanwhile is not seen
  None,   // the page starts its account again: what is compared is what both
          // count after it
};

using Act = void (*)(GameSession&);

// Each fault comes in a spin under way that the window has read, right after one of
// its clicks (it clicks the anchor button every turn while the reels turn): the next
// click is a turn away and the page shows its buttons again only when the spin ends.
struct Fault {
  const char* name;
  Kept kept;
  std::chrono::milliseconds needs;  // what it needs left of the spin
  Act act;
};

// The faults; each leaves the game where play can go on.
void Moved(GameSession& s);
void Resized(GameSession& s);
void MinimisedAndRestored(GameSession& s);
void CoveredByAnotherProgram(GameSession& s);
void CoveredKeepingTheFocus(GameSession& s);
void TypingElsewhere(GameSession& s);
void HeldOffTheGame(GameSession& s);
void HeldOnAutoPlay(GameSession& s);
void ZoomedAndReset(GameSession& s);
void ReloadedMidSpin(GameSession& s);
void ClosedAndReopened(GameSession& s);

// Every fault, in the order the soak takes them.
const std::vector<Fault>& AllFaults();

// The window's counters equal the page's, and no click of the page's missed a button.
void ExpectEqual(const Moment& m, const std::string& when);
// Both counted the same from one moment to the next.
void ExpectSameIncrease(const Moment& a, const Moment& b, const std::string& what);
void ExpectNoWrongPress(Desk& desk, const std::string& when);

// What the window and the page counted over the stretches compared.
struct Tally {
  Counters window, page;
  long long seconds = 0;
  void Add(const Moment& a, const Moment& b);
};

// Play through one fault: from the quiet moment `last`, the fault in the next spin
// that leaves it the time it needs, then play until the window's counters can be
// compared again. `spin` is the page's shortest spin. `last` becomes the last moment compared, `equal` stays true while the
// counters have equalled the page's from the start, and every stretch compared is
// added to the tally.
void PlayThrough(GameSession& s, const Fault& fault, std::chrono::milliseconds spin, Moment& last, bool& equal,
                 Tally& tally);

}  // namespace zelbo::e2e
