#pragma once
// The texts the main window shows of its own, and what its status slots show: the play
// controller writes the slots (play/PlayController.h has its texts), the window adds
// notices of its own that stay in the state line until the user has had time to read
// them, and nothing is written again that a slot already shows.

#include <array>
#include <chrono>
#include <optional>
#include <string>

#include "window/Skin.h"

namespace zelbo::window {

inline constexpr char MainWindowTitle[] = "Murkwell Zelbo 2.4 - Vantro version";
inline constexpr char TrayTip[] = "Murkwell Zelbo";
// Minimise to tray where the desktop has no tray: the window stays on the taskbar.
inline constexpr char NoTrayNotice[] = "No tray here: minimised to the taskbar";
// On Wayland the desktop alone places windows and decides which stay above others: the
// window can neither stay on top nor open where it chooses. Each is said once.
inline constexpr char WaylandNotOnTopNotice[] = "Wayland: not kept on top";
inline constexpr char WaylandPlacedNotice[] = "Placed by the desktop";
// How long a notice holds the state line once the window can be seen.
inline constexpr std::chrono::milliseconds NoticeShownFor{10000};

class StatusLines {
 public:
  using Clock = std::chrono::steady_clock;

  // What slot `line` is to show now that `text` is written to it: the text, or in the
  // state line a notice that still holds it. Nothing when the slot shows that already
  // or is no slot.
  [[nodiscard]] std::optional<std::string> Write(int line, const std::string& text, Clock::time_point now);
  // A notice for the state line; its reading time starts now if the window can be seen,
  // else once it is shown again. Gives what the state line is to show, as Write does.
  [[nodiscard]] std::optional<std::string> Notice(const std::string& text, bool windowSeen, Clock::time_point now);
  // The window can be seen again: a notice's reading time starts.
  void WindowShown(Clock::time_point now);

 private:
  [[nodiscard]] bool NoticeHolds(Clock::time_point now);

  std::array<std::string, SlotCount> shown_;
  std::string notice_;
  std::optional<Clock::time_point> noticeSeenSince_;
};

}  // namespace zelbo::window
