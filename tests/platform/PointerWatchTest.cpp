// Telling the user's pointer moves from the program's own, where the desktop shows
// only where the pointer is (Wayland's cursor metadata), and that late.

#include <gtest/gtest.h>

#include <vector>

#include "platform/SharedScreen.h"

namespace zelbo {
namespace {

struct Step {
  enum Kind { Send, See } kind;
  Point at;
  std::uint32_t time;
};

struct Case {
  const char* what;
  std::vector<Step> steps;
  std::uint32_t askedAt;
  bool userMoved;  // within the last second
};

TEST(PointerWatch, TellsTheUsersMovesFromTheProgramsOwnHoweverLateTheyAreShown) {
  using enum Step::Kind;
  const Case cases[] = {
      {"nothing seen", {}, 100, false},
      {"the pointer seen still", {{See, {5, 5}, 0}, {See, {5, 5}, 900}}, 1000, false},
      {"the user moved it", {{See, {5, 5}, 0}, {See, {40, 9}, 800}}, 1000, true},
      {"the user moved it, long ago", {{See, {5, 5}, 0}, {See, {40, 9}, 800}}, 2000, false},
      {"a click: out to the button and back, each shown once it happened",
       {{See, {5, 5}, 0}, {Send, {300, 200}, 100}, {See, {300, 200}, 120}, {Send, {5, 5}, 160}, {See, {5, 5}, 180}},
       200, false},
      {"a click whose moves are shown late, the old place first",
       {{See, {5, 5}, 0}, {Send, {300, 200}, 100}, {Send, {5, 5}, 160}, {See, {300, 200}, 300}, {See, {5, 5}, 330}},
       400, false},
      {"the user moving on after the program's move",
       {{See, {5, 5}, 0}, {Send, {300, 200}, 100}, {See, {300, 200}, 120}, {See, {310, 204}, 400}}, 500, true},
      {"a place the program sent long ago is the user's now",
       {{See, {5, 5}, 0}, {Send, {300, 200}, 100}, {See, {300, 200}, 120}, {See, {5, 5}, 1000},
        {See, {300, 200}, 1700}},
       2100, true},
  };
  for (const Case& c : cases) {
    PointerWatch watch;
    for (const Step& s : c.steps) {
      if (s.kind == Send)
        watch.Sent(s.at, s.time);
      else
        watch.Seen(s.at, s.time);
    }
    EXPECT_EQ(watch.UserMovedWithin(1000, c.askedAt), c.userMoved) << c.what;
  }
}

TEST(PointerWatch, TellsWhenThePointerWasSeenComeWhereItWasSent) {
  PointerWatch watch;
  watch.Seen({5, 5}, 0);
  watch.Sent({300, 200}, 100);
  EXPECT_FALSE(watch.SeenComeTo({300, 200}, 100)) << "not shown yet";
  watch.Seen({5, 5}, 120);  // a frame from before the move
  EXPECT_FALSE(watch.SeenComeTo({300, 200}, 100));
  watch.Seen({300, 200}, 140);
  EXPECT_TRUE(watch.SeenComeTo({300, 200}, 100));
  // Sent there again later: only a showing after that counts, and the pointer that
  // stays put is not shown again.
  EXPECT_FALSE(watch.SeenComeTo({300, 200}, 200));
  EXPECT_TRUE(watch.LastSeenAt({300, 200}));
}

TEST(PointerWatch, KnowsWhereThePointerWasLastSeenOrSent) {
  PointerWatch watch;
  Point at{-1, -1};
  EXPECT_FALSE(watch.Last(at));
  watch.Seen({10, 20}, 0);
  ASSERT_TRUE(watch.Last(at));
  EXPECT_EQ(at, (Point{10, 20}));
  watch.Sent({30, 40}, 5);
  ASSERT_TRUE(watch.Last(at));
  EXPECT_EQ(at, (Point{30, 40}));
}

}  // namespace
}  // namespace zelbo
