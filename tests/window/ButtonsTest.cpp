// The buttons' pictures by state and the window's looks for AutoPlay and collapse.

#include "window/Buttons.h"

#include <gtest/gtest.h>

#include <set>

namespace zelbo::window {
namespace {

// Fixes the rules that decide how the window's buttons look, as tables of inputs and expected
// results. One group covers a single button: which picture its state selects and whether it may
// light up. The other covers whole looks, where the AutoPlay and collapse states together choose
// picture sets, captions and which hint buttons are enabled. Bitmap numbers are written out here
// instead of being taken from the constants, so a renumbered picture shows up as a failure.
TEST(Buttons, OnePictureByStateFirstMatchWins) {
  struct Case {
    bool down, hover, enabled;
    Picture shown;
  };
  // Pressed beats hover, and hover beats disabled: {false, true, false} shows Hover although the
  // button is disabled. Disabled appears only when the button is neither down nor hovered.
  const Case cases[] = {
      {false, false, true, Picture::Normal},    {false, true, true, Picture::Hover},
      {true, false, true, Picture::Pressed},    {true, true, true, Picture::Pressed},
      {false, false, false, Picture::Disabled}, {false, true, false, Picture::Hover},
      {true, false, false, Picture::Pressed},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ButtonPicture(c.down, c.hover, c.enabled), c.shown)
        << "down " << c.down << " hover " << c.hover << " enabled " << c.enabled;
}

// Goes through all eight combinations; only active true, enabled true and held false gives true.
TEST(Buttons, OnlyAnActiveProgramWithoutADragLightsAnEnabledButton) {
  for (bool active : {false, true})
    for (bool enabled : {false, true})
      for (bool held : {false, true})
        EXPECT_EQ(MayLight(active, enabled, held), active && enabled && !held)
            << "active " << active << " enabled " << enabled << " held " << held;
}

TEST(Buttons, EveryLookHasPicturesOfItsOwn) {
  // Six sets of four states make 24 numbers. The set spans all of them, so a bitmap shared between
  // two looks is caught as well as one repeated within a look.
  std::set<int> numbers;
  for (const PictureSet& set :
       {AutoPlayIdle, AutoPlayStop, PlayHintPictures, ShowHintPictures, CollapsePictures, ExpandPictures})
    for (Picture p : {Picture::Normal, Picture::Hover, Picture::Pressed, Picture::Disabled})
      EXPECT_TRUE(numbers.insert(set[p]).second) << "bitmap " << set[p] << " twice";
  // Uniqueness alone would let a shifted table pass, so a few numbers are pinned.
  EXPECT_EQ(AutoPlayIdle[Picture::Normal], 150);
  EXPECT_EQ(AutoPlayStop[Picture::Disabled], 159);
  EXPECT_EQ(ExpandPictures[Picture::Hover], 142);
  EXPECT_EQ(ShowHintPictures[Picture::Pressed], 149);
}

TEST(Buttons, TheStartGivesEachButtonItsFirstLook) {
  // Fatal, because the lines below index up to 3 and would read past the end of a shorter table.
  ASSERT_EQ(std::size(StartLooks), 4u);
  EXPECT_EQ(StartLooks[0].controlId, IdAutoPlay);
  EXPECT_EQ(StartLooks[0].pictures, AutoPlayIdle);
  EXPECT_EQ(StartLooks[1].controlId, IdPlayHint);
  EXPECT_EQ(StartLooks[1].pictures, (PictureSet{144, 145, 146, 162}));
  EXPECT_EQ(StartLooks[2].controlId, IdShowHint);
  EXPECT_EQ(StartLooks[2].pictures, (PictureSet{147, 148, 149, 163}));
  EXPECT_EQ(StartLooks[3].controlId, IdCollapse);
  // The same pictures as the expanded look below, so the button starts out offering to collapse.
  EXPECT_EQ(StartLooks[3].pictures, (PictureSet{138, 139, 140, 160}));
}

TEST(Buttons, AutoPlayLookSetsPicturesAndHints) {
  struct Case {
    bool expanded, playing;
    PictureSet autoPlay;
    bool showHint, playHint;
  };
  // The AutoPlay pictures and Play Hint depend on playing alone; Show Hint also needs the window
  // expanded. Collapsed and idle therefore gives Show Hint off but Play Hint on.
  const Case cases[] = {
      {true, true, {153, 154, 155, 159}, false, false},
      {true, false, {150, 151, 152, 164}, true, true},
      {false, true, {153, 154, 155, 159}, false, false},
      {false, false, {150, 151, 152, 164}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "expanded " << c.expanded << " playing " << c.playing);
    // The arguments come in the opposite order to the fields of Case. Both are bool, so a swap
    // would compile.
    const AutoPlayLook look = AutoPlayLookFor(c.playing, c.expanded);
    EXPECT_EQ(look.autoPlay, c.autoPlay);
    EXPECT_EQ(look.showHintEnabled, c.showHint);
    EXPECT_EQ(look.playHintEnabled, c.playHint);
  }
}

TEST(Buttons, CollapseLookHidesThePanelAndGuardsShowHint) {
  struct Case {
    bool expanded, running;
    PictureSet pictures;
    const char* caption;
    bool display, showHint;
  };
  // Running affects only Show Hint; pictures, caption and panel follow expanded. Show Hint is on
  // when expanded and not running, the same condition as in AutoPlayLookFor, so the two functions
  // agree on that button.
  const Case cases[] = {
      {false, false, {141, 142, 143, 161}, "Expand", false, false},
      {false, true, {141, 142, 143, 161}, "Expand", false, false},
      {true, false, {138, 139, 140, 160}, "Collapse", true, true},
      {true, true, {138, 139, 140, 160}, "Collapse", true, false},  // expanded while AutoPlay runs
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "expanded " << c.expanded << " running " << c.running);
    const CollapseLook look = CollapseLookFor(c.expanded, c.running);
    EXPECT_EQ(look.pictures, c.pictures);
    EXPECT_STREQ(look.caption, c.caption);
    EXPECT_EQ(look.displayShown, c.display);
    EXPECT_EQ(look.showHintEnabled, c.showHint);
  }
}

}  // namespace
}  // namespace zelbo::window
