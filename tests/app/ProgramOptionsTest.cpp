// The program options dialog under the offscreen platform: what it shows for the stored
// options, how its controls depend on each other, and what OK, Default and Cancel leave
// in the settings file and in the program's record.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/ProgramOptions.h"
#include "play/SettingsStore.h"
#include "tests/support/SettingsCases.h"
#include "tests/support/TempFolder.h"
#include "ui/UiResources.h"

namespace zelbo {
namespace {

using test::Fields;
using test::Unusual;

// A failed ASSERT returns only from this helper; the calling test is marked as failed but runs on.
void Save(const Settings& s, const std::filesystem::path& file) {
  ASSERT_TRUE(SaveSettings(s.playSpeed, s.alwaysHint, s.minimizeToTray, s.alwaysOnTop, s.alwaysPlayAgain, s.playTime,
                           s.betValue, s.betMax, s.playSoundOnStart, s.soundFile, file)
                  .ok);
}

// The options as the dialog's controls show them.
Settings Shown(const CProgramOptions& d) {
  // The two lists are read by index, the form in which the settings store them, so a list with
  // nothing selected reads as -1. Of the two radio buttons only BetMax is read; tests that care
  // about BetValue check it themselves.
  return {.playSpeed = d.SpeedSlider()->value(),
          .alwaysHint = d.AlwaysHint()->isChecked(),
          .minimizeToTray = d.MinimizeToTray()->isChecked(),
          .alwaysOnTop = d.AlwaysOnTop()->isChecked(),
          .alwaysPlayAgain = d.AlwaysPlayAgain()->isChecked(),
          .playTime = d.PlayTimeList()->currentIndex(),
          .betValue = d.BetValueList()->currentIndex(),
          .betMax = d.BetMax()->isChecked(),
          .playSoundOnStart = d.PlaySoundOnStart()->isChecked(),
          .soundFile = d.SoundFile()->text().toStdString()};
}

std::vector<QString> Items(const QComboBox* list) {
  std::vector<QString> items;
  for (int i = 0; i < list->count(); ++i) items.push_back(list->itemText(i));
  return items;
}

// Clicks where the user would: near the left end, on a check box's or radio button's mark.
void Click(QAbstractButton* button) {
  // A button 100 wide is clicked at x = 8, one 12 wide at x = 6. The middle would not do for a
  // stretched check box, since Qt takes clicks only on its mark and caption.
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(std::min(button->width() / 2, 8), button->height() / 2));
}

// Opens the list and clicks item `index`, as the user picks from it.
void Pick(QComboBox* list, int index) {
  list->showPopup();
  QAbstractItemView* view = list->view();
  // The item's rectangle is of use only once the popup is laid out and on screen, so the wait
  // comes before the measuring.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
  // visualRect answers in the coordinates of the viewport, which is why the click goes to the
  // viewport and not to the view.
  const QRect place = view->visualRect(view->model()->index(index, 0));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, place.center());
  // Waits for the popup to close, so that the next click of a test does not land in an open list.
  ASSERT_TRUE(QTest::qWaitFor([view] { return !view->isVisible(); }));
}

// Runs the real dialog on a temporary settings file, with sound, file chooser and warnings
// replaced by hooks that record into the fixture. The hooks are static and capture `this`, so the
// destructor must clear them. Its body runs before the members are destroyed, so by the time the
// dialog goes no hook can reach the vectors any more.
class ProgramOptionsTest : public ::testing::Test {
 protected:
  ProgramOptionsTest() {
    CProgramOptions::playSoundHook = [this](const QString& path) { played.push_back(path); };
    CProgramOptions::chooseSoundFileHook = [this](const QString& start) {
      browseStart = start;
      return chosenFile;
    };
    CProgramOptions::warningHook = [this](const QString& text) { warnings.push_back(text); };
  }
  ~ProgramOptionsTest() override {
    CProgramOptions::playSoundHook = nullptr;
    CProgramOptions::chooseSoundFileHook = nullptr;
    CProgramOptions::warningHook = nullptr;
  }

