/*
 * Runs the options dialog as a cycle between its controls and rules_: a change by the user is read
 * into a Settings value, handed to the matching rule, and the Settings that comes back is shown
 * again. Read and Show are the two directions. Show silences the controls it fills, so changes
 * made by a rule do not start another round. The choices are saved in OnOK, which closes the
 * dialog only if that succeeds; Cancel closes it without saving.
 */
#include "app/ProgramOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSoundEffect>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <array>
#include <iterator>
#include <utility>

#include "app/SoundFile.h"
#include "play/SettingsStore.h"
#include "ui/UiResources.h"
#include "window/Sound.h"

namespace zelbo {
namespace {

QString ToQString(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

QStringList Items(const std::array<const char*, 7>& items) {
  QStringList list;
  for (const char* item : items) list << QString::fromLatin1(item);
  return list;
}

// Changes a control only where it shows something else, so that a field being edited
// keeps its cursor, and a list keeps text typed into its field.
void Put(QAbstractButton* box, bool checked) {
  if (box->isChecked() != checked) box->setChecked(checked);
}
void Put(QComboBox* list, int index) {
  if (list->currentIndex() != index) list->setCurrentIndex(index);
}

// An editable list that tells a pick from typing. Qt reports `activated` for both: for
// an item chosen from the open list, stepped to with the arrow keys or the wheel, and
// also for typed text that names an item, when the field loses the focus or on Enter.
// Only the first kind is a pick; `onPicked` hears nothing of the typed kind.
class PickList final : public QComboBox {
 public:
  explicit PickList(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    // textEdited is sent for the user's own edits and not when the program sets the text, so
    // selecting an item from code does not count as typing.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { typed_ = true; });
    connect(this, &QComboBox::activated, this, [this] {
      // onPicked may be unset, and calling an empty std::function would throw.
      if (!typed_ && onPicked) onPicked();
    });
  }

  std::function<void()> onPicked;

  void showPopup() override {
    // Opening the list starts a pick, so earlier typing no longer matters: a user who types a 5
    // and then chooses an item from the list is heard.
    typed_ = false;
    QComboBox::showPopup();
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    switch (event->key()) {
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
      case Qt::Key_Home:
      case Qt::Key_End:
        // Cleared before the base class handles the key, because activated is sent from within
        // that call; clearing it afterwards would lose the pick.
        typed_ = false;
        break;
      // Other keys, Enter among them, leave the flag alone, so Enter after typing still counts as
      // typed text.
      default:
        break;
    }
    QComboBox::keyPressEvent(event);
  }
  void wheelEvent(QWheelEvent* event) override {
    // Must come before the base call for the same reason as with the arrow keys.
    typed_ = false;
    QComboBox::wheelEvent(event);
  }

 private:
  // The field holds what the user typed since the last step through the items.
  bool typed_ = false;
};

}  // namespace

CProgramOptions::CProgramOptions(Settings& settings, std::filesystem::path settingsFile, const QIcon& browseIcon,
                                 const QIcon& playIcon, QWidget* parent)
    : QDialog(parent), settingsFile_(std::move(settingsFile)), rules_(settings) {
  setWindowTitle(QString::fromLatin1(window::OptionsTitle));
  // Only a system menu and a close button are asked for, so there is none to minimise or maximise
  // the dialog.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setModal(true);
  BuildControls(browseIcon, playIcon);
  // Has to follow BuildControls, since Show works on the controls created there. It also sets the
  // speed title and the enabled states for the first time.
  Show(rules_.Shown());
}

// sound_ owns a QSoundEffect, and deleting it needs the complete type, which this file includes.
CProgramOptions::~CProgramOptions() = default;

void CProgramOptions::BuildControls(const QIcon& browseIcon, const QIcon& playIcon) {
  auto* general = new QGroupBox(QStringLiteral("General"), this);
  alwaysOnTop_ = new QCheckBox(QStringLiteral("Always on top"), general);
  alwaysHint_ = new QCheckBox(QStringLiteral("Always hint"), general);
  minimizeToTray_ = new QCheckBox(QStringLiteral("Minimize to tray"), general);
  auto* generalLayout = new QVBoxLayout(general);
  generalLayout->addWidget(alwaysOnTop_);
  generalLayout->addWidget(alwaysHint_);
  generalLayout->addWidget(minimizeToTray_);
  generalLayout->addStretch();

  auto* autoPlay = new QGroupBox(QStringLiteral("Auto play"), this);
  alwaysPlayAgain_ = new QCheckBox(QStringLiteral("Always play again"), autoPlay);
  playTime_ = new QComboBox(autoPlay);
  playTime_->addItems(Items(window::PlayTimeItems));
  auto* playTimeLabel = new QLabel(QStringLiteral("Play Time"), autoPlay);
  playTimeLabel->setBuddy(playTime_);
  auto* playTimeRow = new QHBoxLayout;
  playTimeRow->addWidget(playTimeLabel);
  playTimeRow->addWidget(playTime_, 1);
  auto* autoPlayLayout = new QVBoxLayout(autoPlay);
  autoPlayLayout->addWidget(alwaysPlayAgain_);
  autoPlayLayout->addLayout(playTimeRow);
  autoPlayLayout->addStretch();

  auto* sound = new QGroupBox(QStringLiteral("Sound"), this);
  playSoundOnStart_ = new QCheckBox(QStringLiteral("Play sound on startup"), sound);
  soundFile_ = new QLineEdit(sound);
  playSound_ = new QToolButton(sound);
  playSound_->setIcon(playIcon);
  playSound_->setToolTip(QStringLiteral("Play the sound"));
  browse_ = new QToolButton(sound);
  browse_->setIcon(browseIcon);
  browse_->setToolTip(QStringLiteral("Choose a sound file"));
  auto* soundRow = new QHBoxLayout;
  soundRow->setSpacing(2);
  soundRow->addWidget(soundFile_, 1);
  soundRow->addWidget(playSound_);
  soundRow->addWidget(browse_);
  auto* soundLayout = new QVBoxLayout(sound);
  soundLayout->addWidget(playSoundOnStart_);
  soundLayout->addLayout(soundRow);
  soundLayout->addStretch();

  // Made without a title: UpdateSpeedTitle writes the current speed there and rewrites it as the
  // slider moves.
  speedGroup_ = new QGroupBox(this);
  speed_ = new QSlider(Qt::Horizontal, speedGroup_);
  // The slider holds the speed value itself, so Read and Show need no conversion. The fastest
  // speed is the minimum, which puts it at the end labelled "fast".
  speed_->setRange(window::FastestSpeed, window::SlowestSpeed);
  speed_->setTickPosition(QSlider::TicksBothSides);
  speed_->setTickInterval(1);
  speed_->setPageStep(1);
  auto* speedLayout = new QHBoxLayout(speedGroup_);
  speedLayout->addWidget(new QLabel(QStringLiteral("fast"), speedGroup_));
  speedLayout->addWidget(speed_, 1);
  speedLayout->addWidget(new QLabel(QStringLiteral("slow"), speedGroup_));

  auto* bet = new QGroupBox(QStringLiteral("Autoplay"), this);
  // Radio buttons with the same parent exclude each other, so checking one unchecks the other and
  // Read needs to ask only betMax_.
  betValue_ = new QRadioButton(QStringLiteral("Bet Value"), bet);
  betMax_ = new QRadioButton(QStringLiteral("Bet Max"), bet);
  auto* betValueList = new PickList(bet);
  betValueList->onPicked = [this] { Show(rules_.BetPicked(Read())); };
  betValueList_ = betValueList;
  // The items are the stored values; typing must neither add items nor complete to one.
  betValueList_->setInsertPolicy(QComboBox::NoInsert);
  betValueList_->setCompleter(nullptr);
  betValueList_->addItems(Items(window::BetValueItems));
  auto* betLayout = new QGridLayout(bet);
  betLayout->addWidget(betValue_, 0, 0);
  betLayout->addWidget(betValueList_, 0, 1);
  betLayout->addWidget(betMax_, 1, 0);
  betLayout->setColumnStretch(1, 1);
  betLayout->setRowStretch(2, 1);

  ok_ = new QPushButton(QStringLiteral("OK"), this);
  // Enter in the dialog presses the default button.
  ok_->setDefault(true);
  default_ = new QPushButton(QStringLiteral("Default"), this);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok_);
  buttons->addWidget(default_);
  buttons->addWidget(cancel_);
  buttons->addStretch();

