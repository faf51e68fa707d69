#pragma once
// News files for the strip's tests: items whose dates lie around now, in local time, so
// that a file is live, ended or not yet begun on any day the tests run.

#include <cstdio>
#include <ctime>
#include <string>

namespace zelbo::test {

// A date-time line as the news file writes it, `days` from now.
inline std::string TickerDate(int days) {
  const std::time_t when = std::time(nullptr) + std::time_t(days) * 24 * 3600;
  const std::tm local = *std::localtime(&when);
  char text[40];
  std::snprintf(text, sizeof text, "%d/%d/%d %d:%02d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900,
                local.tm_hour, local.tm_min);
  return text;
}

// One item: shown from `startDays` to `endDays` from now, for `lifetime` seconds.
inline std::string TickerItem(const std::string& tag, int lifetime, const std::string& text, int startDays = -1,
                              int endDays = 1) {
  return TickerDate(startDays) + "\r\n" + TickerDate(endDays) + "\r\n" + std::to_string(lifetime) + "\r\n" + tag +
         "\r\n" + text + "\r\n";
}

}  // namespace zelbo::test
