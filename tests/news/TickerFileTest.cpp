/*
 * Checks how a ticker file's text becomes items and how the live items become one line. The parser
 * tests compare whole files with the items expected from them, through small types that can be
 * compared and printed. The builder tests get their items from the same parser, then pass a chosen
 * time and tick, so nothing depends on the real clock. They need a fixed time zone, which the
 * fixture sets before its first test.
 */
#include "news/TickerFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace zelbo {
namespace {

using namespace std::string_literals;

// Stands in for std::tm, which has no operator==. It holds the numbers as the file writes them.
struct When {
  int year, month, day, hour, minute;
  friend bool operator==(const When&, const When&) = default;
};

// std::tm counts years from 1900 and months from 0, so 7/1/2019 is held as 119 and 6 and comes
// back as 2019 and 7. A field expected as 0 was therefore stored as -1900 or -1.
When Of(const std::tm& t) { return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min}; }

struct Item {
  When start, end;
  std::int32_t lifetime;
  std::string tag, text;
  friend bool operator==(const Item&, const Item&) = default;
};

// GoogleTest finds this operator through the type's namespace and uses it in failure messages.
std::ostream& operator<<(std::ostream& os, const When& w) {
  return os << w.year << '-' << w.month << '-' << w.day << ' ' << w.hour << ':' << w.minute;
}

// The quotes make blanks at either end of the tag and text visible.
std::ostream& operator<<(std::ostream& os, const Item& i) {
  return os << '{' << i.start << " .. " << i.end << ", " << i.lifetime << ", \"" << i.tag << "\", \"" << i.text
            << "\"}";
}

struct FileCase {
  const char* name;
  // Rows with a zero byte need the s suffix: a plain literal would be cut at that byte when
  // converted to std::string.
  std::string file;
  // False only when a date line has no separator. An unfinished last item is dropped and still
  // counts as success.
  bool ok;
  // Items read before a bad line are kept, so a row can expect both false and an item.
  std::vector<Item> items;
};

const When July1{2019, 7, 1, 9, 0};
const When July31{2019, 7, 31, 23, 59};