  auto* layout = new QGridLayout(this);
  layout->addWidget(general, 0, 0);
  layout->addWidget(sound, 0, 1);
  layout->addWidget(autoPlay, 1, 0);
  layout->addWidget(speedGroup_, 1, 1);
  layout->addWidget(bet, 2, 0);
  layout->addLayout(buttons, 2, 1, Qt::AlignRight | Qt::AlignTop);
  layout->setColumnStretch(0, 1);
  layout->setColumnStretch(1, 1);
  // Holds the dialog at its size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // Down the left column, then down the right one.
  QWidget* const order[] = {alwaysOnTop_,  alwaysHint_, minimizeToTray_,   alwaysPlayAgain_, playTime_,  betValue_,
                            betValueList_, betMax_,     playSoundOnStart_, soundFile_,       playSound_, browse_,
                            speed_,        ok_,         default_,          cancel_};
  // Each call places the second widget right after the first, so the chain has to be built from
  // front to back.
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  connect(speed_, &QSlider::valueChanged, this, [this] { UpdateSpeedTitle(); });
  // toggled is sent after the box has changed, so Read already contains the new state when the
  // rule looks at it.
  connect(playSoundOnStart_, &QCheckBox::toggled, this, [this] { Show(rules_.SoundToggled(Read())); });
  connect(alwaysPlayAgain_, &QCheckBox::toggled, this, [this] { Show(rules_.PlayAgainToggled(Read())); });
  // Only a pick counts, not the selections the rules and Default make.
  connect(playTime_, &QComboBox::activated, this, [this] { Show(rules_.PlayTimePicked(Read())); });
  // The bet list's picks reach the rules through its own filter of typed text.
  connect(playSound_, &QToolButton::clicked, this, [this] { OnPlaySound(); });
  connect(browse_, &QToolButton::clicked, this, [this] { OnBrowse(); });
  connect(ok_, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(default_, &QPushButton::clicked, this, [this] { OnDefault(); });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

QString CProgramOptions::SpeedTitle(int speed) { return QString::fromStdString(window::SpeedTitle(speed)); }

// Goes by the text in the field and not by the selected item, because typing alone does not move
// the list's current index.
int CProgramOptions::BetValueIndex() const { return window::BetItemOf(betValueList_->currentText().toStdString()); }

// Collects what the controls show now, whether or not it has been saved. The bet value is the
// list's current index, which can lag behind typed text; that is enough for the rules, and OnOK
// replaces it before saving.
Settings CProgramOptions::Read() const {
  return {.playSpeed = speed_->value(),
          .alwaysHint = alwaysHint_->isChecked(),
          .minimizeToTray = minimizeToTray_->isChecked(),
          .alwaysOnTop = alwaysOnTop_->isChecked(),
          .alwaysPlayAgain = alwaysPlayAgain_->isChecked(),
          .playTime = playTime_->currentIndex(),
          .betValue = betValueList_->currentIndex(),
          .betMax = betMax_->isChecked(),
          .playSoundOnStart = playSoundOnStart_->isChecked(),
          .soundFile = soundFile_->text().toStdString()};
}

// The counterpart of Read: fills the controls from a Settings value, then brings the title and the
// enabled states into line with it. It is called from the controls' own handlers, so it must not
// set them off again.
void CProgramOptions::Show(const Settings& shown) {
  {
    // Without these, checking alwaysPlayAgain_ or playSoundOnStart_ here would call a rule and
    // enter Show again while the controls were only partly filled. The inner scope ends the
    // blocking before the steps below. The two radio buttons need no blocker, as the dialog
    // connects nothing to them.
    const QSignalBlocker blockers[] = {QSignalBlocker(alwaysHint_),      QSignalBlocker(minimizeToTray_),
                                       QSignalBlocker(alwaysOnTop_),     QSignalBlocker(alwaysPlayAgain_),
                                       QSignalBlocker(playTime_),        QSignalBlocker(playSoundOnStart_),
                                       QSignalBlocker(soundFile_),       QSignalBlocker(speed_),
                                       QSignalBlocker(betValueList_)};
    Put(alwaysHint_, shown.alwaysHint);
    Put(minimizeToTray_, shown.minimizeToTray);
    Put(alwaysOnTop_, shown.alwaysOnTop);
    Put(alwaysPlayAgain_, shown.alwaysPlayAgain);
    Put(playTime_, shown.playTime);
    Put(playSoundOnStart_, shown.playSoundOnStart);
    const QString soundFile = QString::fromStdString(shown.soundFile);
    if (soundFile_->text() != soundFile) soundFile_->setText(soundFile);
    if (speed_->value() != shown.playSpeed) speed_->setValue(shown.playSpeed);
    Put(betValueList_, shown.betValue);
    // The wanted button is checked instead of the other being unchecked, because an exclusive
    // group ignores an attempt to uncheck its checked button.
    Put(shown.betMax ? betMax_ : betValue_, true);
  }
  // The slider's valueChanged was blocked above, so the title has to be refreshed by hand.
  UpdateSpeedTitle();
  // The enabled states come from rules_ and not from shown. In the handlers the rule runs while
  // the argument for Show is worked out, so its answer is up to date by now.
  const bool sound = rules_.SoundControlsEnabled();
  soundFile_->setEnabled(sound);
  playSound_->setEnabled(sound);
  browse_->setEnabled(sound);
  playTime_->setEnabled(rules_.PlayTimeEnabled());
}

void CProgramOptions::UpdateSpeedTitle() { speedGroup_->setTitle(SpeedTitle(speed_->value())); }

void CProgramOptions::OnPlaySound() {
  const window::SoundToPlay sound = window::SoundNamed(soundFile_->text().toStdString());
  // Nothing is played, and no hook is called, when the text names no sound.
  if (!sound.any) return;
  const QString path = ToQString(sound.file);
  // A hook replaces playback altogether: it gets the path before the file is checked, and no
  // QSoundEffect is created.
  if (playSoundHook) {
    playSoundHook(path);
    return;
  }
  QUrl source = QUrl::fromLocalFile(path);
  // The built-in sound has a URL of its own and skips the file check; a file that fails the check
  // is passed over without a message.
  if (sound.builtIn)
    source = QUrl(ui::BuiltInSoundUrl());
  else if (!IsPlayableSoundFile(path))
    return;
  // Created on first use and kept in the dialog, because play() returns at once and a local object
  // would be destroyed before it was heard. Later clicks reuse it with a new source.
  if (!sound_) sound_ = std::make_unique<QSoundEffect>();
  sound_->setSource(source);
  sound_->play();
}

// Lets the user pick a file and puts its path in the field. Like other edits, it is saved only
// when OK is pressed.
void CProgramOptions::OnBrowse() {
  const QString text = soundFile_->text();
  QString start;
  if (!text.isEmpty()) {
    // The dialog opens at the current file if that exists, otherwise in its folder if that does:
    // with /a/b.wav gone but /a present, it opens in /a. If neither is there, start stays empty
    // and the file dialog picks the place.
    const QFileInfo current(ToQString(ResolveSoundPath(text.toStdString())));
    if (current.exists()) {
      start = current.absoluteFilePath();
    } else if (current.absoluteDir().exists()) {
      start = current.absolutePath();
    }
  }
  // A hook gets the same starting place and answers instead of the file dialog.
  const QString chosen = chooseSoundFileHook
                             ? chooseSoundFileHook(start)
                             : QFileDialog::getOpenFileName(this, QStringLiteral("Choose a sound file"), start,
                                                            QStringLiteral("Wave files (*.wav)"));
  // An empty answer means that the user cancelled, so the field keeps its text.
  if (chosen.isEmpty()) return;
  // The absolute path keeps the choice independent of the program's working directory.
  soundFile_->setText(QFileInfo(chosen).absoluteFilePath());
}

// The dialog stays open, so the defaults can still be changed before OK.
void CProgramOptions::OnDefault() { Show(rules_.Default()); }

void CProgramOptions::OnOK() {
  Settings chosen = Read();
  // An amount typed by hand may not have moved the list's selection, so the value is worked out
  // from the text before saving.
  chosen.betValue = BetValueIndex();
  const SaveResult saved = rules_.Save(chosen, settingsFile_);
  if (saved) {
    // The dialog is accepted only after the save has succeeded, so a caller that sees it accepted
    // knows the settings were written.
    accept();
    return;
  }
  // Closing would silently lose what the user chose; they may fix the cause and retry.
  const QString text = QString::fromStdString(window::SaveFailureText(settingsFile_.string(), saved.reason));
  // The hook stands in for the message box, which would wait here until the user closed it. Either
  // way the dialog remains open with the choices as they were.
  if (warningHook) {
    warningHook(text);
    return;
  }
  QMessageBox::warning(this, QString::fromLatin1(window::OptionsTitle), text);
}

}  // namespace zelbo
