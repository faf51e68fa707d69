#pragma once
// Draws a game as the assistant expects to see it: every element at its offset from
// the game origin, made of the real template bitmaps, on a browser-like page. Used by
// the tests of the locator and the state reader, by the scripted game, and to make
// the screenshots that `zelbo inspect` is tested on.

#include <optional>
#include <string>

#include "platform/PlatformBitmap.h"
#include "platform/Types.h"

namespace zelbo::test {

inline constexpr Colour PageColour = Rgb(236, 238, 241);

// Which anchor the scene shows for the locator to find.
enum class Anchor { Stripe, Patch, Shade, Corner, None };

struct GameLook {
  Anchor anchor = Anchor::Stripe;
  int stripe = 998;                  // which stripe template draws the anchor
  bool anchorDark = true;            // the dark run right of the stripe
  bool anchorOrange = true;          // orange above and below it
  bool spin = true;                  // state positions 0, 1, 2, 4, 5
  bool betOne = true;
  bool betMax = true;
  bool play = false;
  bool button5 = false;
  bool alternateMarkers = false;     // the second template of each pair
  std::optional<int> betLevel = 5;   // digits in the bet strip
  std::optional<int> winAmount;      // digits in the win strip
  bool banner = false;               // drawn where the win strip is (never both)
  bool textTrigger = false;          // the corner marker above the text value
  std::optional<std::string> text;   // drawn in letter-table glyphs
};

// Paints the game with its origin at `origin` (page coordinates) onto the page.
void DrawGame(PlatformBitmap& page, Point origin, const GameLook& look);

// A template resource with its centre on a point.
void DrawTemplateCentred(PlatformBitmap& page, int number, Point centre);

// White digit templates on a black strip, one column in from the strip's left edge.
void DrawDigits(PlatformBitmap& page, const Rect& strip, int value);

// Text in one letter-table font, white on black, from the top-left corner given.
void DrawLetters(PlatformBitmap& page, Point topLeft, const std::string& text);

// A browser-like page of the given size: light background, a toolbar band, text-like
// specks, so that the anchor must be told apart from other content.
PlatformBitmap BrowserPage(int width, int height);

// A page as a window of `width` x `height` shows it at `percent` (a scaled display, a
// zoomed page): each window pixel the page pixel under its middle, as a browser copies
// a page by nearest pixels, or with `smooth` the blend of the four page pixels nearest
// to it, as a browser's bilinear smoothing gives.
PlatformBitmap ShownAt(const PlatformBitmap& page, int width, int height, int percent, bool smooth);

}  // namespace zelbo::test