// What the parser makes of whole files: line breaks, separators, AM/PM, numbers and ends.
TEST(ParseTickerFile, ReadsFiles) {
  // A lifetime too large for 32 bits stops at the nearest limit instead of wrapping round.
  const std::int32_t Max = std::numeric_limits<std::int32_t>::max();
  const std::int32_t Min = std::numeric_limits<std::int32_t>::min();
  // PM adds 12 only to hours 1 to 11: 1:30 PM is 13:30, while 12:00 PM and 0:30 PM keep their
  // hour. AM changes nothing, so 12:15 AM stays 12:15, and a lower-case pm is ignored. Only the
  // first M after the time counts, which is why "9:00 XM PM" stays 9:00.
  const std::vector<FileCase> cases = {
      {"crlf", "7/1/2019 9:00 AM\r\n7/31/2019 11:59 PM\r\n600\r\nALL\r\nnews one\r\n", true,
       {{July1, July31, 600, "ALL", "news one"}}},
      {"lf and no final break", "7/1/2019 9:00 AM\n7/31/2019 11:59 PM\n600\nALL\nnews one\n"
                                "7/2/2019 10:05\n7/3/2019 10:06\n5\nCASINO\nnews two",
       true,
       {{July1, July31, 600, "ALL", "news one"}, {{2019, 7, 2, 10, 5}, {2019, 7, 3, 10, 6}, 5, "CASINO", "news two"}}},
      {"empty lines and lone CRs", "\r\n\n7/1/2019 9:00 AM\r\r\n\n7/31/2019 11:59 PM\n\n\n600\rALL\r\n\r\nnews one\n\n",
       true, {{July1, July31, 600, "ALL", "news one"}}},
      {"seven lines", "7/1/2019 9:00 AM\n7/31/2019 11:59 PM\n600\nALL\nnews one\n7/2/2019 1:00\n7/3/2019 1:00\n", true,
       {{July1, July31, 600, "ALL", "news one"}}},
      {"dash separators", "7/1/2019-9:00\n7/31/2019 - 11:59 PM\n600\nALL\nnews one\n", true,
       {{July1, July31, 600, "ALL", "news one"}}},
      {"first space wins over an earlier dash", "7/1/2019-x 9:00\n7/31/2019 --- -11:59PM\n1\nALL\nt\n", true,
       {{{2019, 7, 1, 9, 0}, {2019, 7, 31, 23, 59}, 1, "ALL", "t"}}},
      {"start without separator", "7/1/2019 9:00 AM\n7/31/2019 11:59 PM\n600\nALL\nnews one\n7/1/2019\n7/2/2019 1:00\n"
                                  "1\nALL\nnever\n",
       false, {{July1, July31, 600, "ALL", "news one"}}},
      {"end without separator", "7/1/2019 9:00\n7/31/2019\n600\nALL\nnever\n", false, {}},
      {"afternoon and morning",
       "7/1/2019 1:30 PM\n7/1/2019 12:00 PM\n0\nA\nt\n"
       "7/1/2019 12:15 AM\n7/1/2019 11:59 pm\n0\nA\nt\n"
       "7/1/2019 9:00PM\n7/1/2019 0:30 PM\n0\nA\nt\n",
       true,
       {{{2019, 7, 1, 13, 30}, {2019, 7, 1, 12, 0}, 0, "A", "t"},
        {{2019, 7, 1, 12, 15}, {2019, 7, 1, 11, 59}, 0, "A", "t"},
        {{2019, 7, 1, 21, 0}, {2019, 7, 1, 0, 30}, 0, "A", "t"}}},
      {"an M before the time does not count", "7/1/2019-PM 9:00\n7/1/2019 9:00 XM PM\n0\nA\nt\n", true,
       {{{2019, 7, 1, 9, 0}, {2019, 7, 1, 9, 0}, 0, "A", "t"}}},
      {"lifetimes like atoi",
       "1/1/2000 0:00\n1/1/2000 0:00\nsoon\nA\nt\n"
       "1/1/2000 0:00\n1/1/2000 0:00\n  -5x\nA\nt\n"
       "1/1/2000 0:00\n1/1/2000 0:00\n+42 seconds\nA\nt\n"
       "1/1/2000 0:00\n1/1/2000 0:00\n99999999999999999999999\nA\nt\n"
       "1/1/2000 0:00\n1/1/2000 0:00\n-99999999999999999999999\nA\nt\n",
       true,
       {{{2000, 1, 1, 0, 0}, {2000, 1, 1, 0, 0}, 0, "A", "t"},
        {{2000, 1, 1, 0, 0}, {2000, 1, 1, 0, 0}, -5, "A", "t"},
        {{2000, 1, 1, 0, 0}, {2000, 1, 1, 0, 0}, 42, "A", "t"},
        {{2000, 1, 1, 0, 0}, {2000, 1, 1, 0, 0}, Max, "A", "t"},
        {{2000, 1, 1, 0, 0}, {2000, 1, 1, 0, 0}, Min, "A", "t"}}},
      {"unreadable fields are zero", "x/y/z ?\n7/x/2019 9:x\n1\nA\nt\n", true,
       {{{0, 0, 0, 0, 0}, {0, 7, 0, 9, 0}, 1, "A", "t"}}},
      {"tag and text kept as written", "7/1/2019 9:00\n7/2/2019 9:00\n1\n all \n  two  spaces  \n", true,
       {{July1, {2019, 7, 2, 9, 0}, 1, " all ", "  two  spaces  "}}},
      {"zero byte ends the text", "7/1/2019 9:00\n7/2/2019 9:00\n1\nALL\nnews\0more\n7/1/2019\n"s, true,
       {{July1, {2019, 7, 2, 9, 0}, 1, "ALL", "news"}}},
      {"zero byte inside an item", "7/1/2019 9:00\n7/2/2019 9:00\n1\nAL\0L\nnews\n"s, true, {}},
      {"empty file", "", true, {}},
      {"only line breaks", "\r\n\r\n\n\r", true, {}},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts with an item in it, so the rows that expect none also prove that the parser empties
    // the vector.
    std::vector<TickerItem> parsed = {TickerItem{.tag = "stale"}};
    EXPECT_EQ(ParseTickerFile(c.file, parsed), c.ok);
    std::vector<Item> got;
    for (const TickerItem& t : parsed) {
      got.push_back({Of(t.start), Of(t.end), t.lifetime, t.tag, t.text});
      EXPECT_EQ(t.start.tm_sec, 0);
      // Zero tells mktime that the time is standard time, rather than letting the library decide.
      EXPECT_EQ(t.start.tm_isdst, 0);
      EXPECT_EQ(t.end.tm_isdst, 0);
    }
    EXPECT_EQ(got, c.items);
  }
}

// Any bytes at all: no crash, no read outside the text (the sanitizer build checks).
TEST(ParseTickerFile, SurvivesOddBytes) {
  // Zero is left out because it would end the text before the other bytes were read.
  std::string bytes;
  for (int i = 1; i < 256; ++i) bytes += char(i);
  // The short strings stop just where a reader would look one character further, or, like "M",
  // have nothing before the letter it would check.
  const std::vector<std::string> files = {"-", " ", "PM", "M", "1/1/1-M", "1/1/1 ", "1/1/1 :", "1/1/1 1:",
                                          "--1/--/ -PM\n-\n-\n-\n-\n", bytes, bytes + "\n" + bytes};
  for (const std::string& file : files) {
    std::vector<TickerItem> items;
    // The result is ignored, since either answer is fine for such input.
    ParseTickerFile(file, items);
    for (const TickerItem& item : items) EXPECT_FALSE(item.text.empty());
  }
}

class BuildTickerTextTest : public testing::Test {
 protected:
  // Runs once, before the suite's first test. The zone belongs to the whole process and stays set
  // afterwards.
  static void SetUpTestSuite() {
#ifdef _WIN32
    _putenv_s("TZ", "UTC");
    _tzset();
#else
    setenv("TZ", "UTC", 1);
    tzset();
#endif
  }

