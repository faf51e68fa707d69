#pragma once
// The program's one pseudo-random generator, seeded from the clock when the main
// window opens. It draws the "Random" bet and the hold time of each synthetic press.

#include <cstdint>
#include <random>

namespace zelbo {

class Random {
 public:
  explicit Random(std::uint32_t seed = 1) : engine_(seed) {}
  void Seed(std::uint32_t seed) { engine_.seed(seed); }
  // A uniform non-negative number.
  std::uint32_t Next() { return std::uint32_t(engine_()); }

 private:
  std::mt19937 engine_;
};

}  // namespace zelbo
