// The news strip's line, its items' lifetimes and its scroll.

#include "window/NewsStrip.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace zelbo::window {
namespace {

// An item live from a day before `now` to a day after.
TickerItem Item(const std::string& tag, int lifetime, const std::string& text, std::time_t now) {
  TickerItem item;
  const std::time_t start = now - 86400, end = now + 86400;
  item.start = *std::localtime(&start);
  item.end = *std::localtime(&end);
  item.start.tm_isdst = item.end.tm_isdst = -1;
  item.lifetime = lifetime;
  item.tag = tag;
  item.text = text;
  return item;
}

const std::time_t Now = std::time(nullptr);

TEST(NewsStrip, TheLineJoinsTheLiveItemsOfOurTags) {
  EXPECT_EQ(NewsTags(), (std::vector<std::string>{"ALL", "MURKWELL", "CASINO", "VANTRO"}));
  NewsLine line(NewsTags());
  EXPECT_TRUE(line.Begin({Item("ALL", 60, "A", Now), Item("OTHER", 60, "not ours", Now),
                          Item("all", 60, "not ours either", Now), Item("VANTRO", 60, "B", Now)},
                         Now));
  EXPECT_EQ(line.Text(), "A ... B");
  EXPECT_EQ(line.Items().size(), 4u);

  NewsLine none(NewsTags());
  EXPECT_FALSE(none.Begin({Item("OTHER", 60, "not ours", Now), Item("ALL", 0, "no lifetime", Now)}, Now));
  EXPECT_EQ(none.Text(), "");
}

// The n-th rebuild, about n seconds after the strip appeared, counts tick n - 1: an item
// of lifetime L takes part up to tick L - 1 and the strip goes once none is left.
TEST(NewsStrip, ItemsLeaveWhenTheirLifetimeIsOver) {
  NewsLine line(NewsTags());
  ASSERT_TRUE(line.Begin({Item("ALL", 1, "first", Now), Item("MURKWELL", 2, "second", Now)}, Now));
  EXPECT_EQ(line.Text(), "first ... second");
  EXPECT_EQ(line.TickCount(), 0);
  const struct {
    bool live;
    const char* text;
  } rebuilds[] = {{true, "first ... second"}, {true, "second"}, {false, ""}};
  for (const auto& r : rebuilds) {
    const int tick = line.TickCount();
    EXPECT_EQ(line.Rebuild(Now), r.live) << "tick " << tick;
    EXPECT_EQ(line.Text(), r.text) << "tick " << tick;
    EXPECT_EQ(line.TickCount(), tick + 1);
  }
}

TEST(NewsStrip, TheLinesRevisionMovesOnlyWhenItsTextChanges) {
  NewsLine line(NewsTags());
  ASSERT_TRUE(line.Begin({Item("ALL", 2, "first", Now), Item("ALL", 60, "second", Now)}, Now));
  const auto first = line.Revision();
  line.Rebuild(Now);
  EXPECT_EQ(line.Revision(), first);
  line.Rebuild(Now);
  EXPECT_EQ(line.Revision(), first) << "tick 1: both still live";
  line.Rebuild(Now);
  EXPECT_EQ(line.Text(), "second");
  EXPECT_GT(line.Revision(), first);
}

const auto Whole = [](int) { return false; };

TEST(NewsStrip, ALineThatFitsNeverMoves) {
  NewsScroll scroll;
  for (int paint = 0; paint < 3; ++paint) {
    const NewsScroll::Paint p = scroll.Next(10, 10, Whole);
    EXPECT_EQ(p.from, 0);
    EXPECT_FALSE(p.wrapped);
    EXPECT_EQ(p.size, 10);
    EXPECT_EQ(scroll.Index(), 0);
  }
}

// "0123456789" in a strip that holds 4: each paint starts one further; once fewer than
// 4 remain, the tail is followed by " ... " and the line again.
TEST(NewsStrip, ALongLineMovesOneCharacterPerPaintAndWrapsRound) {
  NewsScroll scroll;
  for (int paint = 0; paint <= 11; ++paint) {
    const int from = paint % 10;
    const NewsScroll::Paint p = scroll.Next(10, 4, Whole);
    EXPECT_EQ(p.from, from) << paint;
    EXPECT_EQ(p.wrapped, 10 - from < 4) << paint;
    EXPECT_EQ(p.size, 10 - from + (p.wrapped ? 5 + 10 : 0)) << paint;
    EXPECT_EQ(scroll.Index(), (from + 1) % 10) << paint;
  }
}

TEST(NewsStrip, NoPaintStartsInsideACharacter) {
  // Units 3 and 6 are second halves of characters.
  const auto halves = [](int unit) { return unit == 3 || unit == 6; };
  NewsScroll scroll;
  std::vector<int> starts;
  for (int paint = 0; paint < 8; ++paint) starts.push_back(scroll.Next(8, 2, halves).from);
  EXPECT_EQ(starts, (std::vector<int>{0, 1, 2, 4, 5, 7, 0, 1}));
}

TEST(NewsStrip, AShorterLineStartsFromTheFront) {
  NewsScroll scroll;
  for (int paint = 0; paint < 30; ++paint) (void)scroll.Next(40, 10, Whole);
  ASSERT_EQ(scroll.Index(), 30);
  scroll.LineChanged(35);
  EXPECT_EQ(scroll.Index(), 30) << "still inside the line";
  scroll.LineChanged(20);
  EXPECT_EQ(scroll.Index(), 0);
  scroll.LineChanged(0);
  EXPECT_EQ(scroll.Next(0, 0, Whole).size, 0) << "an empty line shows nothing";
}

TEST(NewsStrip, APaintShowsTheTailTheSeparatorAndTheStartAgain) {
  const struct {
    NewsScroll::Paint paint;
    int count;
    ShownPieces pieces;
  } cases[] = {
      {{0, false, 10}, 4, {0, 4, 0, 0}},
      {{0, false, 10}, 20, {0, 10, 0, 0}},  // not wrapped: nothing after the end
      {{8, true, 17}, 4, {8, 2, 2, 0}},
      {{8, true, 17}, 9, {8, 2, 5, 2}},
      {{9, true, 16}, 40, {9, 1, 5, 10}},
      {{3, false, 7}, 0, {3, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const ShownPieces p = PiecesShown(10, c.paint, c.count, 5);
    EXPECT_EQ(std::tuple(p.tailFrom, p.tailCount, p.separatorCount, p.headCount),
              std::tuple(c.pieces.tailFrom, c.pieces.tailCount, c.pieces.separatorCount, c.pieces.headCount))
        << "from " << c.paint.from << " count " << c.count;
  }
}

}  // namespace
}  // namespace zelbo::window
