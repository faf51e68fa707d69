#pragma once
// Where the game's elements sit relative to the game origin. The locator, the state
// reader and everything that draws a game (test scenes, the reference game) share
// these numbers.

#include <array>

#include "platform/Types.h"

namespace zelbo::game {

// A rectangle relative to the game origin, right column and bottom row included.
struct Area {
  int left, top, right, bottom;
  [[nodiscard]] constexpr Rect At(Point origin) const {
    return {origin.x + left, origin.y + top, origin.x + right, origin.y + bottom};
  }
  [[nodiscard]] constexpr int Width() const { return right - left + 1; }
  [[nodiscard]] constexpr int Height() const { return bottom - top + 1; }
};

// Template resources.
enum Template : int {
  AnchorStripe1 = 998, AnchorStripe2 = 997, AnchorStripe3 = 996,
  FallbackPatch = 157, FallbackShade = 193, CornerMarker = 206,
  Banner = 205,
  SpinMarker = 165,
  BetOneMarker = 166, BetOneMarkerAlt = 190,
  BetMaxMarker = 167, BetMaxMarkerAlt = 191,
  PlayMarker = 192, PlayMarkerAlt = 199,
  Button5Marker = 200, Button5MarkerAlt = 203,
};

inline constexpr std::array<int, 3> AnchorStripes = {AnchorStripe1, AnchorStripe2, AnchorStripe3};
inline constexpr int AnchorTolerance = 35;
inline constexpr int FallbackTolerance = 5;

// Digit templates in the order the reader tries them, with their digits. 194, the 9,
// comes last: the others never match inside a 9, so it changes no other reading.
struct DigitTemplate { int resource; int digit; };
inline constexpr std::array<DigitTemplate, 10> DigitTemplates = {{
    {196, 0}, {169, 1}, {170, 2}, {171, 3}, {172, 4}, {168, 5}, {197, 6}, {204, 7}, {198, 8}, {194, 9}}};

// Anchor tests around an anchor stripe's centre.
inline constexpr Area DarkRunArea{35, -8, 140, 10};
inline constexpr Colour DarkRunColour = Rgb(33, 33, 33);
inline constexpr Colour DarkRunBlack = Rgb(0, 0, 0);
inline constexpr int DarkRunTolerance = 5;
inline constexpr int DarkRunPixels = 50;
inline constexpr Area OrangeBelowArea{20, 12, 30, 28};
inline constexpr Area OrangeAboveArea{20, -23, 30, -7};
inline constexpr Colour OrangeColour = Rgb(255, 150, 0);
inline constexpr int OrangeTolerance = 35;
inline constexpr int OrangePixels = 10;

// Where the origin lies from the centre of each fallback anchor.
inline constexpr Point FallbackPatchToOrigin{178, -10};
inline constexpr Point FallbackShadeToOrigin{0, 0};
inline constexpr Point CornerMarkerToOrigin{-10, -1};

// Element tests of the state string, by position.
inline constexpr Area SpinArea{215, 82, 225, 92};
inline constexpr Area BetOneArea{103, 172, 113, 182};
inline constexpr Area BetMaxArea{103, 212, 113, 222};
inline constexpr Area PlayArea{-41, 132, -23, 146};
inline constexpr Area Button5Area{-6, 166, 6, 176};
inline constexpr Area AnchorButtonArea{-82, -66, 216, 86};
// The anchor button is clicked this far right of its stripe's centre.
inline constexpr int AnchorButtonClickDx = 90;

// Digit strips and the win banner.
inline constexpr Area BetStrip{-90, 175, -76, 184};
inline constexpr Area WinStrip{-110, 215, -55, 224};
inline constexpr Area BannerArea{-130, 203, -48, 237};
inline constexpr int BannerTolerance = 5;
inline constexpr int GlyphBoxWidth = 9, GlyphBoxHeight = 11;

// The text value and the marker that shows it is there.
inline constexpr Area TextTriggerArea{-20, -19, 31, 27};
inline constexpr Area TextArea{-89, 102, 13, 117};
inline constexpr int TextSection = 2001;
inline constexpr int TextTolerance = 25;

// Click points, by move code (3 has none).
inline constexpr std::array<Point, 7> ClickOffsets = {{
    {220, 87}, {108, 177}, {108, 217}, {0, 0}, {-31, 139}, {1, 171}, {1, 171}}};

}  // namespace zelbo::game
