#pragma once
// The status panel: a picture of the game's controls as the state reading last saw them,
// on the part of the skin beneath it, and the hint pointer, drawn by exactly one paint.

#include <string>
#include <vector>

#include "play/Engine.h"
#include "platform/Types.h"

namespace zelbo::window {

// The panel's pictures, by their place in its table.
enum class PanelPicture { Pointer, BetOneColour, BetMaxColour, SkullColour, PlayButton, BetOneGrey, BetMaxGrey, SkullGrey };
inline constexpr int PanelPictureCount = 8;
// The bitmap number of a picture; white is transparent in each.
[[nodiscard]] int PanelBitmap(PanelPicture picture);

// The panel's background is the skin from this point on.
inline constexpr Point PanelSkinOffset{11, 11};
// The hint pointer is drawn this far above the marked control's point.
inline constexpr int PointerLift = 12;
// Where a move code's picture and pointer go in the panel; (-1, -1) for a code that has
// no place (3, the anchor and other buttons, anything outside the table of 250).
[[nodiscard]] Point PointOf(int moveCode);

struct PlacedPicture {
  PanelPicture picture;
  Point at;
  friend bool operator==(const PlacedPicture&, const PlacedPicture&) = default;
};

class StatusPanel {
 public:
  // Starts without a game, so with nothing but the skin.
  StatusPanel();

  // A fresh game state, or the 250-dot one while the game is not located.
  void SetStateCode(std::string code);
  // Marks the first move of the list for the next paint; an empty list marks nothing.
  void ShowHint(const MoveList& moves);

  [[nodiscard]] const std::string& StateCode() const { return state_; }
  // The pending pointer's control point; (-1, -1) when none is pending.
  [[nodiscard]] Point Marker() const { return marker_; }

  // One paint: what to draw over the skin, in order. Without a game nothing is drawn
  // and a pending pointer waits for one; otherwise a pending pointer is drawn last and
  // belongs to this paint only.
  [[nodiscard]] std::vector<PlacedPicture> Paint();
  // Whether a paint now would show other than the last paint did. Monitoring hands over
  // the same state and hint every half second: when nothing would change, the pointer
  // on the screen is the one pending, which then counts as drawn.
  [[nodiscard]] bool NeedsRepaint();

 private:
  [[nodiscard]] bool NoGame() const;

  std::string state_;
  Point marker_{-1, -1};
  bool painted_ = false;
  std::string paintedState_;
  Point paintedPointer_{-1, -1};
};

}  // namespace zelbo::window
