/*
 * Renders a CSkinDialog off screen or in a shown window and compares the pixels with the skin
 * bitmap, the slot rectangles and the button pictures. Two coordinate systems meet here:
 * PlaceInSkin, SkinRectOf and TextRect count from the top of the skin area, while widget geometry
 * and rendered images count from the top of the window. SkinTop(), the height of the menu bar, is
 * the difference between them. A hidden window gets its resize only when it is rendered, so tests
 * that check the layout after a resize render first.
 */
#include "ui/CSkinDialog.h"

#include <gtest/gtest.h>

#include <QMenuBar>
#include <QPainter>
#include <QPaintEvent>
#include <QRegion>
#include <QTest>

#include <array>
#include <cstdlib>

#include "tests/ui/Rendering.h"
#include "ui/QtGeometry.h"
#include "ui/UiResources.h"

namespace zelbo::ui {
namespace {

constexpr int SkinBitmap = 156;
constexpr int Width = 227;
constexpr int Height = 328;
// As the collapse offset this leaves a collapsed window 328 - 232 = 96 rows high.
constexpr int CollapsedAt = 232;

// The main window's part: collapsing, a menu bar, and a record of what was repainted.
class Dialog : public CSkinDialog {
 public:
  Dialog() : CSkinDialog(SkinBitmap) {
    // Gives the buttons their pictures, so it has to come before any test that looks at them.
    OnInitDialog();
    // The skin tests read the bare skin; the buttons have tests of their own.
    for (CBitmapBtn* b : {&AutoPlayButton(), &PlayHintButton(), &ShowHintButton(), &CollapseButton()}) b->hide();
  }
  using CSkinDialog::SetSkinMenuBar;
  // Sets only the state that painting reads. The window keeps its size, so the caller has to
  // resize it.
  void Collapse() {
    expanded = false;
    collapseOffset = CollapsedAt;
  }
  void Expand() { expanded = true; }
  // Grows with each paint, in widget coordinates. A test empties it to start a new measurement.
  QRegion painted;

