#pragma once
// The "Program options" dialog: shows the user's ten options, lets them be changed,
// and on OK writes them to the settings file. The in-memory settings are only read,
// apart from an impossible play speed, which is put right as the dialog opens.

#include <QDialog>
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>

#include "play/Settings.h"
#include "window/Options.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QIcon;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSoundEffect;
class QToolButton;

namespace zelbo {

class CProgramOptions final : public QDialog {
 public:
  CProgramOptions(Settings& settings, std::filesystem::path settingsFile, const QIcon& browseIcon,
                  const QIcon& playIcon, QWidget* parent = nullptr);
  ~CProgramOptions() override;
  CProgramOptions(const CProgramOptions&) = delete;
  CProgramOptions& operator=(const CProgramOptions&) = delete;

  // Seams for tests; each does the real thing while empty.
  // Receives the full path the play button would play, instead of playing it.
  static inline std::function<void(const QString& path)> playSoundHook;
  // Answers the file dialog of the browse button: the chosen path, or empty for Cancel.
  // `start` is where the dialog would open.
  static inline std::function<QString(const QString& start)> chooseSoundFileHook;
  // Receives the text of a warning instead of a message box being shown.
  static inline std::function<void(const QString& text)> warningHook;

  // Puts every control to the program's defaults; nothing is saved.
  void OnDefault();
  // Saves the choices and closes, or says why they could not be saved and stays open.
  void OnOK();

  // The speed group's title for a slider position.
  [[nodiscard]] static QString SpeedTitle(int speed);

  [[nodiscard]] QCheckBox* AlwaysOnTop() const { return alwaysOnTop_; }
  [[nodiscard]] QCheckBox* AlwaysHint() const { return alwaysHint_; }
  [[nodiscard]] QCheckBox* MinimizeToTray() const { return minimizeToTray_; }
  [[nodiscard]] QCheckBox* AlwaysPlayAgain() const { return alwaysPlayAgain_; }
  [[nodiscard]] QComboBox* PlayTimeList() const { return playTime_; }
  [[nodiscard]] QCheckBox* PlaySoundOnStart() const { return playSoundOnStart_; }
  [[nodiscard]] QLineEdit* SoundFile() const { return soundFile_; }
  [[nodiscard]] QToolButton* PlaySoundButton() const { return playSound_; }
  [[nodiscard]] QToolButton* BrowseButton() const { return browse_; }
  [[nodiscard]] QGroupBox* SpeedGroup() const { return speedGroup_; }
  [[nodiscard]] QSlider* SpeedSlider() const { return speed_; }
  [[nodiscard]] QRadioButton* BetValue() const { return betValue_; }
  [[nodiscard]] QComboBox* BetValueList() const { return betValueList_; }
  [[nodiscard]] QRadioButton* BetMax() const { return betMax_; }
  [[nodiscard]] QPushButton* OkButton() const { return ok_; }
  [[nodiscard]] QPushButton* DefaultButton() const { return default_; }
  [[nodiscard]] QPushButton* CancelButton() const { return cancel_; }

  // The bet item the field shows: the item whose text it holds, or -1 when the user
  // typed something that is no item.
  [[nodiscard]] int BetValueIndex() const;

 private:
  void BuildControls(const QIcon& browseIcon, const QIcon& playIcon);
  // The options as the controls show them; the bet value is the list's selected item.
  [[nodiscard]] Settings Read() const;
  // Puts the controls to what the rules say they show, with the enable states that
  // follow, without the controls reporting it back as the user's doing.
  void Show(const Settings& shown);
  void UpdateSpeedTitle();
  void OnPlaySound();
  void OnBrowse();

  std::filesystem::path settingsFile_;
  window::OptionsRules rules_;
  std::unique_ptr<QSoundEffect> sound_;

  QCheckBox* alwaysOnTop_ = nullptr;
  QCheckBox* alwaysHint_ = nullptr;
  QCheckBox* minimizeToTray_ = nullptr;
  QCheckBox* alwaysPlayAgain_ = nullptr;
  QComboBox* playTime_ = nullptr;
  QCheckBox* playSoundOnStart_ = nullptr;
  QLineEdit* soundFile_ = nullptr;
  QToolButton* playSound_ = nullptr;
  QToolButton* browse_ = nullptr;
  QGroupBox* speedGroup_ = nullptr;
  QSlider* speed_ = nullptr;
  QRadioButton* betValue_ = nullptr;
  QComboBox* betValueList_ = nullptr;
  QRadioButton* betMax_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* default_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace zelbo