  // Uses show() rather than exec(), so the test keeps control while the dialog is open. Set
  // `settings` and `file` before the call. A second call destroys the earlier dialog, and
  // references or pointers taken from that one are then dangling.
  CProgramOptions& Open() {
    dialog = std::make_unique<CProgramOptions>(settings, file, ui::LoadIconResource(134), ui::LoadIconResource(133));
    dialog->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // Active, as a dialog the user works in: only then does the focus move between its
    // controls, and a field left by Tab or a click sees its editing finish.
    dialog->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    return *dialog;
  }

  // A stored number as the file has it, INT_MIN when absent.
  int Stored(const char* section, const char* key) const { return CConfig(file).ReadInt(section, key, INT_MIN); }

  // For a save that should succeed. `warnings` must be empty beforehand, so a test that provoked a
  // warning clears it first. The message with warnings.front() is evaluated only when the check
  // fails, hence never on an empty vector.
  void PressOk() {
    Click(dialog->OkButton());
    EXPECT_TRUE(warnings.empty()) << warnings.front().toStdString();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
  }

  test::TempFolder temp;
  // Does not exist until something saves to it. Tests may point it elsewhere before they call
  // Open.
  std::filesystem::path file = temp / "Tarnwick.ini";
  Settings settings;
  std::unique_ptr<CProgramOptions> dialog;
  std::vector<QString> played;
  std::vector<QString> warnings;
  // Left null, it stands for a file chooser the user cancelled.
  QString chosenFile;
  QString browseStart;
};

TEST_F(ProgramOptionsTest, OpensWithTheDefaultsAndTheFixedLists) {
  CProgramOptions& d = Open();
  EXPECT_EQ(d.windowTitle(), "Program options");
  EXPECT_TRUE(d.isModal());
  EXPECT_FALSE(d.windowFlags() & Qt::WindowContextHelpButtonHint);

  EXPECT_TRUE(d.AlwaysOnTop()->isChecked());
  EXPECT_TRUE(d.AlwaysHint()->isChecked());
  EXPECT_FALSE(d.MinimizeToTray()->isChecked());
  EXPECT_TRUE(d.AlwaysPlayAgain()->isChecked());
  EXPECT_EQ(d.PlayTimeList()->currentText(), "Never Stop");
  EXPECT_TRUE(d.PlayTimeList()->isEnabled());
  EXPECT_FALSE(d.PlayTimeList()->isEditable());
  EXPECT_FALSE(d.PlaySoundOnStart()->isChecked());
  EXPECT_EQ(d.SoundFile()->text(), "Tarnwick.wav");
  EXPECT_FALSE(d.SoundFile()->isEnabled());
  EXPECT_FALSE(d.PlaySoundButton()->isEnabled());
  EXPECT_FALSE(d.BrowseButton()->isEnabled());
  EXPECT_EQ(d.SpeedSlider()->value(), 4);
  // Spelled out with its spaces on purpose of comparison: checks that call SpeedTitle would follow
  // a change in that function, while this one fails.
  EXPECT_EQ(d.SpeedGroup()->title(), "Play Speed        4  ");
  EXPECT_EQ(d.BetValueList()->currentText(), "Current");
  EXPECT_TRUE(d.BetValueList()->isEditable());
  EXPECT_TRUE(d.BetMax()->isChecked());
  EXPECT_FALSE(d.BetValue()->isChecked());

  // The order matters as much as the texts, because the settings file stores indexes: PlayTime 1
  // means "2 hour" and 6 means "Never Stop". Moving an item would change the meaning of files
  // already saved.
  EXPECT_EQ(Items(d.PlayTimeList()),
            (std::vector<QString>{"1 hour", "2 hour", "4 hour", "8 hour", "16 hour", "24 hour", "Never Stop"}));
  // "Current" takes index 0, so the bets 1 to 5 sit at the index equal to their number, and
  // "Random" is 6.
  EXPECT_EQ(Items(d.BetValueList()), (std::vector<QString>{"Current", "1", "2", "3", "4", "5", "Random"}));
  const QSlider* slider = d.SpeedSlider();
  EXPECT_EQ(slider->orientation(), Qt::Horizontal);
  EXPECT_EQ(slider->minimum(), 1);
  EXPECT_EQ(slider->maximum(), 10);
  EXPECT_EQ(slider->tickPosition(), QSlider::TicksBothSides);
  EXPECT_EQ(slider->tickInterval(), 1);
  EXPECT_EQ(slider->pageStep(), 1);

  EXPECT_TRUE(d.OkButton()->isDefault());
  EXPECT_FALSE(d.PlaySoundButton()->icon().isNull());
  EXPECT_FALSE(d.BrowseButton()->icon().isNull());
  EXPECT_FALSE(d.PlaySoundButton()->toolTip().isEmpty());
  EXPECT_FALSE(d.BrowseButton()->toolTip().isEmpty());
}

