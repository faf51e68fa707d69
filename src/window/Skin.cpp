/*
 * Computes where the window's parts go and how large they are. Buttons and display have fixed
 * places, while the text slots and the ticker are measured from the area's right and bottom edges,
 * so they follow its size.
 */
#include "window/Skin.h"

namespace zelbo::window {
namespace {

constexpr Rect At(int x, int y, Size size) { return {x, y, x + size.width, y + size.height}; }

}  // namespace

std::array<Rect, SlotCount> SlotRects(Size area) {
  const int w = area.width;
  const int h = area.height;
  // Only the first slot stretches: its left edge stays at 9 while its right edge follows the
  // width.
  return {Rect{9, h - 19, w - 75, h - 2}, Rect{w - 59, h - 19, w, h - 4}, Rect{w - 218, h - 135, w - 116, h - 120},
          Rect{w - 115, h - 134, w - 5, h - 121}, Rect{w - 218, h - 120, w - 5, h - 105}};
}

Colour SlotColour(int slot) { return slot < 2 ? Rgb(255, 255, 255) : Rgb(0, 0, 0); }

// Adding 36, half of 72, rounds to the nearest pixel: 8 points give 804 / 72, so 11.
int TextPixelSize(int points) { return (points * 96 + 36) / 72; }

Rect ButtonPlace(int controlId) {
  switch (controlId) {
    case IdShowHint: return At(16, 237, ButtonSize);
    case IdPlayHint: return At(16, 273, ButtonSize);
    case IdAutoPlay: return At(117, 237, ButtonSize);
    case IdCollapse: return At(117, 273, ButtonSize);
    default: return {};
  }
}

Rect DisplayPlace(int dotsPerInch) {
  return dotsPerInch > 96 ? At(8, 11, {220, 180}) : At(11, 11, {206, 177});
}

Rect TickerPlace(Size area) { return At(area.width - 75, area.height - 17, {71, 14}); }

Size FramedWindowSize(int dotsPerInch, Size skin) {
  // Up to 96 dots per inch no size is worked out and an empty one is returned.
  if (dotsPerInch <= 96) return {};
  const double tall = dotsPerInch <= 120 ? 1.18 : dotsPerInch <= 144 ? 1.21 : 1.39;
  // The casts cut off fractions: a skin 250 by 450 at 144 dots per inch gives 257 by 544.
  return {int(skin.width * 1.03), int(skin.height * tall)};
}

}  // namespace zelbo::window
