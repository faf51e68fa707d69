/*
 * Checks how pixels are read from a simulated desktop and searched: snapshots, regions, templates,
 * colour counts, two-colour images and crops. Tests on a window draw into it first and then call
 * TakeSnapshot, since reads through that window's handle come from the stored snapshot while reads
 * through the desktop's handle are live. Coordinates follow the handle: relative to the window for
 * one, to the screen for the other. Template matching and the single-colour search depend on the
 * reader's ColourTolerance, which stays set until it is put back, whereas CountColourPixels and
 * BinariseBitmap take a tolerance as an argument.
 */
#include "screen/Capture.h"

#include <gtest/gtest.h>

#include "platform/sim/SimDesktop.h"
#include "tests/support/Pictures.h"

namespace zelbo {
namespace {

using test::Picture;

constexpr Colour Page = Rgb(230, 230, 230);

// A desktop with one large window whose top-left corner sits at (100, 200).
class CaptureTest : public ::testing::Test {
 protected:
  CaptureTest() {
    // Unlike the page colour, so a pixel read from outside the window can be told from one inside
    // it.
    desktop.SetBackground(Rgb(0, 0, 80));
    window = desktop.AddWindow({.className = "Chrome_WidgetWin_1", .title = "Game",
                                .rect = {100, 200, 700, 650}, .fill = Page});
  }
  // Draws at window coordinates. Call it before TakeSnapshot, or reads through the window's handle
  // will not show the picture.
  void Put(const Picture& p, int x, int y) { desktop.Pixels(window).Draw(p.ToBitmap(), x, y); }

