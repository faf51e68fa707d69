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
#include <QSlider>
#include <QSoundEffect>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <iterator>
#include <utility>

#include "app/SoundFile.h"
#include "play/SettingsStore.h"
#include "ui/UiResources.h"

namespace zelbo {
namespace {

constexpr char DialogTitle[] = "Program options";
constexpr int NeverStop = 6;
constexpr int SlowestSpeed = 10;
constexpr int FastestSpeed = 1;
constexpr int UsualSpeed = 4;

QString ToQString(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// Selects `index`, or nothing when the stored value names no item.
void SelectItem(QComboBox* list, int index) { list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1); }

// An editable list that tells a pick from typing. Qt reports `activated` for both: for
// an item chosen from the open list, stepped to with the arrow keys or the wheel, and
// also for typed text that names an item, when the field loses the focus or on Enter.
// Only the first kind is a pick; `onPicked` hears nothing of the typed kind.
class PickList final : public QComboBox {
 public:
  explicit PickList(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { typed_ = true; });
    connect(this, &QComboBox::activated, this, [this] {
      if (!typed_ && onPicked) onPicked();
    });
  }

  std::function<void()> onPicked;

  void showPopup() override {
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
        typed_ = false;
        break;
      default:
        break;
    }
    QComboBox::keyPressEvent(event);
  }
  void wheelEvent(QWheelEvent* event) override {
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
    : QDialog(parent), settingsFile_(std::move(settingsFile)) {
  setWindowTitle(QString::fromLatin1(DialogTitle));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setModal(true);
  BuildControls(browseIcon, playIcon);

  alwaysHint_->setChecked(settings.alwaysHint);
  minimizeToTray_->setChecked(settings.minimizeToTray);
  alwaysOnTop_->setChecked(settings.alwaysOnTop);
  alwaysPlayAgain_->setChecked(settings.alwaysPlayAgain);
  SelectItem(playTime_, settings.playTime);
  playSoundOnStart_->setChecked(settings.playSoundOnStart);
  soundFile_->setText(QString::fromStdString(settings.soundFile));
  (settings.betMax ? betMax_ : betValue_)->setChecked(true);
  // The program plays at this speed from now on, so the record is put right as well.
  if (settings.playSpeed < FastestSpeed || settings.playSpeed > SlowestSpeed) settings.playSpeed = UsualSpeed;
  speed_->setValue(settings.playSpeed);
  UpdateSpeedTitle();
  SelectItem(betValueList_, settings.betValue);
  ApplySoundRule();
  playAgainWasChecked_ = alwaysPlayAgain_->isChecked();
  ApplyPlayAgainRule();
}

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
  playTime_->addItems({QStringLiteral("1 hour"), QStringLiteral("2 hour"), QStringLiteral("4 hour"),
                       QStringLiteral("8 hour"), QStringLiteral("16 hour"), QStringLiteral("24 hour"),
                       QStringLiteral("Never Stop")});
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

  speedGroup_ = new QGroupBox(this);
  speed_ = new QSlider(Qt::Horizontal, speedGroup_);
  speed_->setRange(FastestSpeed, SlowestSpeed);
  speed_->setTickPosition(QSlider::TicksBothSides);
  speed_->setTickInterval(1);
  speed_->setPageStep(1);
  auto* speedLayout = new QHBoxLayout(speedGroup_);
  speedLayout->addWidget(new QLabel(QStringLiteral("fast"), speedGroup_));
  speedLayout->addWidget(speed_, 1);
  speedLayout->addWidget(new QLabel(QStringLiteral("slow"), speedGroup_));

  auto* bet = new QGroupBox(QStringLiteral("Autoplay"), this);
  betValue_ = new QRadioButton(QStringLiteral("Bet Value"), bet);
  betMax_ = new QRadioButton(QStringLiteral("Bet Max"), bet);
  auto* betValueList = new PickList(bet);
  betValueList->onPicked = [this] { OnBetValueChosen(); };
  betValueList_ = betValueList;
  // The items are the stored values; typing must neither add items nor complete to one.
  betValueList_->setInsertPolicy(QComboBox::NoInsert);
  betValueList_->setCompleter(nullptr);
  betValueList_->addItems({QStringLiteral("Current"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                           QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("Random")});
  auto* betLayout = new QGridLayout(bet);
  betLayout->addWidget(betValue_, 0, 0);
  betLayout->addWidget(betValueList_, 0, 1);
  betLayout->addWidget(betMax_, 1, 0);
  betLayout->setColumnStretch(1, 1);
  betLayout->setRowStretch(2, 1);

  ok_ = new QPushButton(QStringLiteral("OK"), this);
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
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // Down the left column, then down the right one.
  QWidget* const order[] = {alwaysOnTop_,  alwaysHint_, minimizeToTray_,   alwaysPlayAgain_, playTime_,  betValue_,
                            betValueList_, betMax_,     playSoundOnStart_, soundFile_,       playSound_, browse_,
                            speed_,        ok_,         default_,          cancel_};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  connect(speed_, &QSlider::valueChanged, this, [this] { UpdateSpeedTitle(); });
  connect(playSoundOnStart_, &QCheckBox::toggled, this, [this] { ApplySoundRule(); });
  connect(alwaysPlayAgain_, &QCheckBox::toggled, this, [this] { ApplyPlayAgainRule(); });
  // Only a pick counts, not the selections the rules and Default make.
  connect(playTime_, &QComboBox::activated, this, [this] { OnPlayTimeChosen(); });
  // The bet list's picks reach OnBetValueChosen through its own filter of typed text.
  connect(playSound_, &QToolButton::clicked, this, [this] { OnPlaySound(); });
  connect(browse_, &QToolButton::clicked, this, [this] { OnBrowse(); });
  connect(ok_, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(default_, &QPushButton::clicked, this, [this] { OnDefault(); });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

QString CProgramOptions::SpeedTitle(int speed) { return QString::asprintf("Play Speed        %d  ", speed); }

int CProgramOptions::BetValueIndex() const {
  const QString text = betValueList_->currentText();
  if (text.isEmpty()) return -1;
  return betValueList_->findText(text, Qt::MatchFixedString);
}

void CProgramOptions::ApplySoundRule() {
  const bool on = playSoundOnStart_->isChecked();
  soundFile_->setEnabled(on);
  playSound_->setEnabled(on);
  browse_->setEnabled(on);
}

void CProgramOptions::ApplyPlayAgainRule() {
  const bool on = alwaysPlayAgain_->isChecked();
  playTime_->setEnabled(on);
  // Not playing again means no time limit; playing again later starts from there.
  if (playAgainWasChecked_ && !on) playTime_->setCurrentIndex(NeverStop);
  playAgainWasChecked_ = on;
}

void CProgramOptions::UpdateSpeedTitle() { speedGroup_->setTitle(SpeedTitle(speed_->value())); }

void CProgramOptions::OnPlayTimeChosen() {
  // A time limit only means something when play goes on after each game.
  alwaysPlayAgain_->setChecked(true);
}

void CProgramOptions::OnBetValueChosen() { betValue_->setChecked(true); }

void CProgramOptions::OnPlaySound() {
  const QString text = soundFile_->text();
  if (text.isEmpty()) return;
  const QString path = ToQString(ResolveSoundPath(text.toStdString()));
  if (playSoundHook) {
    playSoundHook(path);
    return;
  }
  QUrl source = QUrl::fromLocalFile(path);
  // An installed program has no sound beside it: the default name plays the one it carries.
  if (!QFileInfo::exists(path) && text.toStdString() == Settings{}.soundFile)
    source = QUrl(ui::BuiltInSoundUrl());
  else if (!IsPlayableSoundFile(path))
    return;
  if (!sound_) sound_ = std::make_unique<QSoundEffect>();
  sound_->setSource(source);
  sound_->play();
}

void CProgramOptions::OnBrowse() {
  const QString text = soundFile_->text();
  QString start;
  if (!text.isEmpty()) {
    const QFileInfo current(ToQString(ResolveSoundPath(text.toStdString())));
    if (current.exists()) {
      start = current.absoluteFilePath();
    } else if (current.absoluteDir().exists()) {
      start = current.absolutePath();
    }
  }
  const QString chosen = chooseSoundFileHook
                             ? chooseSoundFileHook(start)
                             : QFileDialog::getOpenFileName(this, QStringLiteral("Choose a sound file"), start,
                                                            QStringLiteral("Wave files (*.wav)"));
  if (chosen.isEmpty()) return;
  soundFile_->setText(QFileInfo(chosen).absoluteFilePath());
}

void CProgramOptions::OnDefault() {
  const Settings defaults;
  (defaults.betMax ? betMax_ : betValue_)->setChecked(true);
  alwaysHint_->setChecked(defaults.alwaysHint);
  minimizeToTray_->setChecked(defaults.minimizeToTray);
  alwaysOnTop_->setChecked(defaults.alwaysOnTop);
  alwaysPlayAgain_->setChecked(defaults.alwaysPlayAgain);
  playTime_->setCurrentIndex(defaults.playTime);
  playSoundOnStart_->setChecked(defaults.playSoundOnStart);
  soundFile_->setText(QString::fromStdString(defaults.soundFile));
  speed_->setValue(defaults.playSpeed);
  betValueList_->setCurrentIndex(defaults.betValue);
  UpdateSpeedTitle();
  ApplySoundRule();
  ApplyPlayAgainRule();
}

void CProgramOptions::OnOK() {
  const SaveResult saved =
      SaveSettings(speed_->value(), alwaysHint_->isChecked(), minimizeToTray_->isChecked(), alwaysOnTop_->isChecked(),
                   alwaysPlayAgain_->isChecked(), playTime_->currentIndex(), BetValueIndex(), betMax_->isChecked(),
                   playSoundOnStart_->isChecked(), soundFile_->text().toStdString(), settingsFile_);
  if (saved) {
    accept();
    return;
  }
  // Closing would silently lose what the user chose; they may fix the cause and retry.
  const QString file = ToQString(settingsFile_);
  const QString why = QString::fromStdString(saved.reason);
  // Where the reason already names the file, the message names it once.
  const QString text = (why.contains(file) ? QStringLiteral("The options could not be saved: %1.").arg(why)
                                            : QStringLiteral("The options could not be saved to %1: %2.").arg(file, why)) +
                       QStringLiteral(" Your choices are still in this dialog.");
  if (warningHook) {
    warningHook(text);
    return;
  }
  QMessageBox::warning(this, QString::fromLatin1(DialogTitle), text);
}

}  // namespace zelbo
