#pragma once
// Arithmetic on numbers read from the screen, held at the ends of int instead of
// overflowing.

#include <climits>

namespace zelbo {

constexpr int SaturatingAdd(int a, int b) {
  if (b > 0 && a > INT_MAX - b) return INT_MAX;
  if (b < 0 && a < INT_MIN - b) return INT_MIN;
  return a + b;
}

// value * 10 + digit for a non-negative value and a digit 0 to 9.
constexpr int AppendDigit(int value, int digit) {
  if (value > (INT_MAX - digit) / 10) return INT_MAX;
  return value * 10 + digit;
}

}  // namespace zelbo
