// The options dialog's rules: what it shows for the record, how its controls depend on
// each other, and what OK saves.

#include "window/Options.h"

#include <gtest/gtest.h>

#include <climits>
#include <tuple>

#include "tests/support/SettingsCases.h"
#include "tests/support/TempFolder.h"

namespace zelbo::window {
namespace {

using test::Fields;
using test::Unusual;

// Tests the options dialog's rules without a dialog. OptionsRules is built on a settings record
// and reports through Shown what the controls display; after each user action the test passes in
// the controls' current values and gets back what they should show next. The rules remember that
// state between calls, so a test reads Shown again before preparing the next action. Saving writes
// the controls to a file and leaves the record alone.
TEST(Options, OpeningShowsTheRecordAndLeavesIt) {
  Settings record = Unusual();
  const OptionsRules rules(record);
  EXPECT_EQ(Fields(rules.Shown()), Fields(Unusual()));
  EXPECT_EQ(Fields(record), Fields(Unusual()));
  EXPECT_TRUE(rules.SoundControlsEnabled());
  EXPECT_TRUE(rules.PlayTimeEnabled());

  Settings defaults;
  const OptionsRules fresh(defaults);
  EXPECT_FALSE(fresh.SoundControlsEnabled());
  EXPECT_TRUE(fresh.PlayTimeEnabled());
  EXPECT_EQ(fresh.Shown().playTime, NeverStop);
  // NeverStop is an index into the list of play times, which is why it can be compared with
  // playTime and used to look up the text.
  EXPECT_STREQ(PlayTimeItems[std::size_t(NeverStop)], "Never Stop");
}

TEST(Options, AnImpossibleSpeedShowsAsFourAndPutsTheRecordRight) {
  // Speeds 1 to 10 are kept and anything outside becomes 4, so 10 stays 10 while 11 turns into 4.
  const struct {
    int stored, shown;
  } cases[] = {{0, 4}, {11, 4}, {-5, 4}, {INT_MIN, 4}, {1, 1}, {10, 10}, {7, 7}};
  for (const auto& c : cases) {
    Settings record;
    record.playSpeed = c.stored;
    // Building the rules corrects the record itself, not just the shown copy, so the record cannot
    // be const.
    const OptionsRules rules(record);
    EXPECT_EQ(rules.Shown().playSpeed, c.shown) << c.stored;
    EXPECT_EQ(record.playSpeed, c.shown) << c.stored;
  }
}

TEST(Options, StoredIndexesOutsideTheListsSelectNothing) {
  // Both lists have items 0 to 6, and -1 means no selection: 6 stays 6, while 7 and -2 both show
  // as -1. Unlike the speed, the stored number is not corrected.
  const struct {
    int stored, shown;
  } cases[] = {{-2, -1}, {-1, -1}, {0, 0}, {6, 6}, {7, -1}, {1000, -1}};
  for (const auto& c : cases) {
    Settings record;
    record.playTime = c.stored;
    record.betValue = c.stored;
    const OptionsRules rules(record);
    EXPECT_EQ(rules.Shown().playTime, c.shown) << c.stored;
    EXPECT_EQ(rules.Shown().betValue, c.shown) << c.stored;
    EXPECT_EQ(record.playTime, c.stored) << "the record keeps what it holds";
  }
}

TEST(Options, TheSoundControlsFollowPlaySoundOnStartup) {
  Settings record;
  OptionsRules rules(record);
  // The same rules object serves all three passes, so the controls are switched on, off and on
  // again. Toggling changes only whether they are enabled; the values, sound file included, come
  // back as passed in.
  for (const bool on : {true, false, true}) {
    Settings controls = rules.Shown();
    controls.playSoundOnStart = on;
    controls.soundFile = on ? "bell.wav" : "";
    EXPECT_EQ(Fields(rules.SoundToggled(controls)), Fields(controls));
    EXPECT_EQ(rules.SoundControlsEnabled(), on);
  }
}

TEST(Options, TurningPlayAgainOffStopsTheTimeLimitAndTurningItOnKeepsNeverStop) {
  Settings record;
  record.playTime = 2;
  OptionsRules rules(record);
  Settings controls = rules.Shown();
  controls.alwaysPlayAgain = false;
  // The limit of 2 is given up here, not remembered: turning play again back on below still shows
  // NeverStop.
  EXPECT_EQ(rules.PlayAgainToggled(controls).playTime, NeverStop);
  EXPECT_FALSE(rules.PlayTimeEnabled());

  controls = rules.Shown();
  controls.alwaysPlayAgain = true;
  EXPECT_EQ(rules.PlayAgainToggled(controls).playTime, NeverStop);
  EXPECT_TRUE(rules.PlayTimeEnabled());
}

// Moving the list to NeverStop is tied to the act of switching play again off. A record opened
// with it already off has its list disabled but still shows 3, and switching it on leaves that 3
// in place.
TEST(Options, PlayAgainOffAtOpeningKeepsTheListWhereItIs) {
  Settings record;
  record.alwaysPlayAgain = false;
  record.playTime = 3;
  OptionsRules rules(record);
  EXPECT_FALSE(rules.PlayTimeEnabled());
  EXPECT_EQ(rules.Shown().playTime, 3);
  Settings controls = rules.Shown();
  controls.alwaysPlayAgain = true;
  EXPECT_EQ(rules.PlayAgainToggled(controls).playTime, 3) << "only turning it off moves the list";
}

// Whatever the setting was before, a pick switches play again on, and that in turn leaves the list
// enabled with the picked item.
TEST(Options, PickingAPlayTimeAlwaysTurnsPlayAgainOn) {
  for (const bool before : {true, false}) {
    Settings record;
    record.alwaysPlayAgain = before;
    OptionsRules rules(record);
    Settings controls = rules.Shown();
    controls.playTime = 1;
    const Settings& shown = rules.PlayTimePicked(controls);
    EXPECT_TRUE(shown.alwaysPlayAgain) << before;
    EXPECT_EQ(shown.playTime, 1) << before;
    EXPECT_TRUE(rules.PlayTimeEnabled()) << before;
  }
}

// Only a pick from the bet list selects "Bet Value"; the window tells a pick from
// typing, and the typed text only counts at OK, as the item it names.
TEST(Options, PickingABetSelectsBetValueAndBetMaxKeepsThePick) {
  Settings record;
  OptionsRules rules(record);
  // The test starts from "Bet Max"; were it already off, the check after the pick would prove
  // nothing.
  ASSERT_TRUE(rules.Shown().betMax);
  Settings controls = rules.Shown();
  controls.betValue = 3;
  EXPECT_FALSE(rules.BetPicked(controls).betMax);
  EXPECT_EQ(rules.Shown().betValue, 3);

  controls = rules.Shown();
  controls.betMax = true;  // "Bet Max" clicked afterwards
  // There is no rule for clicking "Bet Max", so an unrelated toggle carries the controls through:
  // betMax comes back true and the earlier pick of 3 is still there.
  EXPECT_EQ(Fields(rules.SoundToggled(controls)), Fields(controls)) << "no other rule touches the bet";
}

// Case is ignored but the whole text must match, so "RANDOM" is item 6 while "Rando" and " 3" name
// nothing and give -1. The digits name the item of the same index; "7" has none.
TEST(Options, TypedBetTextNamesAnItemInAnyCase) {
  const struct {
    const char* typed;
    int item;
  } cases[] = {{"Current", 0}, {"current", 0}, {"3", 3},     {"5", 5},      {"RANDOM", 6},
               {"Random", 6},  {"7", -1},      {"", -1},     {" 3", -1},    {"Rando", -1}};
  for (const auto& c : cases) EXPECT_EQ(BetItemOf(c.typed), c.item) << '"' << c.typed << '"';
}

// Default replaces what is shown, including which controls are enabled, while the record keeps its
// unusual values.
TEST(Options, DefaultShowsTheDefaultsAndSavesNothing) {
  test::TempFolder temp;
  Settings record = Unusual();
  OptionsRules rules(record);
  EXPECT_EQ(Fields(rules.Default()), Fields(Settings{}));
  EXPECT_TRUE(rules.PlayTimeEnabled());
  EXPECT_FALSE(rules.SoundControlsEnabled());
  EXPECT_EQ(Fields(record), Fields(Unusual()));
  EXPECT_TRUE(std::filesystem::is_empty(temp.Path()));
}

TEST(Options, OkSavesWhatTheControlsShowAndLeavesTheRecordToTheWindow) {
  test::TempFolder temp;
  const auto file = temp.Path() / "Tarnwick.ini";
  Settings record;
  OptionsRules rules(record);
  Settings controls = Unusual();
  controls.playTime = -1;  // no item selected: saved as such
  controls.betValue = BetItemOf("random");
  // Fatal, as everything below reads the file this writes.
  ASSERT_TRUE(rules.Save(controls, file));

  const CConfig config(file);
  // INT_MIN is the fallback for a missing key. It differs from every expected value, including the
  // -1 saved for no selection, so a key that was never written cannot pass.
  EXPECT_EQ(config.ReadInt("SPEED", "PlaySpeed:", INT_MIN), 9);
  EXPECT_EQ(config.ReadInt("AUTO-PLAY", "PlayTime:", INT_MIN), -1);
  EXPECT_EQ(config.ReadInt("AUTO-PLAY", "EditValue:", INT_MIN), 6);
  EXPECT_EQ(config.ReadInt("AUTO-PLAY", "BetMax:", INT_MIN), 0);
  // Reads the file back through LoadSettings as well, to show that loading understands what Save
  // wrote. This record starts from the defaults, so the sound file has to come from the file.
  Settings saved;
  LoadSettings(saved, file);
  EXPECT_EQ(saved.soundFile, "/sounds/ring.wav");
  EXPECT_EQ(std::tuple(saved.alwaysHint, saved.minimizeToTray, saved.alwaysOnTop, saved.playSoundOnStart),
            std::tuple(false, true, false, true));
  // The record still holds the defaults after a successful save; taking over the new values is
  // left to the caller.
  EXPECT_EQ(Fields(record), Fields(Settings{}));
}

TEST(Options, TheTextsTheDialogShows) {
  // The number is not padded to a fixed width, so the title for 10 is one character longer than
  // that for 4.
  EXPECT_EQ(SpeedTitle(4), "Play Speed        4  ");
  EXPECT_EQ(SpeedTitle(10), "Play Speed        10  ");
  // The path is added only when the reason does not already name it; the second case would
  // otherwise show it twice.
  EXPECT_EQ(SaveFailureText("/home/u/Tarnwick.ini", "Not a directory"),
            "The options could not be saved to /home/u/Tarnwick.ini: Not a directory. "
            "Your choices are still in this dialog.");
  EXPECT_EQ(SaveFailureText("/home/u/Tarnwick.ini", "/home/u/Tarnwick.ini is a folder"),
            "The options could not be saved: /home/u/Tarnwick.ini is a folder. Your choices are still in this dialog.");
}

}  // namespace
}  // namespace zelbo::window
