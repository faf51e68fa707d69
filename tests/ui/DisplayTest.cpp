/*
 * Paints a ZelboDisplay and compares it with an image that Expected composes from the skin and a
 * list of placed bitmaps. SetStateCode selects the set of pictures, and ShowHint leaves a pending
 * pointer position that Marker reports. A paint with a game on draws the pointer and resets the
 * marker to (-1, -1), so painting changes state and the number of Paint calls matters. The last
 * test counts the paints of a shown window instead.
 */
#include "ui/ZelboDisplay.h"

#include <gtest/gtest.h>

#include <QTest>

#include <vector>

#include "play/GameScreen.h"
#include "tests/ui/Rendering.h"
#include "ui/UiResources.h"

namespace zelbo::ui {
namespace {

// Large enough for every picture the panel draws.
const QSize PanelSize(180, 150);

struct Placed {
  int bitmap;
  QPoint at;
};

// Both sets use the same three places, which are also the marker positions of the moves. The
// pointer is drawn 12 pixels higher: BetMax has its marker at (25, 110) and its pointer at (25,
// 98).
const std::vector<Placed> ColourSet = {{183, {129, 80}}, {184, {25, 72}}, {185, {25, 110}}};
const std::vector<Placed> GreySet = {{186, {129, 80}}, {188, {25, 72}}, {187, {25, 110}}};
const std::vector<Placed> PlayOnly = {{195, {60, 72}}};

// The panel as it should look: its part of the skin, then the pictures in order.
QImage Expected(const std::vector<Placed>& pictures) {
  QImage image = test::Rgb32(LoadBitmapResource(156).copy(QRect(ZelboDisplay::SkinOffset, PanelSize)));
  QPainter painter(&image);
  for (const Placed& p : pictures) CTransBmp(p.bitmap).DrawTransparent(painter, p.at.x(), p.at.y());
  return image;
}

// The list is taken by value, so the shared constant sets stay as they are.
std::vector<Placed> With(std::vector<Placed> pictures, const Placed& extra) {
  pictures.push_back(extra);
  return pictures;
}

// Grabbing the widget runs its paintEvent, so each call can use up a pending pointer.
QImage Paint(ZelboDisplay& display) { return test::Rendered(display); }

TEST(Display, PicturesFollowTheState) {
  struct Case { std::string state; const std::vector<Placed>* pictures; };
  const std::vector<Placed> none;
  // Counting characters from 0, an X at 4 gives PlayOnly whatever comes before it. Otherwise X at
  // both 1 and 2 gives the colour set, as in ".XX0...", and a gap in either gives the grey one.
  // "XXXX" has both but is too short, so it is grey.
  const Case cases[] = {
      {NoGameState(), &none},
      {std::string(250, 'X'), &none},  // told apart by length alone
      {"XXX5...", &ColourSet},
      {".XX0...", &ColourSet},
      {"X.X5...", &GreySet},
      {"XX.5...", &GreySet},
      {".......", &GreySet},
      {"....X..", &PlayOnly},
      {"XXX5X.X", &PlayOnly},
      {"", &GreySet},
      {"X", &GreySet},
      {"XXXX", &GreySet},  // too short to say anything
  };
  ASSERT_NE(Expected(ColourSet), Expected(GreySet));
  for (const Case& c : cases) {
    ZelboDisplay display;
    display.resize(PanelSize);
    display.SetStateCode(c.state);
    EXPECT_EQ(Paint(display), Expected(*c.pictures)) << '"' << c.state << '"';
  }
}

TEST(Display, FreshPanelShowsOnlyTheSkin) {
  ZelboDisplay display;
  display.resize(PanelSize);
  EXPECT_EQ(display.StateCode(), NoGameState());
  EXPECT_EQ(display.Marker(), QPoint(-1, -1));
  EXPECT_EQ(Paint(display), Expected({}));
}

TEST(Display, HintPointerShowsInExactlyOnePaint) {
  struct Case { MoveCode move; QPoint pointerAt; };
  const Case cases[] = {{BetOne, {25, 60}}, {Spin, {129, 68}}, {BetMax, {25, 98}}};
  for (const Case& c : cases) {
    ZelboDisplay display;
    display.resize(PanelSize);
    display.SetStateCode("XXX5...");
    // The first move of the list decides the place: BetOne followed by Spin points at (25, 60),
    // not at (129, 68).
    display.ShowHint({c.move, Spin});
    EXPECT_EQ(Paint(display), Expected(With(ColourSet, {158, c.pointerAt}))) << c.move;
    EXPECT_EQ(display.Marker(), QPoint(-1, -1));
    EXPECT_EQ(Paint(display), Expected(ColourSet)) << c.move;
  }
}

TEST(Display, MovesWithoutAPlaceDrawNoPointer) {
  for (int code : {3, 5, 6, 249, 250, -1, 100000}) {
    ZelboDisplay display;
    display.resize(PanelSize);
    display.SetStateCode("XXX5...");
    // A pointer is made pending first, so that the next call has something to clear.
    display.ShowHint({BetOne});
    display.ShowHint({MoveCode(code)});  // replaces the pending pointer with none
    EXPECT_EQ(display.Marker(), QPoint(-1, -1)) << code;
    EXPECT_EQ(Paint(display), Expected(ColourSet)) << code;
  }
}

TEST(Display, EmptyHintKeepsThePendingPointer) {
  ZelboDisplay display;
  display.resize(PanelSize);
  display.SetStateCode("XXX5...");
  display.ShowHint({BetMax});
  // An empty list differs from a move without a place: it leaves a pointer that has not been drawn
  // yet alone.
  display.ShowHint({});
  EXPECT_EQ(display.Marker(), QPoint(25, 110));
  EXPECT_EQ(Paint(display), Expected(With(ColourSet, {158, {25, 98}})));
}

TEST(Display, PointerPendingWithoutAGameWaitsForOne) {
  ZelboDisplay display;
  display.resize(PanelSize);
  display.ShowHint({BetOne});
  // Without a game the paint leaves the pointer out and does not use it up, so the marker is still
  // set afterwards.
  EXPECT_EQ(Paint(display), Expected({}));
  EXPECT_EQ(display.Marker(), QPoint(25, 72));
  display.SetStateCode("X.X5...");
  EXPECT_EQ(Paint(display), Expected(With(GreySet, {158, {25, 60}})));
  EXPECT_EQ(Paint(display), Expected(GreySet));
}

// Counts the paints that reach the screen.
class CountingDisplay : public ZelboDisplay {
 public:
  // Includes paints caused by grabbing the widget, not just those the window system asks for.
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent* event) override {
    ++paints;
    ZelboDisplay::paintEvent(event);
  }
};

// Monitoring hands over the same state and hint every half second; the panel repaints
// only when that changes what it shows, and the pointer stays up meanwhile.
TEST(Display, RepaintsOnlyWhenThePictureChanges) {
  CountingDisplay display;
  display.resize(206, 177);
  display.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&display));
  // Waits 30 ms so that a posted repaint can arrive, then gives the running total of paints.
  auto tick = [&](const std::string& state, const MoveList& hint) {
    display.SetStateCode(state);
    display.ShowHint(hint);
    QTest::qWait(30);
    return display.paints;
  };
  // How many paints showing the window takes is not fixed, so later counts are relative to this
  // one.
  const int first = tick("XXX1..X", {BetMax});
  EXPECT_EQ(tick("XXX1..X", {BetMax}), first) << "same state, same hint: nothing to repaint";
  EXPECT_EQ(display.Marker(), QPoint(-1, -1)) << "the pointer on the screen counts as drawn";
  EXPECT_EQ(tick("XXX1..X", {Spin}), first + 1) << "the pointer moves";
  // The pointer has already been drawn here, so an empty hint removes it, unlike one that is still
  // pending.
  EXPECT_EQ(tick("XXX1..X", {}), first + 2) << "no hint: the pointer goes";
  EXPECT_EQ(tick("XXX1..X", {}), first + 2);
  EXPECT_EQ(tick("...1..X", {}), first + 3) << "a new state";
  // The grab is itself a paint, which accounts for the step from 3 to 4. The pixels are kept to
  // show that another identical tick leaves the picture alone.
  const QImage shown = test::Rendered(display);
  EXPECT_EQ(display.paints, first + 4);
  EXPECT_EQ(tick("...1..X", {}), first + 4);
  EXPECT_EQ(test::Rendered(display), shown);
}

}  // namespace
}  // namespace zelbo::ui