 protected:
  void paintEvent(QPaintEvent* event) override {
    painted += event->region();
    CSkinDialog::paintEvent(event);
  }
};

// The bar is returned without a parent; SetSkinMenuBar makes the dialog its parent and so its
// owner.
QMenuBar* OneMenu() {
  auto* bar = new QMenuBar;
  bar->addMenu("&File");
  return bar;
}

// The skin rows [row, row + height) as the skin area should show them, with the skin's
// bottom-left colour beyond the artwork.
QImage SkinFrom(int row, QSize area) {
  const QImage skin = test::Rgb32(LoadBitmapResource(SkinBitmap));
  QImage expected(area, QImage::Format_RGB32);
  // The fill comes first because the source rectangle may reach past the artwork, and where it
  // does the drawing leaves these pixels alone.
  expected.fill(skin.pixel(0, skin.height() - 1));
  QPainter(&expected).drawImage(QPoint(0, 0), skin, QRect(0, row, area.width(), area.height()));
  return expected;
}

TEST(SkinDialog, PaintsTheSkinFromItsSourceRow) {
  struct Case { const char* name; bool collapsed; bool menu; QSize size; };
  const Case cases[] = {
      {"expanded", false, false, {Width, Height}},
      {"collapsed", true, false, {Width, Height - CollapsedAt}},
      {"below a menu bar", false, true, {Width, Height}},
      {"larger than the artwork", false, false, {Width + 40, Height + 30}},
      {"collapsed and larger", true, false, {Width + 10, Height}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dialog dialog;
    if (c.menu) dialog.SetSkinMenuBar(OneMenu());
    if (c.collapsed) dialog.Collapse();
    // SkinTop() is read after the menu bar is set, so the window grows by the bar's height and the
    // skin area comes out as exactly c.size.
    dialog.resize(c.size.width(), c.size.height() + dialog.SkinTop());
    ASSERT_EQ(dialog.SkinAreaSize(), c.size);

    const QImage shown = test::Rendered(dialog);
    const QImage area = shown.copy(QRect(QPoint(0, dialog.SkinTop()), c.size));
    EXPECT_EQ(area, SkinFrom(dialog.SkinSourceRow(), c.size));
  }
}

TEST(SkinDialog, MenuBarSitsAboveTheSkin) {
  Dialog dialog;
  dialog.resize(Width, Height);
  CBitmapBtn& button = dialog.AutoPlayButton();
  // Placed before there is a menu bar, so that adding one has to move a child that is already in
  // position.
  dialog.PlaceInSkin(&button, QRect(20, 280, 90, 28));
  EXPECT_EQ(button.geometry(), QRect(20, 280, 90, 28));

  QMenuBar* bar = OneMenu();
  dialog.SetSkinMenuBar(bar);
  EXPECT_EQ(bar->parentWidget(), &dialog);
  EXPECT_GT(dialog.SkinTop(), 0);
  EXPECT_EQ(dialog.SkinTop(), bar->sizeHint().height());
  EXPECT_EQ(bar->geometry(), QRect(0, 0, Width, dialog.SkinTop()));
  // The window itself keeps its height, so the bar takes its rows from the skin area.
  EXPECT_EQ(dialog.SkinAreaSize(), QSize(Width, Height - dialog.SkinTop()));
  EXPECT_EQ(dialog.SkinRectOf(&button), QRect(20, 280, 90, 28)) << "placed children keep their skin place";
  EXPECT_EQ(button.geometry(), QRect(20, 280 + dialog.SkinTop(), 90, 28));

  dialog.PlaceInSkin(&button, QRect(5, 6, 7, 8));
  EXPECT_EQ(button.geometry(), QRect(5, 6 + dialog.SkinTop(), 7, 8));
  EXPECT_EQ(dialog.SkinRectOf(&button), QRect(5, 6, 7, 8));

  dialog.resize(Width + 50, Height);
  test::Rendered(dialog);  // delivers the pending resize
  EXPECT_EQ(bar->geometry(), QRect(0, 0, Width + 50, dialog.SkinTop()));
}

// The slots' places are the window rules' (tests/window); here they follow the skin
// area below a menu bar as the window is resized.
TEST(SkinDialog, TextRectsFollowTheSkinArea) {
  const QSize areas[] = {{227, 328}, {250, 100}};
  for (bool menu : {false, true}) {
    Dialog dialog;
    if (menu) dialog.SetSkinMenuBar(OneMenu());
    for (const QSize& area : areas) {
      dialog.resize(area.width(), area.height() + dialog.SkinTop());
      test::Rendered(dialog);
      // The expected slots depend on the area alone; the menu bar must not shift them, because
      // TextRect counts from the top of the skin.
      const auto rects = window::SlotRects(FromQSize(area));
      for (unsigned slot = 0; slot < 5; ++slot)
        EXPECT_EQ(dialog.TextRect(slot), ToQRect(rects[slot])) << "slot " << slot << " menu " << menu;
    }
    // A window with no room below the menu bar keeps the last slots.
    dialog.resize(250, dialog.SkinTop());
    test::Rendered(dialog);
    // These are the numbers of slot 0 for the 250 by 100 area, the last one the loop laid out.
    EXPECT_EQ(dialog.TextRect(0), QRect(9, 81, 166, 17));
  }
}

// How far apart two colours are, channel by channel.
int Distance(QRgb a, QRgb b) {
  // Runs from 0 for equal colours to 765 between black and white; alpha is ignored.
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// Every pixel the text changed lies in its slot and moved towards the text's colour.
void ExpectTextInSlot(const QImage& before, const QImage& after, const QRect& slot, QRgb colour) {
  const QRect changed = test::ChangedArea(before, after);
  ASSERT_FALSE(changed.isEmpty()) << "no text drawn";
  EXPECT_TRUE(slot.contains(changed)) << "text outside its slot";
  for (int y = changed.top(); y <= changed.bottom(); ++y)
    for (int x = changed.left(); x <= changed.right(); ++x) {
      // The changed area is a bounding box, so it also holds untouched pixels between the glyphs.
      if (before.pixel(x, y) == after.pixel(x, y)) continue;
      // Smoothed edges blend text and skin, so an exact colour cannot be expected. For black text
      // a grey of 200 that becomes 100 passes, with a distance of 300 against 600; one that
      // becomes 220 fails.
      ASSERT_LT(Distance(after.pixel(x, y), colour), Distance(before.pixel(x, y), colour)) << x << "," << y;
    }
}

TEST(SkinDialog, StatusTextsAreWrittenInTheirSlots) {
  // Slots 0 and 1 are written in white, the other three in black.
  const QRgb colours[] = {qRgb(255, 255, 255), qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(0, 0, 0)};
  for (bool menu : {false, true}) {
    for (unsigned slot = 0; slot < 5; ++slot) {
      SCOPED_TRACE(testing::Message() << "slot " << slot << " menu " << menu);
      Dialog dialog;
      if (menu) dialog.SetSkinMenuBar(OneMenu());
      dialog.resize(Width, Height + dialog.SkinTop());
      const QImage bare = test::Rendered(dialog);
      // No redraw is needed here, because the render that follows paints the whole dialog anyway.
      EXPECT_TRUE(dialog.SetStatusText(slot, "Won 125", false));
      EXPECT_EQ(dialog.StatusText(slot), "Won 125");
      ExpectTextInSlot(bare, test::Rendered(dialog), dialog.TextRect(slot).translated(0, dialog.SkinTop()),
                       colours[slot]);
    }
  }
}

TEST(SkinDialog, LongTextIsCutAtTheSlotsRightEdge) {
  Dialog dialog;
  dialog.resize(Width, Height);
  const QImage bare = test::Rendered(dialog);
  // Words, so that a wrapping layout would end the first line early.
  dialog.SetStatusText(3, "WWWWWWW WWWWWWW WWWWWWW WWWWWWW\nWWWWWWW WWWWWWW");
  const QImage shown = test::Rendered(dialog);
  const QRect slot = dialog.TextRect(3);
  ExpectTextInSlot(bare, shown, slot, qRgb(0, 0, 0));
  // right() is the last column inside the slot, so this covers its final three columns. Ink there
  // shows that the line was neither wrapped nor shortened at a word.
  const QRect nearRightEdge(slot.right() - 2, slot.top(), 3, slot.height());
  EXPECT_FALSE(test::ChangedArea(bare.copy(nearRightEdge), shown.copy(nearRightEdge)).isEmpty())
      << "the line runs on to the edge";
}

TEST(SkinDialog, RefusedSlotChangesNothing) {
  Dialog dialog;
  dialog.resize(Width, Height);
  for (unsigned slot = 0; slot < 5; ++slot) dialog.SetStatusText(slot, QString::number(slot));
  const QImage before = test::Rendered(dialog);
  EXPECT_FALSE(dialog.SetStatusText(5, "x"));
  // The conversion gives the largest unsigned value, which would slip through a check made on a
  // signed number.
  EXPECT_FALSE(dialog.SetStatusText(unsigned(-1), "x"));
  for (unsigned slot = 0; slot < 5; ++slot) EXPECT_EQ(dialog.StatusText(slot), QString::number(slot));
  EXPECT_EQ(test::Rendered(dialog), before);
}

TEST(SkinDialog, RedrawRepaintsOnlyTheSlot) {
  Dialog dialog;
  dialog.SetSkinMenuBar(OneMenu());
  dialog.resize(Width, Height);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // Moved into widget coordinates, because the recorded paint region uses them.
  const QRect slot = dialog.TextRect(2).translated(0, dialog.SkinTop());
  const QRect elsewhere(0, dialog.height() - 5, 5, 5);

  // Without redraw nothing is asked for; a later repaint elsewhere shows that.
  dialog.painted = QRegion();
  dialog.SetStatusText(2, "quiet", false);
  // Had the quiet call asked for a repaint, the slot would be merged into this paint or come
  // before it, and the check below would see it.
  dialog.update(elsewhere);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.painted.isEmpty(); }));
  EXPECT_FALSE(dialog.painted.intersects(slot));