TEST_F(ProgramOptionsTest, ShowsEveryStoredChoiceAndLeavesTheRecordAlone) {
  // Fields not named here keep their defaults, so this record has bet value 2 while BetMax is on:
  // the list shows its stored item even when the other radio button is the chosen one.
  Settings mixed{.playSpeed = 1, .alwaysOnTop = false, .playTime = 0, .betValue = 2};
  Settings unusual = Unusual();
  for (const Settings& record : {unusual, mixed}) {
    settings = record;
    CProgramOptions& d = Open();
    EXPECT_EQ(Fields(Shown(d)), Fields(record));
    // Exactly one of the two radio buttons is on, whichever the record asks for.
    EXPECT_NE(d.BetValue()->isChecked(), d.BetMax()->isChecked());
    EXPECT_EQ(d.SpeedGroup()->title(), CProgramOptions::SpeedTitle(record.playSpeed));
    EXPECT_EQ(d.SoundFile()->isEnabled(), record.playSoundOnStart);
    EXPECT_EQ(d.PlaySoundButton()->isEnabled(), record.playSoundOnStart);
    EXPECT_EQ(d.BrowseButton()->isEnabled(), record.playSoundOnStart);
    EXPECT_EQ(Fields(settings), Fields(record));
  }
}

TEST_F(ProgramOptionsTest, AnImpossibleSpeedOpensAsFourAndPutsTheRecordRight) {
  const struct {
    int stored;
    int shown;
  } cases[] = {{0, 4}, {11, 4}, {-5, 4}, {1, 1}, {10, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    settings.playSpeed = c.stored;
    CProgramOptions& d = Open();
    EXPECT_EQ(d.SpeedSlider()->value(), c.shown);
    EXPECT_EQ(d.SpeedGroup()->title(), CProgramOptions::SpeedTitle(c.shown));
    // The record is corrected by opening alone, with no press of OK. The dialog therefore works on
    // the fixture's own `settings`, not on a copy.
    EXPECT_EQ(settings.playSpeed, c.shown);
  }
}

TEST_F(ProgramOptionsTest, StoredIndexesOutsideTheListsSelectNothingAndSaveAsMinusOne) {
  // The list has seven items, so 7 is the first index past its end.
  settings.playTime = 7;
  settings.betValue = -2;
  CProgramOptions& d = Open();
  EXPECT_EQ(d.PlayTimeList()->currentIndex(), -1);
  EXPECT_EQ(d.BetValueList()->currentIndex(), -1);
  EXPECT_TRUE(d.BetValueList()->currentText().isEmpty());
  PressOk();
  // Stored gives INT_MIN for an absent key, so -1 here proves that the key was written. The -2 is
  // not carried over: what is saved is the list's own "nothing selected".
  EXPECT_EQ(Stored("AUTO-PLAY", "PlayTime:"), -1);
  EXPECT_EQ(Stored("AUTO-PLAY", "EditValue:"), -1);
}

TEST_F(ProgramOptionsTest, TurningPlayAgainOffStopsTheTimeLimitAndTurningItOnKeepsNeverStop) {
  settings.playTime = 2;
  CProgramOptions& d = Open();
  Click(d.AlwaysPlayAgain());
  EXPECT_FALSE(d.AlwaysPlayAgain()->isChecked());
  EXPECT_FALSE(d.PlayTimeList()->isEnabled());
  // Index 6 is "Never Stop". The 4 hours chosen before are forgotten, and the second click below
  // does not bring them back.
  EXPECT_EQ(d.PlayTimeList()->currentIndex(), 6);

  Click(d.AlwaysPlayAgain());
  EXPECT_TRUE(d.AlwaysPlayAgain()->isChecked());
  EXPECT_TRUE(d.PlayTimeList()->isEnabled());
  EXPECT_EQ(d.PlayTimeList()->currentIndex(), 6);
}

// Only a change of the check box moves the list to "Never Stop". A stored limit of index 3, "8
// hour", stays visible though the list is disabled.
TEST_F(ProgramOptionsTest, PlayAgainOffAtOpeningDisablesTheListWithoutMovingIt) {
  settings.alwaysPlayAgain = false;
  settings.playTime = 3;
  CProgramOptions& d = Open();
  EXPECT_FALSE(d.PlayTimeList()->isEnabled());
  EXPECT_EQ(d.PlayTimeList()->currentIndex(), 3);
}

TEST_F(ProgramOptionsTest, TheSoundFieldAndItsButtonsFollowPlaySoundOnStartup) {
  CProgramOptions& d = Open();
  // The box starts unchecked, so three clicks give on, off, on, and each state is also reached
  // from its opposite.
  for (const bool on : {true, false, true}) {
    Click(d.PlaySoundOnStart());
    ASSERT_EQ(d.PlaySoundOnStart()->isChecked(), on);
    EXPECT_EQ(d.SoundFile()->isEnabled(), on);
    EXPECT_EQ(d.PlaySoundButton()->isEnabled(), on);
    EXPECT_EQ(d.BrowseButton()->isEnabled(), on);
  }
}

TEST_F(ProgramOptionsTest, PickingAPlayTimeTurnsPlayAgainOnAndIsSaved) {
  CProgramOptions& d = Open();
  Pick(d.PlayTimeList(), 1);
  EXPECT_EQ(d.PlayTimeList()->currentText(), "2 hour");
  // Play again is on by default, so this shows that a pick leaves it on; the next test starts with
  // it off.
  EXPECT_TRUE(d.AlwaysPlayAgain()->isChecked());
  PressOk();
  EXPECT_EQ(Stored("AUTO-PLAY", "PlayTime:"), 1);
  EXPECT_EQ(Stored("AUTO-PLAY", "AlwaysPlayAgain:"), 1);
}

TEST_F(ProgramOptionsTest, APlayTimeChosenWhilePlayAgainIsOffTurnsItBackOn) {
  settings.alwaysPlayAgain = false;
  CProgramOptions& d = Open();
  // The list is disabled for the mouse, so the pick arrives as the list reports one.
  d.PlayTimeList()->setCurrentIndex(1);
  // Qt sends activated only for a choice by the user, not for setCurrentIndex, so the test has to
  // send it itself.
  emit d.PlayTimeList()->activated(1);
  EXPECT_TRUE(d.AlwaysPlayAgain()->isChecked());
  EXPECT_TRUE(d.PlayTimeList()->isEnabled());
  EXPECT_EQ(d.PlayTimeList()->currentIndex(), 1);
  PressOk();
  EXPECT_EQ(Stored("AUTO-PLAY", "PlayTime:"), 1);
  EXPECT_EQ(Stored("AUTO-PLAY", "AlwaysPlayAgain:"), 1);
}

TEST_F(ProgramOptionsTest, PickingABetValueSelectsBetValueAndBetMaxKeepsThePick) {
  CProgramOptions& d = Open();
  Pick(d.BetValueList(), 3);
  EXPECT_EQ(d.BetValueList()->currentText(), "3");
  EXPECT_TRUE(d.BetValue()->isChecked());
  EXPECT_FALSE(d.BetMax()->isChecked());

  Click(d.BetMax());
  EXPECT_TRUE(d.BetMax()->isChecked());
  EXPECT_FALSE(d.BetValue()->isChecked());
  EXPECT_EQ(d.BetValueList()->currentText(), "3");
  PressOk();
  // Both values are stored side by side: the picked bet survives in the file even while BetMax is
  // in force.
  EXPECT_EQ(Stored("AUTO-PLAY", "EditValue:"), 3);
  EXPECT_EQ(Stored("AUTO-PLAY", "BetMax:"), 1);
}

// However the user leaves the field after typing (Tab, a click on OK, Enter), the typed
// text is no pick: Qt reports it as one when it names an item.
TEST_F(ProgramOptionsTest, TypingABetLeavesTheRadioButtonsAndSavesTheItemItNames) {
  // Each way out ends the editing at a different moment: Tab before OK is pressed, the click on OK
  // during the press, Enter with no press of OK at all.
  enum class Leave { Tab, ClickOk, Enter };
  const struct {
    const char* typed;
    Leave leave;
    // The index of the item the text names, not the number typed. "random" finds "Random" at 6
    // whatever its case, while "7" and the empty text name no item and give -1.
    int saved;
  } cases[] = {{"2", Leave::Tab, 2},         {"4", Leave::ClickOk, 4}, {"3", Leave::Enter, 3},
               {"random", Leave::Tab, 6},    {"7", Leave::ClickOk, -1}, {"", Leave::ClickOk, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // A fresh dialog for each case starts from the defaults again, with BetMax on, because OK
    // writes the file and not `settings`.
    CProgramOptions& d = Open();
    QLineEdit* field = d.BetValueList()->lineEdit();
    QTest::mouseClick(field, Qt::LeftButton);
    ASSERT_TRUE(field->hasFocus());
    field->selectAll();
    // Needed for the empty case: keyClicks with no characters sends nothing, and the selected
    // "Current" would stay in the field.
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, c.typed);
    ASSERT_EQ(field->text(), c.typed);
    switch (c.leave) {
      case Leave::Tab:
        QTest::keyClick(field, Qt::Key_Tab);
        ASSERT_FALSE(field->hasFocus());
        EXPECT_TRUE(d.BetMax()->isChecked());
        PressOk();
        break;
      case Leave::ClickOk:
        PressOk();
        break;
      case Leave::Enter:
        // The key itself closes the dialog, so PressOk, which would click a button that is already
        // hidden, is left out and the result is checked here.
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_TRUE(d.BetMax()->isChecked());
        EXPECT_EQ(d.result(), QDialog::Accepted) << "Enter presses the default button";
        break;
    }
    EXPECT_FALSE(d.BetValue()->isChecked());
    EXPECT_EQ(Stored("AUTO-PLAY", "EditValue:"), c.saved);
    EXPECT_EQ(Stored("AUTO-PLAY", "BetMax:"), 1);
  }
}

// Typing first does not spoil a pick that follows, from the open list or by the arrow keys.
TEST_F(ProgramOptionsTest, APickAfterTypingStillSelectsBetValue) {
  for (const bool byKey : {false, true}) {
    SCOPED_TRACE(byKey ? "arrow key" : "open list");
    CProgramOptions& d = Open();
    QLineEdit* field = d.BetValueList()->lineEdit();
    QTest::mouseClick(field, Qt::LeftButton);
    field->selectAll();
    QTest::keyClicks(field, "2");
    QTest::keyClick(field, Qt::Key_Tab);
    // The typed text alone must not have switched the radio buttons, or the checks after the pick
    // would prove nothing.
    ASSERT_TRUE(d.BetMax()->isChecked());
    if (byKey) {
      d.BetValueList()->setFocus();
      QTest::keyClick(d.BetValueList(), Qt::Key_Down);
    } else {
      Pick(d.BetValueList(), 5);
    }
    EXPECT_TRUE(d.BetValue()->isChecked());
    EXPECT_FALSE(d.BetMax()->isChecked());
    PressOk();
    // The typed "2" has become the current item, so the Down key goes on from there to 3. The pick
    // from the open list goes straight to 5.
    EXPECT_EQ(Stored("AUTO-PLAY", "EditValue:"), byKey ? 3 : 5);
    EXPECT_EQ(Stored("AUTO-PLAY", "BetMax:"), 0);
  }
}

TEST_F(ProgramOptionsTest, TheSpeedTitleFollowsTheSliderAndOkSavesIt) {
  CProgramOptions& d = Open();
  // The moves form a chain, each starting where the last one ended: End 10, Home 1, Right 2,
  // PageUp 3. PageUp adds just 1 because the dialog sets the page step to 1. Reordering the rows
  // changes the expected speeds.
  const struct {
    Qt::Key key;
    int speed;
  } moves[] = {{Qt::Key_End, 10}, {Qt::Key_Home, 1}, {Qt::Key_Right, 2}, {Qt::Key_PageUp, 3}};
  for (const auto& m : moves) {
    QTest::keyClick(d.SpeedSlider(), m.key);
    ASSERT_EQ(d.SpeedSlider()->value(), m.speed);
    EXPECT_EQ(d.SpeedGroup()->title(), CProgramOptions::SpeedTitle(m.speed));
  }
  QTest::keyClick(d.SpeedSlider(), Qt::Key_End);
  EXPECT_EQ(d.SpeedGroup()->title(), "Play Speed        10  ");
  PressOk();
  EXPECT_EQ(Stored("SPEED", "PlaySpeed:"), 10);
}

TEST_F(ProgramOptionsTest, OkSavesWhatTheUserChoseAndLeavesTheRecordToTheWindow) {
  CProgramOptions& d = Open();
  Click(d.AlwaysOnTop());
  Click(d.MinimizeToTray());
  Pick(d.PlayTimeList(), 4);
  // Has to come before the click on Browse: the button is disabled until this box is checked, and
  // a disabled button ignores clicks.
  Click(d.PlaySoundOnStart());
  // The hook returns this at the moment Browse is clicked, so it is set first.
  chosenFile = QString::fromStdString((temp / "chime.wav").string());
  Click(d.BrowseButton());
  QTest::keyClick(d.SpeedSlider(), Qt::Key_Home);
  // Besides choosing "Random", the pick moves the radio button away from BetMax, which is why
  // betMax is expected to be false below.
  Pick(d.BetValueList(), 6);
  PressOk();

  // Reads the whole file back through LoadSettings, so a field saved under the wrong key shows up
  // as well as one not saved.
  Settings saved;
  LoadSettings(saved, file);
  const Settings expected{.playSpeed = 1,
                          .alwaysHint = true,
                          .minimizeToTray = true,
                          .alwaysOnTop = false,
                          .alwaysPlayAgain = true,
                          .playTime = 4,
                          .betValue = 6,
                          .betMax = false,
                          .playSoundOnStart = true,
                          .soundFile = (temp / "chime.wav").string()};
  EXPECT_EQ(Fields(saved), Fields(expected));
  // `settings` still equals the defaults after OK. A caller that wants the new choices has to read
  // them from the file.
  EXPECT_EQ(Fields(settings), Fields(Settings{}));
}

TEST_F(ProgramOptionsTest, DefaultShowsTheDefaultsAndCancelKeepsFileAndRecord) {
  settings = Unusual();
  // The file must exist with known contents, so that its text can be compared after Default and
  // after Cancel.
  Save(settings, file);
  const std::string before = test::ReadText(file);
  CProgramOptions& d = Open();

  Click(d.DefaultButton());
  // Default changes the controls alone; file and record are compared further down and stay as they
  // were.
  EXPECT_EQ(Fields(Shown(d)), Fields(Settings{}));
  EXPECT_FALSE(d.BetValue()->isChecked());
  EXPECT_EQ(d.SpeedGroup()->title(), "Play Speed        4  ");
  EXPECT_TRUE(d.PlayTimeList()->isEnabled());
  EXPECT_FALSE(d.SoundFile()->isEnabled());
  EXPECT_FALSE(d.PlaySoundButton()->isEnabled());
  EXPECT_FALSE(d.BrowseButton()->isEnabled());

  // With play again off, Default turns it and the list back on.
  Click(d.AlwaysPlayAgain());
  ASSERT_FALSE(d.PlayTimeList()->isEnabled());
  Click(d.DefaultButton());
  EXPECT_TRUE(d.AlwaysPlayAgain()->isChecked());
  EXPECT_TRUE(d.PlayTimeList()->isEnabled());
  EXPECT_EQ(test::ReadText(file), before);

  Click(d.CancelButton());
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(test::ReadText(file), before);
  EXPECT_EQ(Fields(settings), Fields(Unusual()));
}

TEST_F(ProgramOptionsTest, ExecEndsWithOkAcceptedAndWithCancelOrEscapeRejected) {
  const struct {
    const char* how;
    int result;
  } cases[] = {{"OK", QDialog::Accepted}, {"Cancel", QDialog::Rejected}, {"Escape", QDialog::Rejected}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    // Clears what the OK round saved, so that the file's existence at the end of a round tells
    // whether that round wrote it. Removing a file that is not there is no error.
    std::filesystem::remove(file);
    // Built here and not by Open, because exec shows the dialog itself and blocks until it ends.
    dialog = std::make_unique<CProgramOptions>(settings, file, QIcon(), QIcon());
    CProgramOptions* d = dialog.get();
    // Queued before exec, the timer fires inside exec's own event loop, the only place from which
    // the blocked dialog can be worked.
    QTimer::singleShot(0, d, [d, how = std::string(c.how)] {
      if (how == "OK") d->OkButton()->click();
      if (how == "Cancel") d->CancelButton()->click();
      if (how == "Escape") QTest::keyClick(d, Qt::Key_Escape);
      // Never leave the test waiting on a dialog that stayed open.
      if (d->isVisible()) d->done(-1);
    });
    // The fallback code -1 equals neither Accepted (1) nor Rejected (0), so a dialog that had to
    // be forced shut fails here.
    EXPECT_EQ(d->exec(), c.result);
    EXPECT_EQ(std::filesystem::exists(file), c.result == QDialog::Accepted);
  }
}

TEST_F(ProgramOptionsTest, AFailedSaveSaysWhereAndWhyAndKeepsTheDialogOpen) {
  const std::filesystem::path blocker = temp / "blocker";
  test::WriteText(blocker, "a file where a folder should be");
  // The parent of this path is a plain file, so the save must fail with "Not a directory". Unlike
  // taking away write permission, this also holds when the tests run as root.
  file = blocker / "Tarnwick.ini";
  CProgramOptions& d = Open();
  Click(d.AlwaysOnTop());
  QTest::keyClick(d.SpeedSlider(), Qt::Key_End);

  Click(d.OkButton());
  ASSERT_EQ(warnings.size(), 1u);
  // The path appears exactly once: the message says where the save failed without repeating
  // itself.
  EXPECT_EQ(warnings[0].count(QString::fromStdString(file.string())), 1) << warnings[0].toStdString();
  EXPECT_TRUE(warnings[0].contains("Not a directory")) << warnings[0].toStdString();
  EXPECT_TRUE(d.isVisible());
  EXPECT_NE(d.result(), QDialog::Accepted);
  EXPECT_FALSE(d.AlwaysOnTop()->isChecked());
  EXPECT_EQ(d.SpeedSlider()->value(), 10);

  // Once the cause is gone, the same choices save.
  std::filesystem::remove(blocker);
  // PressOk fails on any recorded warning, including the one just provoked.
  warnings.clear();
  // The blocking file was the path's parent folder by name, and now nothing stands there. The save
  // succeeds only if it creates that folder.
  PressOk();
  EXPECT_EQ(Stored("GENERAL", "AlwaysOnTop:"), 0);
  EXPECT_EQ(Stored("SPEED", "PlaySpeed:"), 10);
}

// A reason that names the file itself (here a folder stands where the file should be)
// is not told after the file's name a second time.
TEST_F(ProgramOptionsTest, AFailedSaveNamesTheFileOnce) {
  std::filesystem::create_directory(file);
  CProgramOptions& d = Open();
  Click(d.OkButton());
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].count(QString::fromStdString(file.string())), 1) << warnings[0].toStdString();
  EXPECT_TRUE(warnings[0].endsWith("Your choices are still in this dialog.")) << warnings[0].toStdString();
  EXPECT_TRUE(d.isVisible());
}

