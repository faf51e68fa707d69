// The news file's reader and the line built from it, on any bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "news/TickerFile.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // mktime reads the zone; the same input must give the same run.
  setenv("TZ", "UTC", 1);
  tzset();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zelbo;
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  std::vector<TickerItem> items = {TickerItem{.tag = "stale", .text = "stale"}};
  ParseTickerFile(file, items);

  std::size_t textBytes = 0;
  for (const TickerItem& item : items) {
    // Lines are never empty and never hold a line break or a zero byte.
    for (std::string_view field : {std::string_view(item.tag), std::string_view(item.text)}) {
      ZELBO_FUZZ_CHECK(!field.empty());
      ZELBO_FUZZ_CHECK(field.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos);
    }
    textBytes += item.text.size();
  }
  // Five lines of at least one byte each, with a break between any two lines.
  ZELBO_FUZZ_CHECK(items.size() * 10 <= size + 1);

  // The first item's own start, so that some items are live.
  std::time_t now = 0;
  std::vector<std::string> tags = {"ALL"};
  if (!items.empty()) {
    std::tm start = items.front().start;
    now = std::mktime(&start);
    tags.push_back(items.front().tag);
  }
  const std::string kept = "kept:";
  std::string line = kept;
  BuildTickerText(items, tags, 0, now, line);
  ZELBO_FUZZ_CHECK(line.starts_with(kept));
  ZELBO_FUZZ_CHECK(line.size() - kept.size() <= textBytes + 5 * (items.empty() ? 0 : items.size() - 1));

  // Nothing is live without tags or after every lifetime.
  std::string none;
  BuildTickerText(items, {}, 0, now, none);
  BuildTickerText(items, tags, INT32_MAX, now, none);
  ZELBO_FUZZ_CHECK(none.empty());
  return 0;
}