  SimDesktop desktop;
  ScreenReader reader{desktop};
  WindowHandle window = NoWindow;
};

TEST_F(CaptureTest, SnapshotIsOnePixelWiderAndTallerAndShowsWhatCoversTheWindow) {
  desktop.Pixels(window).SetPixel(0, 0, Rgb(1, 2, 3));
  // Screen (650, 600) is (550, 400) in the window, so snapshot pixel (560, 420) falls under the
  // cover. Column 600 is screen x 700, just past the window's right edge, and at row 200 it is
  // clear of the cover.
  const WindowHandle cover = desktop.AddWindow({.title = "cover", .rect = {650, 600, 800, 700},
                                                .fill = Rgb(9, 9, 9)});
  reader.TakeSnapshot(window);
  ASSERT_EQ(BitmapSize(reader.SnapshotBitmap), (Size{601, 451}));
  EXPECT_EQ(reader.SnapshotBitmap.GetPixel(0, 0), Rgb(1, 2, 3));
  EXPECT_EQ(reader.SnapshotBitmap.GetPixel(600, 200), Rgb(0, 0, 80)) << "the extra column is the screen's";
  EXPECT_EQ(reader.SnapshotBitmap.GetPixel(560, 420), Rgb(9, 9, 9)) << "a covering window shows";

  // Later reads of the pass see the snapshot, not the live screen.
  desktop.Close(cover);
  PlatformBitmap crop;
  // Right and bottom are included here: 560 to 561 makes two columns.
  ASSERT_TRUE(reader.CaptureRegion(window, 560, 420, 561, 421, crop, false));
  EXPECT_EQ(BitmapSize(crop), (Size{2, 2}));
  EXPECT_EQ(crop.GetPixel(0, 0), Rgb(9, 9, 9));
  ASSERT_TRUE(reader.CaptureRegion(desktop.DesktopWindow(), 660, 620, 660, 620, crop, false));
  EXPECT_EQ(crop.GetPixel(0, 0), Page) << "the desktop window reads the live screen";

  desktop.Close(window);
  // Taking a snapshot of a closed window must drop the earlier one, or later reads would go on
  // returning the old picture.
  reader.TakeSnapshot(window);
  EXPECT_TRUE(reader.SnapshotBitmap.IsNull()) << "a window that is gone leaves no snapshot";
  EXPECT_FALSE(reader.CaptureRegion(window, 0, 0, 3, 3, crop, false));
}

TEST_F(CaptureTest, FindTemplateReportsTheCentreInTheRectanglesSpace) {
  const PlatformBitmap templ = reader.LoadTemplateBitmap(193);
  ASSERT_EQ(BitmapSize(templ), (Size{5, 5}));
  // The 5 by 5 template covers 110 to 114 and 220 to 224, so its centre is (112, 222). The window
  // starts at (100, 200) on the screen, which makes that (212, 422) for the desktop.
  desktop.Pixels(window).Draw(templ, 110, 220);
  reader.TakeSnapshot(window);

  Point at{-1, -1};
  ASSERT_TRUE(reader.FindTemplate(window, 193, at, 100, 200, 160, 260));
  EXPECT_EQ(at, (Point{112, 222})) << "snapshot coordinates for the game window";
  ASSERT_TRUE(reader.FindTemplate(desktop.DesktopWindow(), 193, at, 200, 400, 260, 460));
  EXPECT_EQ(at, (Point{212, 422})) << "screen coordinates for the desktop";

  at = {-1, -1};
  // The template starts at x 110, outside this rectangle. A failed search must leave the point as
  // it was, which the check for (-1, -1) below relies on.
  EXPECT_FALSE(reader.FindTemplate(window, 193, at, 0, 0, 100, 100));
  EXPECT_FALSE(reader.FindTemplate(window, 12345, at, 100, 200, 160, 260)) << "no such resource";
  EXPECT_EQ(at, (Point{-1, -1}));
  EXPECT_TRUE(reader.FindTemplateInBitmap(templ, 193, at));
  EXPECT_EQ(at, (Point{2, 2}));
}

TEST_F(CaptureTest, DebugFramesAreDrawnOnlyWhenAsked) {
  desktop.Pixels(window).Draw(reader.LoadTemplateBitmap(193), 10, 20);
  reader.TakeSnapshot(window);
  Point at;
  ASSERT_TRUE(reader.FindTemplate(window, 193, at, 0, 0, 50, 50));
  EXPECT_TRUE(desktop.Events().empty());
  ASSERT_TRUE(reader.FindTemplate(window, 193, at, 0, 0, 50, 50, true, true));
  ASSERT_EQ(desktop.Events().size(), 2u);
  EXPECT_EQ(desktop.Events()[0].rect, (Rect{0, 0, 50, 50}));
  EXPECT_EQ(desktop.Events()[0].colour, RegionPen);
  // The found frame runs from the template's first pixel to its last, 10 + 5 - 1 = 14, and comes
  // after the frame of the searched region.
  EXPECT_EQ(desktop.Events()[1].rect, (Rect{10, 20, 14, 24}));
  EXPECT_EQ(desktop.Events()[1].colour, FoundPen);
}

TEST_F(CaptureTest, ToleranceComesFromTheReaderAndTheScopePutsItBack) {
  Picture templ = Picture::Random(4, 3, 5);
  Picture shifted = templ;
  // Flipping the two lowest bits moves red by 1 or 3, never 0, so tolerance 0 must fail and 3 must
  // match.
  for (Colour& c : shifted.pixels) c = Rgb(RedOf(c) ^ 3, GreenOf(c), BlueOf(c));
  Put(shifted, 30, 40);
  reader.TakeSnapshot(window);
  PlatformBitmap capture;
  ASSERT_TRUE(reader.CaptureRegion(window, 20, 30, 60, 70, capture, false));
  Point at;
  EXPECT_FALSE(reader.MatchTemplate(capture, templ.ToBitmap(), at));
  {
    ToleranceScope scope(reader, 3);
    EXPECT_TRUE(reader.MatchTemplate(capture, templ.ToBitmap(), at));
    // The capture starts at (20, 30), so the picture drawn at (30, 40) sits at (10, 10) in it.
    // Half of 4 by 3, rounded down, adds (2, 1).
    EXPECT_EQ(at, (Point{12, 11}));
  }
  EXPECT_EQ(reader.ColourTolerance, 0);
}

TEST_F(CaptureTest, CountColourPixelsUsesItsOwnTolerance) {
  Put(Picture::Filled(3, 3, Rgb(33, 33, 33)), 50, 50);
  // Red is 5 above and green 5 below the wanted 33, so tolerance 5 has to work in both directions
  // and include its limit.
  desktop.Pixels(window).SetPixel(52, 52, Rgb(38, 28, 33));
  reader.TakeSnapshot(window);
  reader.ColourTolerance = 200;  // must not be used
  EXPECT_EQ(reader.CountColourPixels(window, Rgb(33, 33, 33), 50, 50, 52, 52, 0), 8);
  EXPECT_EQ(reader.CountColourPixels(window, Rgb(33, 33, 33), 50, 50, 52, 52, 5), 9);
  // The wider rectangle takes in page pixels of 230, which differ by 197. With the reader's 200
  // they would count too and give 25.
  EXPECT_EQ(reader.CountColourPixels(window, Rgb(33, 33, 33), 49, 49, 53, 53, 5), 9);
}

TEST(Binarise, KeepsNearPixelsAndPaintsTheRestInTheOtherColour) {
  Picture p = Picture::Filled(4, 2, Rgb(10, 10, 10));
  p.Set(1, 0, Rgb(250, 255, 255));
  p.Set(2, 1, Rgb(255, 255, 255));
  PlatformBitmap slot = p.ToBitmap();
  EXPECT_TRUE(BinariseBitmap(slot, Rgb(255, 255, 255), 0, slot, 0)) << "the slot may be the source";
  EXPECT_EQ(slot.GetPixel(2, 1), Rgb(255, 255, 255));
  EXPECT_EQ(slot.GetPixel(1, 0), 0u);

  PlatformBitmap out;
  EXPECT_TRUE(BinariseBitmap(p.ToBitmap(), Rgb(255, 255, 255), Rgb(0, 0, 9), out, 5));
  // The source pixel was (250, 255, 255): a near pixel is painted in the wanted colour itself, not
  // copied.
  EXPECT_EQ(out.GetPixel(1, 0), Rgb(255, 255, 255));

  out = PlatformBitmap::Create(1, 1, 24);
  EXPECT_FALSE(BinariseBitmap(Picture::Filled(3, 3, Rgb(1, 2, 3)).ToBitmap(), Rgb(255, 255, 255), Rgb(7, 7, 7), out, 0));
  ASSERT_EQ(BitmapSize(out), (Size{3, 3})) << "the slot is replaced even when nothing was kept";
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(out.GetPixel(x, y), Rgb(7, 7, 7));
}

TEST(Binarise, PaletteImagesPickTheNearestTableEntries) {
  Picture p = Picture::Filled(3, 1, Rgb(0, 0, 0));
  p.Set(0, 0, Rgb(255, 255, 255));
  p.Set(1, 0, Rgb(128, 128, 128));
  PlatformBitmap out;
  // Tolerance 0 sends the grey of 128 to the other colour, and the result keeps the 8-bit format.
  EXPECT_TRUE(BinariseBitmap(p.ToBitmap(8), Rgb(255, 255, 255), Rgb(0, 0, 0), out, 0));
  EXPECT_EQ(out.BitsPerPixel(), 8);
  EXPECT_EQ(out.GetPixel(0, 0), Rgb(255, 255, 255));
  EXPECT_EQ(out.GetPixel(1, 0), Rgb(0, 0, 0));
}

TEST(Crop, CopiesTheRectangleInTheSourcesFormat) {
  Picture p = Picture::Random(6, 5, 9);
  PlatformBitmap out;
  ASSERT_TRUE(CropBitmap(p.ToBitmap(), 2, 1, 4, 3, out));
  EXPECT_EQ(BitmapSize(out), (Size{3, 3}));
  EXPECT_EQ(out.GetPixel(0, 0), p.At(2, 1));
  EXPECT_EQ(out.GetPixel(2, 2), p.At(4, 3));
  // Columns 4 to 7 and rows 3 to 5 of a 6 by 5 picture: the result keeps its full 4 by 3 size, and
  // (3, 2) stands for source (7, 5), outside it.
  ASSERT_TRUE(CropBitmap(p.ToBitmap(), 4, 3, 7, 5, out));
  EXPECT_EQ(out.GetPixel(1, 1), p.At(5, 4));
  EXPECT_EQ(out.GetPixel(3, 2), 0u) << "beyond the source reads black";
  ASSERT_TRUE(CropBitmap(p.ToBitmap(8), 1, 1, 2, 2, out));
  EXPECT_EQ(out.BitsPerPixel(), 8);
  EXPECT_EQ(out.GetPixel(1, 1), p.At(2, 2));
  EXPECT_FALSE(CropBitmap(PlatformBitmap(), 0, 0, 1, 1, out));
  EXPECT_FALSE(CropBitmap(p.ToBitmap(), 3, 0, 2, 0, out));
}

class ColourPixelTest : public ::testing::Test {
 protected:
  ColourPixelTest() : picture(Picture::Filled(10, 10, Rgb(0, 0, 0))) {
    // Two points share column 3 and the third is furthest right but in a middle row, so searching
    // by columns and by rows gives different answers.
    for (Point p : {Point{3, 7}, Point{3, 2}, Point{6, 5}}) picture.Set(p.x, p.y, Ink);
  }
  static constexpr Colour Ink = Rgb(255, 255, 255);
  SimDesktop desktop;
  ScreenReader reader{desktop};
  Picture picture;
};

TEST_F(ColourPixelTest, ModesAndDirections) {
  struct Case { int mode, direction; Point expected; };
  for (int depth : {24, 8})
    for (Case c : {Case{0, 0, {3, 2}}, {0, 1, {6, 5}}, {1, 0, {3, 2}}, {1, 1, {3, 7}}}) {
      Point at;
      EXPECT_TRUE(reader.FindColourPixel(picture.ToBitmap(depth), Ink, at, 0, 0, 10, 10, c.mode, c.direction, false));
      EXPECT_EQ(at, c.expected) << "mode " << c.mode << " direction " << c.direction << " depth " << depth;
    }
  Point at{5, 5};
  // An unknown mode fails and sets the point to (-1, -1), unlike a rectangle that starts at the
  // right edge, which leaves it alone.
  EXPECT_FALSE(reader.FindColourPixel(picture.ToBitmap(), Ink, at, 0, 0, 10, 10, 2, 0, false));
  EXPECT_EQ(at, (Point{-1, -1}));
}

TEST_F(ColourPixelTest, RightAndBottomAreExclusiveUnlessInclusive) {
  Picture edge = Picture::Filled(4, 4, 0);
  edge.Set(3, 3, Ink);
  Point at;
  EXPECT_FALSE(reader.FindColourPixel(edge.ToBitmap(), Ink, at, 0, 0, 3, 3, 1, 0, false));
  EXPECT_TRUE(reader.FindColourPixel(edge.ToBitmap(), Ink, at, 0, 0, 3, 3, 1, 0, true));
  EXPECT_EQ(at, (Point{3, 3}));
  EXPECT_TRUE(reader.FindColourPixel(edge.ToBitmap(), Ink, at, 0, 0, 99, 99, 1, 0, false)) << "clipped to the image";
  at = {8, 8};
  EXPECT_FALSE(reader.FindColourPixel(edge.ToBitmap(), Ink, at, 4, 0, 9, 9, 1, 0, false));
  EXPECT_EQ(at, (Point{8, 8})) << "a rectangle starting at the right edge returns at once";
}

TEST_F(ColourPixelTest, UsesColourToleranceExceptOnPalettes) {
  Picture p = Picture::Filled(3, 3, 0);
  p.Set(1, 1, Rgb(250, 250, 250));
  Point at;
  EXPECT_FALSE(reader.FindColourPixel(p.ToBitmap(), Ink, at, 0, 0, 3, 3, 1, 0, false));
  // Lasts to the end of the test, so the 8-bit search below fails even though tolerance 5 is in
  // force.
  ToleranceScope scope(reader, 5);
  EXPECT_TRUE(reader.FindColourPixel(p.ToBitmap(), Ink, at, 0, 0, 3, 3, 1, 0, false));
  EXPECT_FALSE(reader.FindColourPixel(p.ToBitmap(8), Ink, at, 0, 0, 3, 3, 1, 0, false));
}

}  // namespace
}  // namespace zelbo
