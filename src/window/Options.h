#pragma once
// The "Program options" dialog's rules. The dialog's controls show the ten options; its
// state is what they showed when a rule last read them, as a Settings record. Each
// event hands over what the controls show now and gets back what they are to show; OK
// saves what they show, Default shows the defaults without saving, Cancel saves nothing.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "play/Settings.h"
#include "play/SettingsStore.h"

namespace zelbo::window {

inline constexpr char OptionsTitle[] = "Program options";
// The two lists, in order: an item's index is the value stored.
inline constexpr std::array<const char*, 7> PlayTimeItems = {"1 hour",  "2 hour",  "4 hour",    "8 hour",
                                                             "16 hour", "24 hour", "Never Stop"};
inline constexpr std::array<const char*, 7> BetValueItems = {"Current", "1", "2", "3", "4", "5", "Random"};
inline constexpr int NeverStop = 6;
// The speed slider's ends.
inline constexpr int FastestSpeed = 1;
inline constexpr int SlowestSpeed = 10;

// The speed group's title for a slider position: "Play Speed", eight spaces, the
// number, two spaces.
[[nodiscard]] std::string SpeedTitle(int speed);
// The bet item that text typed into the bet list's field names, in any case; -1 for
// text that is no item.
[[nodiscard]] int BetItemOf(std::string_view text);
// What the dialog says when the options could not be saved to `file`; a reason that
// names the file already is not followed by the name a second time.
[[nodiscard]] std::string SaveFailureText(const std::string& file, const std::string& reason);

class OptionsRules {
 public:
  // The controls show `settings`, where a stored index outside its list selects
  // nothing (-1). A speed outside 1 to 10 shows as 4, and the program plays at that
  // speed from now on: it is put right in `settings` too.
  explicit OptionsRules(Settings& settings);

  // What the controls are to show.
  [[nodiscard]] const Settings& Shown() const { return shown_; }
  // The sound file's field and its two buttons follow "Play sound on startup".
  [[nodiscard]] bool SoundControlsEnabled() const { return shown_.playSoundOnStart; }
  // The play-time list follows "Always play again".
  [[nodiscard]] bool PlayTimeEnabled() const { return shown_.alwaysPlayAgain; }

  // "Play sound on startup" clicked.
  const Settings& SoundToggled(const Settings& controls);
  // "Always play again" clicked: turned off, play goes on without a time limit, and
  // turned on again the list starts from "Never Stop".
  const Settings& PlayAgainToggled(const Settings& controls);
  // A play time picked from the list (`controls` holds it): a limit only means
  // something when play goes on after each game, so "Always play again" comes on.
  const Settings& PlayTimePicked(const Settings& controls);
  // A bet value picked from the list (`controls` holds it) selects "Bet Value". A bet
  // typed into the list's field is no pick and leaves "Bet Max" as it is.
  const Settings& BetPicked(const Settings& controls);
  // The defaults in every control; nothing is saved.
  const Settings& Default();
  // OK: saves what the controls show, the bet value being the item that the list's
  // field names (BetItemOf). The record itself is left to the window, which loads the
  // file again.
  SaveResult Save(const Settings& controls, const std::filesystem::path& file);

 private:
  Settings shown_;
};

}  // namespace zelbo::window