TEST_F(ProgramOptionsTest, BrowsePutsTheChosenFullPathInTheFieldAndCancelLeavesIt) {
  settings.playSoundOnStart = true;
  const std::filesystem::path current = temp / "ring.wav";
  test::WriteText(current, "RIFF");
  settings.soundFile = current.string();
  CProgramOptions& d = Open();

  // chosenFile is still null, so this is the cancelled browse. The hook nevertheless records where
  // the chooser would have started, the file now in the field.
  Click(d.BrowseButton());
  EXPECT_EQ(browseStart, QString::fromStdString(current.string()));
  EXPECT_EQ(d.SoundFile()->text(), QString::fromStdString(current.string()));

  chosenFile = "picked.wav";
  Click(d.BrowseButton());
  // A relative choice is completed against the working directory, not against the folder of the
  // sound chosen before.
  EXPECT_EQ(d.SoundFile()->text(), QDir::current().absoluteFilePath("picked.wav"));
}

TEST_F(ProgramOptionsTest, PlayPlaysTheResolvedSoundFileAndAnEmptyFieldPlaysNothing) {
  settings.playSoundOnStart = true;
  const struct {
    const char* text;
    // What the play hook should receive. The absolute path arrives unchanged and the bare name is
    // resolved by ResolveSoundPath first. The empty list means that the hook is not called at all,
    // which differs from a call with an empty path.
    std::vector<QString> played;
  } cases[] = {
      {"/sounds/ring.wav", {"/sounds/ring.wav"}},
      {"Tarnwick.wav", {QString::fromStdString(ResolveSoundPath("Tarnwick.wav").string())}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The hook keeps adding to the same vector, so without this the paths of earlier rounds would
    // count again.
    played.clear();
    CProgramOptions& d = Open();
    d.SoundFile()->setText(c.text);
    Click(d.PlaySoundButton());
    EXPECT_EQ(played, c.played);
  }
}

TEST_F(ProgramOptionsTest, EveryControlShowsItsWholeCaptionInsideTheDialog) {
  settings = Unusual();
  CProgramOptions& d = Open();
  const QRect inside = d.rect();
  for (QWidget* child : d.findChildren<QWidget*>()) {
    // The parts of a control (a list's own field, say) are the control's business.
    const QWidget* holder = child->parentWidget();
    // Keeps the dialog's direct children and those held by a group box. Separate windows are
    // skipped, since their position is not inside the dialog.
    if (child->isWindow() || (holder != &d && !qobject_cast<const QGroupBox*>(holder))) continue;
    SCOPED_TRACE(child->metaObject()->className());
    // A control in a group box has its position relative to that box; mapTo turns it into the
    // dialog's coordinates, the ones `inside` uses.
    const QRect place(child->mapTo(&d, QPoint(0, 0)), child->size());
    EXPECT_TRUE(inside.contains(place));
    // minimumSizeHint is the least size at which Qt reckons a control can show its contents, so a
    // smaller one would cut its caption.
    EXPECT_GE(child->width(), child->minimumSizeHint().width());
    EXPECT_GE(child->height(), child->minimumSizeHint().height());
  }
}

}  // namespace
}  // namespace zelbo
