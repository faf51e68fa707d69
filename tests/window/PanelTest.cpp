// The status panel: what a paint draws for a state, and the hint pointer's one paint.

#include "window/Panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "play/GameScreen.h"

namespace zelbo::window {
namespace {

using enum PanelPicture;
using Drawn = std::vector<PlacedPicture>;

const Drawn ColourSet = {{SkullColour, {129, 80}}, {BetOneColour, {25, 72}}, {BetMaxColour, {25, 110}}};
const Drawn GreySet = {{SkullGrey, {129, 80}}, {BetOneGrey, {25, 72}}, {BetMaxGrey, {25, 110}}};
const Drawn PlayOnly = {{PlayButton, {60, 72}}};

Drawn With(Drawn drawn, PlacedPicture extra) {
  drawn.push_back(extra);
  return drawn;
}

TEST(Panel, PicturesFollowTheState) {
  const Drawn none;
  const struct {
    std::string state;
    const Drawn& drawn;
  } cases[] = {
      {NoGameState(), none},
      {std::string(250, 'X'), none},  // told apart by length alone
      {"XXX5...", ColourSet},
      {".XX0...", ColourSet},
      {"X.X5...", GreySet},
      {"XX.5...", GreySet},
      {".......", GreySet},
      {"....X..", PlayOnly},
      {"XXX5X.X", PlayOnly},  // PLAY alone, whatever the bet buttons hold
      {"", GreySet},
      {"XXXX", GreySet},  // too short to say anything
  };
  for (const auto& c : cases) {
    StatusPanel panel;
    panel.SetStateCode(c.state);
    EXPECT_EQ(panel.Paint(), c.drawn) << '"' << c.state << '"';
  }
}

TEST(Panel, AFreshPanelDrawsNothing) {
  StatusPanel panel;
  EXPECT_EQ(panel.StateCode(), NoGameState());
  EXPECT_EQ(panel.Marker(), (Point{-1, -1}));
  EXPECT_TRUE(panel.Paint().empty());
}

TEST(Panel, TheHintPointerIsDrawnAboveItsControlByExactlyOnePaint) {
  const struct {
    MoveCode move;
    Point pointer;
  } cases[] = {{BetOne, {25, 60}}, {Spin, {129, 68}}, {BetMax, {25, 98}}, {Play, {60, 60}}};
  for (const auto& c : cases) {
    StatusPanel panel;
    panel.SetStateCode("XXX5...");
    panel.ShowHint({c.move, Spin});  // only the first move is marked
    EXPECT_EQ(panel.Paint(), With(ColourSet, {Pointer, c.pointer})) << c.move;
    EXPECT_EQ(panel.Marker(), (Point{-1, -1}));
    EXPECT_EQ(panel.Paint(), ColourSet) << c.move;
  }
}

TEST(Panel, MovesWithoutAPlaceReplaceAPendingPointerWithNone) {
  for (int code : {3, 5, 6, 249, 250, -1, 100000}) {
    StatusPanel panel;
    panel.SetStateCode("XXX5...");
    panel.ShowHint({BetOne});
    panel.ShowHint({MoveCode(code)});
    EXPECT_EQ(PointOf(code), (Point{-1, -1})) << code;
    EXPECT_EQ(panel.Marker(), (Point{-1, -1})) << code;
    EXPECT_EQ(panel.Paint(), ColourSet) << code;
  }
}

TEST(Panel, AnEmptyHintKeepsThePendingPointer) {
  StatusPanel panel;
  panel.SetStateCode("XXX5...");
  panel.ShowHint({BetMax});
  panel.ShowHint({});
  EXPECT_EQ(panel.Marker(), (Point{25, 110}));
  EXPECT_EQ(panel.Paint(), With(ColourSet, {Pointer, {25, 98}}));
}

TEST(Panel, APointerPendingWithoutAGameWaitsForOne) {
  StatusPanel panel;
  panel.ShowHint({BetOne});
  EXPECT_TRUE(panel.Paint().empty());
  EXPECT_EQ(panel.Marker(), (Point{25, 72}));
  panel.SetStateCode("X.X5...");
  EXPECT_EQ(panel.Paint(), With(GreySet, {Pointer, {25, 60}}));
  EXPECT_EQ(panel.Paint(), GreySet);
}

// Monitoring hands over the same state and hint every half second; a repaint is asked
// for only when that changes what the panel shows, and the pointer stays up meanwhile.
TEST(Panel, ARepaintIsNeededOnlyWhenThePictureChanges) {
  StatusPanel panel;
  EXPECT_TRUE(panel.NeedsRepaint()) << "never painted";
  auto tick = [&](const std::string& state, const MoveList& hint) {
    panel.SetStateCode(state);
    panel.ShowHint(hint);
    const bool needed = panel.NeedsRepaint();
    if (needed) (void)panel.Paint();
    return needed;
  };
  EXPECT_TRUE(tick("XXX1..X", {BetMax}));
  EXPECT_FALSE(tick("XXX1..X", {BetMax})) << "same state, same hint";
  EXPECT_EQ(panel.Marker(), (Point{-1, -1})) << "the pointer on the screen counts as drawn";
  EXPECT_TRUE(tick("XXX1..X", {Spin})) << "the pointer moves";
  EXPECT_TRUE(tick("XXX1..X", {})) << "no hint: the pointer goes";
  EXPECT_FALSE(tick("XXX1..X", {}));
  EXPECT_TRUE(tick("...1..X", {})) << "a new state";

  // Without a game a pending pointer neither shows nor counts as drawn.
  EXPECT_TRUE(tick(NoGameState(), {BetOne}));
  EXPECT_FALSE(tick(NoGameState(), {}));
  EXPECT_EQ(panel.Marker(), (Point{25, 72}));
}

TEST(Panel, EveryPictureHasItsBitmap) {
  const int bitmaps[] = {158, 184, 185, 183, 195, 188, 187, 186};
  for (int i = 0; i < PanelPictureCount; ++i) EXPECT_EQ(PanelBitmap(PanelPicture(i)), bitmaps[i]) << i;
}

}  // namespace
}  // namespace zelbo::window
