/*
 * Keeps the options dialog's choices consistent as its controls change. Each event replaces shown_
 * with what the controls hold and then adjusts the one field its rule governs, so the returned
 * record is what the dialog must display next. Only the constructor writes to the caller's
 * settings, and only Save passes values on to be stored.
 */
#include "window/Options.h"

#include "platform/Text.h"

namespace zelbo::window {
namespace {

constexpr int UsualSpeed = 4;

// The sign is tested before the cast, since a negative index would turn into a huge unsigned one.
// With 7 items, 6 stays 6 and 7 becomes -1.
int ItemOrNone(int index, std::size_t count) { return index >= 0 && std::size_t(index) < count ? index : -1; }

}  // namespace

std::string SpeedTitle(int speed) { return "Play Speed        " + std::to_string(speed) + "  "; }

int BetItemOf(std::string_view text) {
  if (text.empty()) return -1;
  // The position in the list is the result: "RANDOM" gives 6, "6" gives -1.
  for (std::size_t i = 0; i < BetValueItems.size(); ++i)
    if (EqualsIgnoringCase(text, BetValueItems[i])) return int(i);
  return -1;
}

std::string SaveFailureText(const std::string& file, const std::string& reason) {
  const std::string what = reason.find(file) != std::string::npos
                               ? "The options could not be saved: " + reason + "."
                               : "The options could not be saved to " + file + ": " + reason + ".";
  return what + " Your choices are still in this dialog.";
}

OptionsRules::OptionsRules(Settings& settings) : shown_(settings) {
  if (settings.playSpeed < FastestSpeed || settings.playSpeed > SlowestSpeed) settings.playSpeed = UsualSpeed;
  // shown_ was copied before the speed was corrected, so the speed is copied again: a stored 0
  // becomes 4 in both records.
  shown_.playSpeed = settings.playSpeed;
  shown_.playTime = ItemOrNone(settings.playTime, PlayTimeItems.size());
  shown_.betValue = ItemOrNone(settings.betValue, BetValueItems.size());
}

const Settings& OptionsRules::SoundToggled(const Settings& controls) {
  shown_ = controls;
  return shown_;
}

const Settings& OptionsRules::PlayAgainToggled(const Settings& controls) {
  // Must be read before shown_ is overwritten, because only the change from on to off resets the
  // play time.
  const bool was = shown_.alwaysPlayAgain;
  shown_ = controls;
  if (was && !shown_.alwaysPlayAgain) shown_.playTime = NeverStop;
  return shown_;
}

const Settings& OptionsRules::PlayTimePicked(const Settings& controls) {
  shown_ = controls;
  shown_.alwaysPlayAgain = true;
  return shown_;
}

const Settings& OptionsRules::BetPicked(const Settings& controls) {
  shown_ = controls;
  shown_.betMax = false;
  return shown_;
}

const Settings& OptionsRules::Default() {
  shown_ = Settings{};
  return shown_;
}

SaveResult OptionsRules::Save(const Settings& controls, const std::filesystem::path& file) {
  // Taken over before saving, so the choices stay in shown_ even when the save fails.
  shown_ = controls;
  const Settings& s = shown_;
  return SaveSettings(s.playSpeed, s.alwaysHint, s.minimizeToTray, s.alwaysOnTop, s.alwaysPlayAgain, s.playTime,
                      s.betValue, s.betMax, s.playSoundOnStart, s.soundFile, file);
}

}  // namespace zelbo::window
