#include "news/TickerFile.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <limits>

namespace zelbo {

namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Lines of the file one at a time; runs of CR and LF are one break, so no line is empty.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}

  bool Next(std::string_view& line) {
    while (pos_ < text_.size() && IsLineEnd(text_[pos_])) ++pos_;
    if (pos_ == text_.size()) return false;
    const std::size_t begin = pos_;
    while (pos_ < text_.size() && !IsLineEnd(text_[pos_])) ++pos_;
    line = text_.substr(begin, pos_ - begin);
    return true;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// Reads a decimal number at `pos` the way the C library does: leading blanks, an
// optional sign, then digits up to the first other character. Far too large numbers
// stop growing instead of overflowing. Without digits nothing is read and `pos` stays.
bool ReadNumber(std::string_view s, std::size_t& pos, long long& value) {
  std::size_t at = pos;
  while (at < s.size() && IsSpace(s[at])) ++at;
  bool negative = false;
  if (at < s.size() && (s[at] == '+' || s[at] == '-')) negative = s[at++] == '-';
  if (at == s.size() || !IsDigit(s[at])) return false;
  // Anything past this is out of range for every field it lands in.
  constexpr long long Cap = 1'000'000'000'000LL;
  long long magnitude = 0;
  for (; at < s.size() && IsDigit(s[at]); ++at) magnitude = std::min(Cap, magnitude * 10 + (s[at] - '0'));
  value = negative ? -magnitude : magnitude;
  pos = at;
  return true;
}

bool Expect(std::string_view s, std::size_t& pos, char c) {
  if (pos >= s.size() || s[pos] != c) return false;
  ++pos;
  return true;
}

int ToInt(long long value) { return int(std::clamp<long long>(value, INT_MIN, INT_MAX)); }

// "M/D/YYYY H:MM" with a space or dash before the time and an optional AM/PM after it.
// Fields that cannot be read are 0. False when there is no separator at all.
bool ParseDateTime(std::string_view line, std::tm& out) {
  std::size_t separator = line.find(' ');
  if (separator == std::string_view::npos) separator = line.find('-');
  if (separator == std::string_view::npos) return false;

  long long month = 0, day = 0, year = 0;
  std::size_t pos = 0;
  if (ReadNumber(line, pos, month) && Expect(line, pos, '/') && ReadNumber(line, pos, day) && Expect(line, pos, '/'))
    ReadNumber(line, pos, year);

  std::size_t timeStart = separator;
  while (timeStart < line.size() && (line[timeStart] == ' ' || line[timeStart] == '-')) ++timeStart;
  long long hours = 0, minutes = 0;
  pos = timeStart;
  if (ReadNumber(line, pos, hours) && Expect(line, pos, ':')) ReadNumber(line, pos, minutes);

  // The first capital M from the time on, right after a capital P; timeStart is past
  // the separator, so the character before the M is always inside the line.
  const std::size_t m = line.find('M', timeStart);
  const bool afternoon = m != std::string_view::npos && m > 0 && line[m - 1] == 'P';
  if (afternoon && hours >= 1 && hours <= 11) hours += 12;

  out = std::tm{};
  out.tm_sec = 0;
  out.tm_min = ToInt(minutes);
  out.tm_hour = ToInt(hours);
  out.tm_mday = ToInt(day);
  out.tm_mon = ToInt(month - 1);
  out.tm_year = ToInt(year - 1900);
  out.tm_isdst = 0;
  return true;
}

std::int32_t ParseLifetime(std::string_view line) {
  long long value = 0;
  std::size_t pos = 0;
  ReadNumber(line, pos, value);
  return std::int32_t(std::clamp<long long>(value, std::numeric_limits<std::int32_t>::min(),
                                            std::numeric_limits<std::int32_t>::max()));
}

bool IsLive(const TickerItem& item, const std::vector<std::string>& tags, std::int32_t tick, std::time_t now) {
  if (tick >= item.lifetime) return false;
  if (std::find(tags.begin(), tags.end(), item.tag) == tags.end()) return false;
  // mktime normalises its argument, so the item's own fields stay as read.
  std::tm start = item.start;
  std::tm end = item.end;
  return now >= std::mktime(&start) && std::mktime(&end) >= now;
}

}  // namespace

bool ParseTickerFile(std::string_view fileText, std::vector<TickerItem>& items) {
  items.clear();
  fileText = fileText.substr(0, fileText.find('\0'));
  LineReader lines(fileText);
  std::string_view line;
  for (;;) {
    TickerItem item;
    if (!lines.Next(line)) return true;
    if (!ParseDateTime(line, item.start)) return false;
    if (!lines.Next(line)) return true;
    if (!ParseDateTime(line, item.end)) return false;
    if (!lines.Next(line)) return true;
    item.lifetime = ParseLifetime(line);
    if (!lines.Next(line)) return true;
    item.tag = line;
    if (!lines.Next(line)) return true;
    item.text = line;
    items.push_back(std::move(item));
  }
}

void BuildTickerText(const std::vector<TickerItem>& items, const std::vector<std::string>& tags, std::int32_t tick,
                     std::time_t now, std::string& out) {
  bool first = true;
  for (const TickerItem& item : items) {
    if (!IsLive(item, tags, tick, now)) continue;
    if (!first) out += TickerSeparator;
    out += item.text;
    first = false;
  }
}

}  // namespace zelbo
