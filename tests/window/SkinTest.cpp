// The skin's places: status slots, buttons, panel and news strip, collapse and the
// sizing by resolution.

#include "window/Skin.h"

#include <gtest/gtest.h>

#include <array>

namespace zelbo::window {
namespace {

// The second area is 23 wider and 228 shorter than the first, so edges tied to the right move by
// +23 and those tied to the bottom by -228: slot 1 goes from (168, 309) to (191, 81). Slot 0 alone
// keeps its left edge at 9 and stretches, its right going from 152 to 175. Tops may turn negative,
// as 193 - 228 = -35; nothing is clamped.
TEST(Skin, SlotsFollowTheSkinArea) {
  struct Case {
    Size area;
    std::array<Rect, SlotCount> rects;
  };
  const Case cases[] = {
      {{227, 328},
       {Rect{9, 309, 152, 326}, Rect{168, 309, 227, 324}, Rect{9, 193, 111, 208}, Rect{112, 194, 222, 207},
        Rect{9, 208, 222, 223}}},
      // Wider and far shorter: every slot keeps its distance from the right and bottom.
      {{250, 100},
       {Rect{9, 81, 175, 98}, Rect{191, 81, 250, 96}, Rect{32, -35, 134, -20}, Rect{135, -34, 245, -21},
        Rect{32, -20, 245, -5}}},
  };
  for (const Case& c : cases) {
    const auto rects = SlotRects(c.area);
    for (int slot = 0; slot < SlotCount; ++slot) {
      const Rect& r = rects[std::size_t(slot)];
      const Rect& e = c.rects[std::size_t(slot)];
      EXPECT_EQ(r, e) << "slot " << slot << " in " << c.area.width << "x" << c.area.height << ": (" << r.left << ","
                      << r.top << ")-(" << r.right << "," << r.bottom << ")";
    }
  }
}

TEST(Skin, TheBottomStripIsWrittenInWhiteAndTheFlamesInBlack) {
  const Colour expected[] = {Rgb(255, 255, 255), Rgb(255, 255, 255), Rgb(0, 0, 0), Rgb(0, 0, 0), Rgb(0, 0, 0)};
  for (int slot = 0; slot < SlotCount; ++slot) EXPECT_EQ(SlotColour(slot), expected[slot]) << slot;
  // Points become pixels as points * 96 / 72, to the nearest whole: 10 gives 13.33 and so 13, 8
  // gives 10.67 and so 11, 9 gives exactly 12. Cutting off the fraction would fail the case of 8.
  EXPECT_EQ(TextPixelSize(TextPoints), 13) << "10 points at 96 per inch, rounded";
  EXPECT_EQ(TextPixelSize(8), 11);
  EXPECT_EQ(TextPixelSize(9), 12);
}

TEST(Skin, ButtonsSitOnTheirWellsWithoutOverlapping) {
  struct Case {
    int id;
    Rect place;
  };
  const Case cases[] = {{IdShowHint, {16, 237, 106, 265}},
                        {IdPlayHint, {16, 273, 106, 301}},
                        {IdAutoPlay, {117, 237, 207, 265}},
                        {IdCollapse, {117, 273, 207, 301}}};
  for (const Case& c : cases) {
    EXPECT_EQ(ButtonPlace(c.id), c.place) << c.id;
    for (const Case& other : cases) {
      if (other.id == c.id) continue;
      const Rect a = ButtonPlace(c.id), b = ButtonPlace(other.id);
      // Two rectangles are apart when one ends at or before the other's start on either axis.
      // Touching edges count as apart, since right and bottom lie just outside the rectangle.
      EXPECT_TRUE(a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top)
          << c.id << " overlaps " << other.id;
    }
  }
  // An id without a button place, even that of another control, yields the empty rectangle.
  EXPECT_EQ(ButtonPlace(IdDisplay), Rect{});
  EXPECT_EQ(ButtonPlace(0), Rect{});
}

// The switch is a single step between 96 and 97, not a scaling: the place is 206x177 up to 96 and
// 220x180 at every higher value tried.
TEST(Skin, ThePanelTakesItsLargerPlaceAboveNinetySixPixelsPerInch) {
  for (int dpi : {72, 96}) EXPECT_EQ(DisplayPlace(dpi), (Rect{11, 11, 217, 188})) << dpi;
  for (int dpi : {97, 120, 144, 192}) EXPECT_EQ(DisplayPlace(dpi), (Rect{8, 11, 228, 191})) << dpi;
}

TEST(Skin, TheNewsStripLiesAtTheRightEndOfTheBottomStrip) {
  // The strip is 71x14, held 4 from the right and 3 from the bottom: 227 - 4 = 223 and 328 - 3 =
  // 325.
  EXPECT_EQ(TickerPlace(SkinSize), (Rect{152, 311, 223, 325}));
  EXPECT_EQ(TickerPlace({300, 100}), (Rect{225, 83, 296, 97}));
}

TEST(Skin, CollapseMovesByTheOffsetAndExpandMovesBack) {
  EXPECT_EQ(CollapseShift(true), -232);
  EXPECT_EQ(CollapseShift(false), 232);
  // Collapsed, the upper buttons sit at the top of the lower part of the skin.
  const Rect autoPlay = ButtonPlace(IdAutoPlay);
  EXPECT_EQ(autoPlay.top + CollapseShift(true), 5);
  EXPECT_EQ(ButtonPlace(IdCollapse).top + CollapseShift(true), 41);
  // The two shifts must cancel exactly, or controls would drift a little with each collapse and
  // expand.
  EXPECT_EQ(autoPlay.top + CollapseShift(true) + CollapseShift(false), autoPlay.top);
  EXPECT_EQ(SkinSourceRow(true, CollapseOffset), 0);
  EXPECT_EQ(SkinSourceRow(false, CollapseOffset), 232);
  EXPECT_EQ(SkinSize.height + CollapseShift(true), 96) << "the wells and the bottom strip";
}

TEST(Skin, AWindowFramedByTheSystemGrowsWithTheResolution) {
  struct Case {
    int dpi;
    Size size;
  };
  // The values come in pairs on either side of each step: 96/97, 120/121 and 144/145. Up to 96 the
  // result is an empty Size; above it only the height grows, while the width stays 233.
  const Case cases[] = {{72, {}},           {96, {}},           {97, {233, 387}},  {120, {233, 387}},
                        {121, {233, 396}}, {144, {233, 396}}, {145, {233, 455}}, {192, {233, 455}}};
  for (const Case& c : cases) {
    const Size size = FramedWindowSize(c.dpi, SkinSize);
    EXPECT_EQ(size, c.size) << c.dpi << ": " << size.width << "x" << size.height;
  }
}

}  // namespace
}  // namespace zelbo::window
