#pragma once
// JSON as the console commands print it, the same bytes on every desktop: compact,
// keys of an object in sorted order, text that is not UTF-8 made so (each byte that
// starts no valid sequence becomes U+FFFD), and whole-numbered decimals written as
// integers.

#include <string>
#include <string_view>

namespace zelbo {

// `text` with every byte that begins no valid UTF-8 sequence replaced by U+FFFD
// (overlong forms, surrogates and values past U+10FFFF are not valid).
[[nodiscard]] std::string ValidUtf8(std::string_view text);

// `text` as a JSON string, quotes included.
[[nodiscard]] std::string JsonString(std::string_view text);

// The last line of `zelbo run`: the counters and the last state read.
struct RunSummary {
  long long spins = 0;
  long long tokens = 0;
  long long best = 0;
  bool located = false;
  std::string lastState;  // printed as null unless it is a whole state code
};
[[nodiscard]] std::string RunSummaryJson(const RunSummary& summary);

}  // namespace zelbo
