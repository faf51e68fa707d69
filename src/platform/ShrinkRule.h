#pragma once
// When a buffer refilled again and again should give back storage far larger than its
// refills need: after many refills in a row needing under a quarter of it. A large
// refill now and then between smaller ones keeps the storage, so nothing is made anew
// at each refill; storage up to 64 KiB is always kept.

#include <cstddef>

namespace zelbo {

class ShrinkRule {
 public:
  // Counts a refill of `needed` bytes into `held`; true when the storage should be
  // made anew at the size needed.
  bool Shrink(std::size_t held, std::size_t needed) {
    const bool oversized = held > SmallBytes && held / 4 > needed;
    inRow_ = oversized ? inRow_ + 1 : 0;
    if (inRow_ < RefillsInRow) return false;
    inRow_ = 0;
    return true;
  }

 private:
  static constexpr std::size_t SmallBytes = std::size_t(64) << 10;
  static constexpr int RefillsInRow = 16;
  int inRow_ = 0;
};

}  // namespace zelbo
