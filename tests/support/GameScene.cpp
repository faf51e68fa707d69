/*
 * Paints artificial screens for tests: a browser page, the game's controls on it, and that page as
 * a window shows it at some zoom. DrawGame places the parts a GameLook asks for relative to one
 * origin, using the same areas, offsets and bitmap resources as the program's own headers. Numbers
 * are put together from digit bitmaps and text from the letter table's run streams. A caller makes
 * the page first, draws the game on it and may then scale the result with ShownAt.
 */
#include "tests/support/GameScene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <stdexcept>

#include "platform/BitmapResources.h"
#include "play/GameGeometry.h"
#include "screen/LetterTable.h"

namespace zelbo::test {
namespace {

using namespace game;

// A missing resource stops the test with its number instead of leaving a scene that silently lacks
// a marker.
PlatformBitmap Template(int number) {
  PlatformBitmap b = DecodeBmp(FindBitmapResource(number));
  if (b.IsNull()) throw std::runtime_error("no template " + std::to_string(number));
  return b;
}


// Halves the sum of the edges in whole numbers, so edges 10 and 21 give 15.
Point Centre(const Area& a, Point origin) {
  const Rect r = a.At(origin);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

Point Plus(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }

// The stripe is drawn last, centred on the origin, over the left part of the frame. Clearing
// either colour flag keeps the stripe but changes the frame or the face around it, so a scene can
// show a stripe on the wrong button.
void DrawAnchorButton(PlatformBitmap& page, Point origin, const GameLook& look) {
  // An orange-edged button whose left edge is the stripe: orange frame, dark face.
  const int left = origin.x - 3, right = origin.x + 150;
  if (look.anchorOrange) page.FillRect({left, origin.y - 25, right, origin.y + 30}, OrangeColour);
  else page.FillRect({left, origin.y - 25, right, origin.y + 30}, Rgb(90, 90, 160));
  page.FillRect({origin.x + 4, origin.y - 9, right - 6, origin.y + 11},
                look.anchorDark ? DarkRunColour : Rgb(120, 120, 120));
  DrawTemplateCentred(page, look.stripe, origin);
}

}  // namespace

// With an odd size the given point is the exact middle pixel: a width of 7 at 100 covers 97 to
// 103. A width of 8 covers 96 to 103.
void DrawTemplateCentred(PlatformBitmap& page, int number, Point centre) {
  const PlatformBitmap t = Template(number);
  page.Draw(t, centre.x - t.Width() / 2, centre.y - t.Height() / 2);
}

PlatformBitmap BrowserPage(int width, int height) {
  PlatformBitmap page = PlatformBitmap::Create(width, height, 24);
  page.Fill(PageColour);
  page.FillRect({0, 0, width, 70}, Rgb(53, 54, 58));     // tab strip and toolbar
  page.FillRect({90, 40, width - 90, 62}, Rgb(32, 33, 36));  // address field
  // The fixed seed makes the scattered blocks identical in each run. The choice uses the upper
  // bits because the low bits of such a generator repeat quickly; about a third of the places get
  // a block.
  std::uint32_t seed = 12345;
  for (int y = 90; y + 10 < height; y += 24)
    for (int x = 20; x + 6 < width; x += 9) {
      seed = seed * 1103515245 + 12345;
      if ((seed >> 16) % 3 == 0) page.FillRect({x, y, x + 6, y + 9}, Rgb(60, 64, 67));
    }
  return page;
}

void DrawDigits(PlatformBitmap& page, const Rect& strip, int value) {
  // Strips include their right and bottom edges while FillRect stops before them, hence the + 1.
  // Blackening first removes the digits of an earlier value.
  page.FillRect({strip.left, strip.top, strip.right + 1, strip.bottom + 1}, Rgb(0, 0, 0));
  static const std::map<char, int> templates = {{'0', 196}, {'1', 169}, {'2', 170}, {'3', 171}, {'4', 172},
                                                {'5', 168}, {'6', 197}, {'7', 204}, {'8', 198}, {'9', 194}};
  int x = strip.left + 1;
  // The value must not be negative, since the map has no minus and at() would throw. Nothing cuts
  // the digits off at the strip's end.
  for (char c : std::to_string(value)) {
    const PlatformBitmap t = Template(templates.at(c));
    page.Draw(t, x, strip.top);
    x += t.Width() + 2;
  }
}

void DrawLetters(PlatformBitmap& page, Point topLeft, const std::string& text) {
  // One font of the table: records 14 to 23 (10 x 13 digits, a 7 x 13 "1"), plus the
  // letters after them.
  const LetterSection section = FindLetterSection(LetterTable(), DefaultLetterSection);
  std::map<char, const LetterRecord*> font;
  // The first record for a character wins, so '1' is record 19 and not a later, smaller one.
  // Characters without a record from 14 on, such as a space, make at() below throw.
  for (std::size_t i = 13; i < section.records.size(); ++i) font.try_emplace(section.records[i].Character(), &section.records[i]);
  int x = topLeft.x;
  for (char c : text) {
    const LetterRecord* record = font.at(c);
    int y = topLeft.y, column = 0, width = 0;
    bool ink = false;
    for (std::int32_t run : record->rows) {
      if (run == 0) {
        width = std::max(width, column);
        ++y;
        column = 0;
        ink = false;
        continue;
      }
      // Only ink is painted, so the caller must have cleared the background. The runs 1, 2, 1
      // paint columns 1 and 2 and move the next letter on by 4.
      if (ink) page.FillRect({x + column, y, x + column + run, y + 1}, Rgb(255, 255, 255));
      column += run;
      ink = !ink;
    }
    x += width;
  }
}

void DrawGame(PlatformBitmap& page, Point origin, const GameLook& look) {
  // The game's own dark board behind the lower controls.
  page.FillRect({origin.x - 140, origin.y + 95, origin.x + 240, origin.y + 245}, Rgb(24, 40, 64));

  switch (look.anchor) {
    case Anchor::Stripe: DrawAnchorButton(page, origin, look); break;
    // The constant leads from the marker to the origin, so it is subtracted here to find the
    // marker's centre.
    case Anchor::Patch: DrawTemplateCentred(page, FallbackPatch, Plus(origin, {-FallbackPatchToOrigin.x, -FallbackPatchToOrigin.y})); break;
    case Anchor::Shade: DrawTemplateCentred(page, FallbackShade, origin); break;
    case Anchor::Corner: break;  // the text trigger doubles as this anchor
    case Anchor::None: break;
  }
  if (look.textTrigger || look.anchor == Anchor::Corner)
    DrawTemplateCentred(page, CornerMarker, Plus(origin, {-CornerMarkerToOrigin.x, -CornerMarkerToOrigin.y}));

  const bool alt = look.alternateMarkers;
  if (look.spin) DrawTemplateCentred(page, SpinMarker, Centre(SpinArea, origin));
  if (look.betOne) DrawTemplateCentred(page, alt ? BetOneMarkerAlt : BetOneMarker, Centre(BetOneArea, origin));
  if (look.betMax) DrawTemplateCentred(page, alt ? BetMaxMarkerAlt : BetMaxMarker, Centre(BetMaxArea, origin));
  if (look.play) DrawTemplateCentred(page, alt ? PlayMarkerAlt : PlayMarker, Centre(PlayArea, origin));
  if (look.button5) DrawTemplateCentred(page, alt ? Button5MarkerAlt : Button5Marker, Centre(Button5Area, origin));

  if (look.betLevel) DrawDigits(page, BetStrip.At(origin), *look.betLevel);
  // A banner takes the place of the win amount: when both are asked for, only the banner is drawn.
  if (look.banner) {
    const Rect area = BannerArea.At(origin);
    page.Draw(Template(Banner), area.left + 10, area.top + 10);
  } else if (look.winAmount) {
    DrawDigits(page, WinStrip.At(origin), *look.winAmount);
  }
  if (look.text) {
    const Rect area = TextArea.At(origin);
    page.FillRect({area.left, area.top, area.right + 1, area.bottom + 1}, Rgb(0, 0, 0));
    DrawLetters(page, {area.left + 2, area.top + 1}, *look.text);
  }
}

// Works backwards from the window, finding for each of its pixels the page colour under its
// middle, so no gaps appear when enlarging. The percentage must be above 0 and the page not empty.
// Places beyond the page repeat its edge pixels.
PlatformBitmap ShownAt(const PlatformBitmap& page, int width, int height, int percent, bool smooth) {
  const double factor = percent / 100.0;
  PlatformBitmap shown = PlatformBitmap::Create(width, height, 24);
  auto at = [&page](int x, int y) {
    return page.GetPixel(std::clamp(x, 0, page.Width() - 1), std::clamp(y, 0, page.Height() - 1));
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The window pixel's middle in page pixels.
      const double u = (x + 0.5) / factor, v = (y + 0.5) / factor;
      // At 200 percent the window's column 3 has its middle at 3.5 / 2 = 1.75 and takes page
      // column 1.
      if (!smooth) {
        shown.SetPixel(x, y, at(int(std::floor(u)), int(std::floor(v))));
        continue;
      }
      // Blends the four nearest page pixels by distance. For the same column, 1.75 - 0.5 = 1.25
      // gives weights of 0.75 for page column 1 and 0.25 for column 2. Rounding down matters at
      // the left edge, where -0.25 has to become -1 to keep the weights between 0 and 1.
      const int x0 = int(std::floor(u - 0.5)), y0 = int(std::floor(v - 0.5));
      const double fx = u - 0.5 - x0, fy = v - 0.5 - y0;
      double rgb[3] = {};
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          const Colour c = at(x0 + dx, y0 + dy);
          const double w = (dx ? fx : 1 - fx) * (dy ? fy : 1 - fy);
          rgb[0] += w * RedOf(c);
          rgb[1] += w * GreenOf(c);
          rgb[2] += w * BlueOf(c);
        }
      shown.SetPixel(x, y, Rgb(std::uint8_t(std::lround(rgb[0])), std::uint8_t(std::lround(rgb[1])),
                               std::uint8_t(std::lround(rgb[2]))));
    }
  return shown;
}

}  // namespace zelbo::test