  dialog.painted = QRegion();
  dialog.SetStatusText(2, "loud", true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.painted.isEmpty(); }));
  // Equality is stricter than an overlap: a repaint of the whole window would also cover the slot
  // but fails here.
  EXPECT_EQ(dialog.painted, QRegion(slot));
}

struct Pictures {
  int normal, hover, pressed, disabled;
};

void ExpectPictures(CBitmapBtn& button, const Pictures& p, const char* name) {
  // The order has to match the values of CBitmapBtn::Picture, which the loop makes from the index.
  const int numbers[] = {p.normal, p.hover, p.pressed, p.disabled};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(button.PictureImage(CBitmapBtn::Picture(i)), LoadBitmapResource(numbers[i])) << name << " picture " << i;
}

TEST(SkinDialog, StartGivesEveryButtonItsPictures) {
  Dialog dialog;
  ExpectPictures(dialog.AutoPlayButton(), {150, 151, 152, 164}, "AutoPlay");
  ExpectPictures(dialog.PlayHintButton(), {144, 145, 146, 162}, "Play Hint");
  ExpectPictures(dialog.ShowHintButton(), {147, 148, 149, 163}, "Show Hint");
  ExpectPictures(dialog.CollapseButton(), {138, 139, 140, 160}, "Collapse");
  EXPECT_TRUE(dialog.IsExpanded());
}

TEST(SkinDialog, AutoPlayLookSetsPicturesAndHints) {
  struct Case { bool expanded; bool playing; Pictures autoPlay; bool showHint; bool playHint; };
  // Play Hint depends only on AutoPlay being off, while Show Hint also needs the expanded window:
  // collapsed and not playing gives false for Show Hint and true for Play Hint.
  const Case cases[] = {
      {true, true, {153, 154, 155, 159}, false, false},
      {true, false, {150, 151, 152, 164}, true, true},
      {false, true, {153, 154, 155, 159}, false, false},
      {false, false, {150, 151, 152, 164}, false, true},
  };
  // If the first pictures of the two looks were the same, a call that changed nothing could pass
  // for a change of look.
  ASSERT_NE(LoadBitmapResource(150), LoadBitmapResource(153));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "expanded " << c.expanded << " playing " << c.playing);
    Dialog dialog;
    if (!c.expanded) dialog.Collapse();
    dialog.SetAutoPlayLook(!c.playing);  // start from the other look
    dialog.SetAutoPlayLook(c.playing);
    ExpectPictures(dialog.AutoPlayButton(), c.autoPlay, "AutoPlay");
    EXPECT_EQ(dialog.ShowHintButton().isEnabled(), c.showHint);
    EXPECT_EQ(dialog.PlayHintButton().isEnabled(), c.playHint);
  }
}

TEST(SkinDialog, CollapseLookSwapsThePictures) {
  Dialog dialog;
  // A new dialog already has the collapse pictures, so false goes first and each of the two calls
  // has a change to make.
  dialog.SetCollapseLook(false);
  ExpectPictures(dialog.CollapseButton(), {141, 142, 143, 161}, "expand");
  dialog.SetCollapseLook(true);
  ExpectPictures(dialog.CollapseButton(), {138, 139, 140, 160}, "collapse");
}

}  // namespace
}  // namespace zelbo::ui
