#pragma once
// The news file the maker publishes for the ticker, and the line the ticker shows.
//
// The file is text, five lines to an item:
//   start        "M/D/YYYY H:MM" with an optional AM or PM, e.g. "7/1/2019 9:00 AM"
//   end          the same form; both ends are inside the window
//   lifetime     seconds after the ticker appears during which the item is shown
//   tag          which product the item is for, compared exactly
//   text         what scrolls past
// Lines end at CR or LF; empty lines do not count. The times are local standard time.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace zelbo {

struct TickerItem {
  std::tm start{};
  std::tm end{};
  std::int32_t lifetime = 0;
  std::string tag;
  std::string text;
};

// Replaces `items` with the items of `fileText` in file order. A zero byte ends the
// text; lines that do not complete an item at the end are ignored. A start or end
// line with neither a space nor a dash between date and time stops the reading there:
// the items before it stay and the result is false. Otherwise true.
bool ParseTickerFile(std::string_view fileText, std::vector<TickerItem>& items);

// Between two items of the line, and between its end and its start again when it
// scrolls round.
inline constexpr char TickerSeparator[] = " ... ";

// Appends to `out` the texts of the items live at `now` and `tick` (seconds since the
// ticker appeared), in file order, joined by " ... ". An item is live when its tag is
// one of `tags`, start <= now <= end, and tick < lifetime.
void BuildTickerText(const std::vector<TickerItem>& items, const std::vector<std::string>& tags, std::int32_t tick,
                     std::time_t now, std::string& out);

}  // namespace zelbo