  // mktime reads the fields in the process's zone, so this relies on SetUpTestSuite having run.
  static std::time_t At(int year, int month, int day, int hour, int minute, int second = 0) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return std::mktime(&t);
  }

  static std::vector<TickerItem> Parse(const std::string& file) {
    std::vector<TickerItem> items;
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
    EXPECT_TRUE(ParseTickerFile(file, items));
    return items;
  }

  // The tags come last here, unlike in BuildTickerText, so that they can have a default.
  static std::string Build(const std::vector<TickerItem>& items, std::int32_t tick, std::time_t now,
                           const std::vector<std::string>& tags = {"ALL", "MURKWELL"}) {
    std::string out;
    BuildTickerText(items, tags, tick, now, out);
    return out;
  }
};

// The window is exact to the second: an end of 11:59 PM includes 23:59:00 but not 23:59:01.
TEST_F(BuildTickerTextTest, BothEndsOfTheWindowAreInside) {
  const auto items = Parse("7/1/2019 9:00 AM\n7/31/2019 11:59 PM\n600\nALL\nnews\n");
  struct Case {
    std::time_t now;
    bool live;
  };
  const std::vector<Case> cases = {
      {At(2019, 7, 1, 8, 59, 59), false},
      {At(2019, 7, 1, 9, 0), true},
      {At(2019, 7, 15, 12, 0), true},
      {At(2019, 7, 31, 23, 59), true},
      {At(2019, 7, 31, 23, 59, 1), false},
  };
  for (const Case& c : cases) EXPECT_EQ(Build(items, 0, c.now), c.live ? "news" : "") << c.now;
}

// An item is live while the tick is below its lifetime: 600 allows ticks up to 599, and 0 or less
// is never live, even at tick 0.
TEST_F(BuildTickerTextTest, LifetimeCountsTicks) {
  const auto items = Parse(
      "7/1/2019 9:00\n7/31/2019 9:00\n600\nALL\nlong\n"
      "7/1/2019 9:00\n7/31/2019 9:00\n0\nALL\nnever\n"
      "7/1/2019 9:00\n7/31/2019 9:00\n-3\nALL\nnever either\n");
  const std::time_t now = At(2019, 7, 10, 0, 0);
  EXPECT_EQ(Build(items, 0, now), "long");
  EXPECT_EQ(Build(items, 599, now), "long");
  EXPECT_EQ(Build(items, 600, now), "");
}

TEST_F(BuildTickerTextTest, TagsMatchExactly) {
  const auto items = Parse(
      "7/1/2019 9:00\n7/31/2019 9:00\n9\nall\nlower\n"
      "7/1/2019 9:00\n7/31/2019 9:00\n9\nALL \ntrailing blank\n"
      "7/1/2019 9:00\n7/31/2019 9:00\n9\nMURK\nprefix\n"
      "7/1/2019 9:00\n7/31/2019 9:00\n9\nOTHER\nother product\n"
      "7/1/2019 9:00\n7/31/2019 9:00\n9\nMURKWELL\nours\n");
  const std::time_t now = At(2019, 7, 10, 0, 0);
  EXPECT_EQ(Build(items, 0, now), "ours");
  // An empty tag list matches nothing, not even ALL.
  EXPECT_EQ(Build(items, 0, now, {}), "");
}

// The separator goes only between live items. "later" starts in August, so skipping it must not
// leave two separators in a row, and at tick 2 "short" has used up its lifetime.
TEST_F(BuildTickerTextTest, JoinsLiveItemsInFileOrderAndAppends) {
  const auto items = Parse(
      "7/1/2019 9:00\n7/31/2019 9:00\n9\nALL\nfirst\n"
      "8/1/2019 9:00\n8/31/2019 9:00\n9\nALL\nlater\n"
      "7/1/2019 9:00\n7/31/2019 9:00\n2\nMURKWELL\nshort\n"
      "7/1/2019 9:00\n7/31/2019 9:00\n9\nALL\nlast\n");
  const std::time_t now = At(2019, 7, 10, 0, 0);
  EXPECT_EQ(Build(items, 0, now), "first ... short ... last");
  EXPECT_EQ(Build(items, 2, now), "first ... last");

  // No separator follows the caller's own text, so the builder cannot go by whether `out` is
  // empty.
  std::string out = "kept:";
  BuildTickerText(items, {"ALL"}, 0, now, out);
  EXPECT_EQ(out, "kept:first ... last");
}

// Dates and times beyond their range carry over, as the C library reads them.
TEST_F(BuildTickerTextTest, OutOfRangeFieldsCarryOver) {
  // The parser accepts these fields without a range check. June 31 becomes July 1 and 0:60 becomes
  // 1:00, so the window runs from midnight to one o'clock on July 1.
  const auto window = Parse("6/31/2019 0:00\n7/1/2019 0:60\n9\nALL\ncarried\n");
  EXPECT_EQ(Build(window, 0, At(2019, 7, 1, 0, 0)), "carried");
  EXPECT_EQ(Build(window, 0, At(2019, 7, 1, 1, 0)), "carried");
  EXPECT_EQ(Build(window, 0, At(2019, 7, 1, 1, 0, 1)), "");
}

}  // namespace
}  // namespace zelbo
