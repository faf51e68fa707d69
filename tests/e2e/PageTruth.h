#pragma once
// What the reference game says of itself at the end of its title, and its address.

#include <optional>
#include <regex>
#include <string>

namespace zelbo::test {

struct Truth {
  int clicks = 0, stray = 0, spins = 0, tokens = 0, best = 0;
  std::string state;
};

inline std::optional<Truth> ParseTitle(const std::string& title) {
  static const std::regex pattern(
      R"(clicks=(\d+) stray=(\d+) spins=(\d+) tokens=(-?\d+) best=(\d+) state=([X.0-9]{7}))");
  std::smatch m;
  if (!std::regex_search(title, m, pattern)) return std::nullopt;
  return Truth{std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5]), m[6]};
}

inline std::string GameUrl(const std::string& query) {
  return "file://" + std::string(ZELBO_REFERENCE_GAME) + "?" + query;
}

}  // namespace zelbo::test
