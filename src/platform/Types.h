#pragma once
// Plain value types shared by the core and every desktop backend.

#include <cstdint>

namespace zelbo {

// A colour as the screen-reading code passes it around: red in bits 0-7, green in
// bits 8-15, blue in bits 16-23.
using Colour = std::uint32_t;

constexpr Colour Rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return Colour(red) | (Colour(green) << 8) | (Colour(blue) << 16);
}
constexpr std::uint8_t RedOf(Colour c) { return std::uint8_t(c & 0xFF); }
constexpr std::uint8_t GreenOf(Colour c) { return std::uint8_t((c >> 8) & 0xFF); }
constexpr std::uint8_t BlueOf(Colour c) { return std::uint8_t((c >> 16) & 0xFF); }

struct Point {
  int x = 0;
  int y = 0;
  friend constexpr bool operator==(Point, Point) = default;
};

struct Size {
  int width = 0;
  int height = 0;
  friend constexpr bool operator==(Size, Size) = default;
};

// A window rectangle as the windowing system reports it: right and bottom lie one
// past the last column and row, so the width is right - left.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  constexpr int Width() const { return right - left; }
  constexpr int Height() const { return bottom - top; }
  constexpr bool Contains(Point p) const {
    return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
  }
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// Opaque handle of a window on the desktop; 0 names no window.
using WindowHandle = std::uintptr_t;
inline constexpr WindowHandle NoWindow = 0;

// Physical mouse buttons. Which one is the user's primary button depends on whether
// the buttons are swapped.
enum class MouseButton { Left, Right, Middle };

// The only keys the assistant ever presses or asks about.
enum class Key { Control, Digit0 };

}  // namespace zelbo
